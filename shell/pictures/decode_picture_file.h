#pragma once
// The decode every picture of the shell goes through: a JPEG through libjpeg-turbo (jpeg_turbo_decoder.h),
// reduced inside the IDCT when the caller needs fewer pixels; any other picture, and a JPEG that libjpeg-turbo
// refuses (12-bit, lossless, broken in a way the platform may still read), through the platform's decoder at
// full size (picture_decoder.h). The result is the platform decoders' buffer either way: B, G, R, x, bottom row
// first, not yet turned upright.
#include <cstdint>

#include "shell/pictures/picture_decoder.h"

// ---- Implemented once (decode_picture_file.cpp) ----

// Decodes the file at the full path. A file named .jpg or .jpeg whose bytes are a JPEG decodes at
// scale_eighths of its sides (1, 2, 4 or 8; a refused one at full size through the platform); out then holds
// the size it decoded to. 1 with the pixels in out, else 0 (out->measured says whether the size was read).
// Call ReleasePictureFile afterwards, on the same thread, whatever the result. Any thread may call it, as
// DecodeToBuffer; each keeps the buffer of its JPEG decodes for the next one (up to a photo of 24 megapixels).
int DecodePictureFile(const char* path, int32_t scale_eighths, DecodedBuffer* out);
void ReleasePictureFile(DecodedBuffer* buffer);
// The same, but a JPEG that libjpeg-turbo decodes is written straight into room (room_bytes) when it fits,
// and out->pixels is then room: no buffer of the thread's and no copy (the picture store's decodes; the first
// touch of a fresh buffer's pages costs more than a photo's decode). room is written as the decode goes, so
// a decode that fails partway leaves it partly written. Anything else decodes as DecodePictureFile does.
int DecodePictureFileInto(const char* path, int32_t scale_eighths, uint8_t* room, int64_t room_bytes,
                          DecodedBuffer* out);

// Benchmarks: 1 sends every JPEG to the platform's decoder at full size, the path before libjpeg-turbo, so that
// both are timed in one run; 0 (the start) through libjpeg-turbo. The shell never changes it.
void SendJpegsToPlatform(int platform);

// What libjpeg-turbo may hold for its own work in one decode (a progressive file's coefficients: about 3 bytes a
// pixel in 4:2:0, so a picture as large as the store fits). A file needing more goes to the platform's decoder.
constexpr int64_t JpegLibraryBytes = 384LL << 20;
// The largest JPEG file read whole into memory for libjpeg-turbo; a larger one goes to the platform's decoder.
constexpr int64_t JpegFileBytes = 192LL << 20;
