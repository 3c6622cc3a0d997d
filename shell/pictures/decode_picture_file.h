#pragma once
// The decode every picture of the shell goes through: the kind its name and its bytes agree on
// (picture_kinds.h) decides the codecs, tried in order until one decodes it (picture_codecs.h). A cell asks for
// no more pixels than it samples, and libjpeg-turbo (in the IDCT) and libwebp (while decoding) reduce to that;
// the store asks for the full size. The result is the platform decoders' layout either way: B, G, R, x, bottom
// row first, not yet turned upright, and in the picture's own colours: DecodedBuffer::colour is the turn into
// the display's that its profile asks for, left to the caller (after a cell's sampling, or once for the store).
#include <cstdint>

#include "shell/pictures/picture_decoder.h"
#include "shell/pictures/picture_kinds.h"

// Whether path is an address the picture loader fetches rather than a file: it holds "http://" anywhere.
bool IsPictureAddress(const char* path);

// A picture file as a caller that has already looked at it knows it: the full path, the row of the kind table
// its name gives (KindOfName; null for none) and its size in bytes (UnknownFileBytes when not looked at). A
// decode from it neither looks the name up again nor asks for the size again: a file read whole by its codec
// must still be of that size, or it changed since and is refused, as one the codecs cannot read.
constexpr int64_t UnknownFileBytes = -1;
struct KnownFile {
  const char* path;
  const PictureKind* kind;
  int64_t bytes;
};
// The file at path as nobody has looked at it yet: its name's row, its size unknown.
KnownFile FileOfPath(const char* path);

// The probe of the file at the full path (one look at its head through the platform's shared reads); for an
// address (http://) nothing is read and the probe knows nothing.
PictureProbe ProbePictureFile(const char* path);
PictureProbe ProbePictureFile(const KnownFile& file);

// Decodes the file at the full path, whose head gave probe, with needed_longer pixels along its longer side
// (0: the full size); out then holds the size it decoded to. 1 with the pixels in out, else 0 (out->measured
// says whether the size was read). A file of no decoded kind, or whose bytes are of another kind than its name,
// is not opened further. An address goes to the picture loader, which fetches it. Call ReleaseDecodedBuffer
// afterwards, on the same thread, whatever the result. Any thread that called BeginDecodeThread may call it.
int DecodePictureFile(const char* path, const PictureProbe& probe, int32_t needed_longer, DecodedBuffer* out);
int DecodePictureFile(const KnownFile& file, const PictureProbe& probe, int32_t needed_longer, DecodedBuffer* out);

// What that decode holds in memory at its peak, for the first codec of the file's kind: the file, the decoded
// (reduced) picture and the codec's own work. -1 when the claim is larger than the picture store, 0 when it is
// unknown or the file is no picture the shell decodes.
int64_t DecodeBytes(const char* path, const PictureProbe& probe, int32_t needed_longer);
int64_t DecodeBytes(const KnownFile& file, const PictureProbe& probe, int32_t needed_longer);

// Benchmarks: 1 sends every JPEG to the platform's decoder at full size, the path before libjpeg-turbo, so that
// both are timed in one run; 0 (the start) through libjpeg-turbo. The shell never changes it.
void SendJpegsToPlatform(int platform);
