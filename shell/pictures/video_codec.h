#pragma once
// The video kind's codec: one frame of a clip, read through the platform's media stack, as the picture of
// its cell and its large preview. The table of kinds names it CodecVideoFrame (picture_decoder.h); the moment
// it is read from and the conversion of the frame to the store's pixels are portable (video_frame.h).
#include <cstdint>

#include "shell/pictures/picture_codecs.h"

// How long one frame may take, from opening the file to the decoded frame, before the decode gives up.
constexpr uint32_t VideoFrameTimeLimitMs = 5000;

// ---- Helpers, implemented once (video_codec.cpp) ----

// The codec's entry in the codec table: DecodeVideoFrameWithin with VideoFrameTimeLimitMs, for a file whose
// bytes the probe found to be of the video kind (any other passes).
CodecOutcome DecodeVideoFrame(const CodecRequest& request, DecodedBuffer* out);
// The bytes a frame's decode holds beside the file, for a claimed size (the kind claims none, so the decode
// budget counts a video as it counts any picture of unknown size).
int64_t VideoFrameWorkBytes(const ClaimedSize& claim, int32_t needed_longer);

// ---- Implemented per platform (win32/decode_video_win32.cpp, fake/fake_video.cpp) ----

// Reads one frame of the clip at request.path (from ChooseFramePosition's moment) into out, B, G, R, x bottom
// row first. Any thread. On Windows the read runs on a thread of its own, in a multithreaded COM apartment of
// its own (the calling worker's single-threaded one is never handed a media object), and the caller waits
// for it at most time_limit_ms: then it leaves the read behind, which ends on its own and frees what it made.
// CodecDecoded; CodecRefused for a frame larger than the picture store (measured is set); CodecPassed for
// everything else: no media stack (Windows without its media features), a file it cannot read, no frame
// within the limit, or too many reads already left behind.
CodecOutcome DecodeVideoFrameWithin(const CodecRequest& request, uint32_t time_limit_ms, DecodedBuffer* out);

// Reads still running whose callers gave up on them.
int AbandonedVideoReads();
// At most this many reads are left behind at once; beyond it a video is refused at once, so that a folder
// whose every file hangs (a network share gone away) does not pile up threads.
constexpr int MaxAbandonedVideoReads = 4;
