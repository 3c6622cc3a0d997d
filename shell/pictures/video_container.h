#pragma once
// The containers the video kind recognises by their first bytes. Which codec inside them a system can
// decode is the platform's business (video_codec.h); this only says that the bytes are laid out as one of
// the container formats the kind's extensions name, so that a text file called clip.mp4 is refused before
// the platform's media stack is ever started for it.
#include <cstdint>

#include "shell/pictures/byte_window.h"

enum VideoContainer : int32_t {
  VideoContainerNone = 0,
  VideoContainerIsoMedia = 1,    // MP4, M4V, MOV, 3GP: a box (atom) structure from the first byte
  VideoContainerMatroska = 2,    // MKV, WebM: an EBML header
  VideoContainerAvi = 3,         // AVI: a RIFF form of type "AVI "
  VideoContainerAsf = 4,         // WMV: the ASF header object's GUID
  VideoContainerMpegProgram = 5, // MPG, MPEG: an MPEG program stream pack or a video sequence header
  VideoContainerMpegTransport = 6,  // TS: 188-byte packets with their sync byte
  VideoContainerBluRayTransport = 7,  // M2TS: 192-byte packets, a 4-byte time stamp before each sync byte
};

// The container the file's first bytes show; None when they show none of them.
VideoContainer VideoContainerOf(WindowedReader& head);

// The kind table's test: whether the bytes show any of the containers above.
bool VideoSignature(WindowedReader& head);
