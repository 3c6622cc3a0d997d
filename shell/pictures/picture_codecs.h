#pragma once
// The codecs behind the decoder seam, each one entry: how it decodes a file and what its decode holds in
// memory beside the file. The kind table (picture_kinds.h) lists which codecs a kind is tried with, in order;
// a codec this program does not carry has no entry and is passed over.
#include <cstdint>

#include "shell/pictures/picture_decoder.h"
#include "shell/pictures/picture_kinds.h"

struct CodecRequest {
  const char* path;
  const PictureProbe* probe;
  // The pixels the caller needs along the picture's longer side, 0 for the full size. A codec that reduces
  // while it decodes gives no fewer than this; the others give the full size.
  int32_t neededLonger;
  // The file's size as its caller found it (KnownFile::bytes): a codec that reads the file whole reads this
  // many bytes without asking again, and refuses a file that is no longer this size. -1 when not known.
  int64_t fileBytes = -1;
};

enum CodecOutcome : int32_t {
  CodecPassed = -1,   // not decoded: the next codec of the kind may try
  CodecRefused = 0,   // not decoded, and no codec should try (larger than the store)
  CodecDecoded = 1,
};

struct CodecEntry {
  PictureCodec codec;
  // Fills out (pixels, size, measured and the release) or leaves what it measured; the caller releases out
  // whatever the outcome.
  CodecOutcome (*decode)(const CodecRequest& request, DecodedBuffer* out);
  // The bytes the decode holds at its peak beside the file itself, for a picture of the claimed size.
  int64_t (*workBytes)(const ClaimedSize& claim, int32_t needed_longer);
};

// The entry of codec; null when this program does not carry it.
const CodecEntry* FindCodec(PictureCodec codec);

// ---- The portable codecs (one file each) ----
CodecOutcome DecodeWithJpegTurbo(const CodecRequest& request, DecodedBuffer* out);
int64_t JpegTurboWorkBytes(const ClaimedSize& claim, int32_t needed_longer);
CodecOutcome DecodeWithWebp(const CodecRequest& request, DecodedBuffer* out);
int64_t WebpWorkBytes(const ClaimedSize& claim, int32_t needed_longer);
CodecOutcome DecodeWithLibRaw(const CodecRequest& request, DecodedBuffer* out);
int64_t LibRawWorkBytes(const ClaimedSize& claim, int32_t needed_longer);
// A cell (needed_longer above 0) may be decoded from the file's thumbnail item, smaller than the picture.
CodecOutcome DecodeWithHeif(const CodecRequest& request, DecodedBuffer* out);
int64_t HeifWorkBytes(const ClaimedSize& claim, int32_t needed_longer);

// The size of a picture of width x height reduced so that its longer side keeps at least needed_longer
// pixels (0, or more than the picture has: the full size); each side rounded up.
void ReducedSize(int32_t width, int32_t height, int32_t needed_longer, int32_t* reduced_width, int32_t* reduced_height);
