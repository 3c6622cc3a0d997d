#include "shell/pictures/video_container.h"

#include <cstring>

namespace {

// The first box of a QuickTime or ISO media file. Files of the ISO base media format begin with their
// file-type box; older QuickTime files begin with whatever top-level atom their writer put first. The box
// size must be able to hold its own header (0 runs to the end of the file, 1 means a 64-bit size follows).
bool IsIsoMedia(WindowedReader& head) {
  static const char* const FirstBoxes[] = {"ftyp", "moov", "mdat", "wide", "free", "skip", "pnot"};
  uint8_t box[8];
  if (!head.Read(0, box, 8)) return false;
  const uint32_t size = BigEndian32(box);
  if (size != 0 && size != 1 && size < 8) return false;
  for (const char* type : FirstBoxes)
    if (std::memcmp(box + 4, type, 4) == 0) return true;
  return false;
}

bool IsMatroska(WindowedReader& head) {
  static const uint8_t Ebml[4] = {0x1A, 0x45, 0xDF, 0xA3};
  uint8_t magic[4];
  return head.Read(0, magic, 4) && std::memcmp(magic, Ebml, 4) == 0;
}

bool IsAvi(WindowedReader& head) {
  uint8_t magic[12];
  return head.Read(0, magic, 12) && std::memcmp(magic, "RIFF", 4) == 0 && std::memcmp(magic + 8, "AVI ", 4) == 0;
}

bool IsAsf(WindowedReader& head) {
  // ASF_Header_Object {75B22630-668E-11CF-A6D9-00AA0062CE6C}, as stored (the first three fields little-endian).
  static const uint8_t HeaderObject[16] = {0x30, 0x26, 0xB2, 0x75, 0x8E, 0x66, 0xCF, 0x11,
                                           0xA6, 0xD9, 0x00, 0xAA, 0x00, 0x62, 0xCE, 0x6C};
  uint8_t magic[16];
  return head.Read(0, magic, 16) && std::memcmp(magic, HeaderObject, 16) == 0;
}

bool IsMpegProgram(WindowedReader& head) {
  // A pack header (00 00 01 BA), or an elementary video stream's sequence header (00 00 01 B3) that some
  // writers save as .mpg.
  uint8_t magic[4];
  return head.Read(0, magic, 4) && magic[0] == 0 && magic[1] == 0 && magic[2] == 1 &&
         (magic[3] == 0xBA || magic[3] == 0xB3);
}

// Three packets in a row with their sync byte 0x47 where the packet size puts it: one stray 'G' at the
// start of a text file is not a stream.
bool HasSyncBytes(WindowedReader& head, int first, int packet) {
  constexpr int Packets = 3;
  for (int k = 0; k < Packets; k++) {
    uint8_t sync = 0;
    if (!head.Read(first + static_cast<int64_t>(k) * packet, &sync, 1) || sync != 0x47) return false;
  }
  return true;
}

}  // namespace

VideoContainer VideoContainerOf(WindowedReader& head) {
  if (IsIsoMedia(head)) return VideoContainerIsoMedia;
  if (IsMatroska(head)) return VideoContainerMatroska;
  if (IsAvi(head)) return VideoContainerAvi;
  if (IsAsf(head)) return VideoContainerAsf;
  if (IsMpegProgram(head)) return VideoContainerMpegProgram;
  if (HasSyncBytes(head, 0, 188)) return VideoContainerMpegTransport;
  if (HasSyncBytes(head, 4, 192)) return VideoContainerBluRayTransport;
  return VideoContainerNone;
}

bool VideoSignature(WindowedReader& head) { return VideoContainerOf(head) != VideoContainerNone; }
