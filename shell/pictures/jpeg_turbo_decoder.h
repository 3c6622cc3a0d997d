#pragma once
// Decoding a JPEG held in memory with libjpeg-turbo, at full size or reduced inside the IDCT to 1/2, 1/4 or
// 1/8 of each side (what a thumbnail needs costs a fraction of the full decode). The pixels come out in the
// layout of the platform decoders' buffers (picture_decoder.h): 4 bytes each, B, G, R and a byte that means
// nothing, rows bottom row first with no gap. Orientation is not applied here; the caller turns the pixels as
// it turns every decoder's.
//
// What is decoded: 8-bit baseline, extended and progressive files, Huffman or arithmetic coded, with restart
// markers; greyscale, YCbCr of any subsampling, RGB, CMYK and YCCK (Adobe's inverted CMYK included, converted
// to RGB here). Anything else the library cannot take (12-bit samples, lossless, unknown colour transforms) is
// refused, and the caller may hand the file to the platform's loader instead.
//
// Hostile files: every error of the library ends in a refusal, never in an exit or a throw; its warnings are
// not printed; its memory is limited; a file claiming more pixels than allowed is refused on its header,
// before the decode allocates anything for the picture. A file whose data ends early (a cut copy) shows what
// decodes and the library's grey in place of the rest, as the platform's loader does: most of a photo is
// still worth seeing, and the file is what the user has. A file that ends before its first scan is refused.
#include <cstddef>
#include <cstdint>

enum JpegOutcome : int32_t {
  JpegDecoded = 0,
  JpegRefused = 1,   // not a JPEG this decoder takes, or broken: another decoder may try
  JpegTooLarge = 2,  // a real JPEG with more pixels than allowed: no decoder should try
};

// Where the pixels go. reserve is called once, after the header is read and before the library allocates
// for the decode, with the size the picture decodes to; it returns room for width x height pixels of 4 bytes,
// or null to refuse the picture. It runs on the decoding thread and must return (it is called between the
// library's calls, never from inside them). The room stays the owner's whatever the outcome.
struct JpegTarget {
  uint8_t* (*reserve)(void* owner, int32_t width, int32_t height);
  void* owner;
  // 1: a CMYK or YCCK file's pixels are left as its inks, C, M, Y, K (0 no ink, Adobe's inversion undone), for
  // the caller's colour transform; 0: turned into B, G, R, x here by their plain inversion.
  int32_t keepInks;
};

struct JpegLimits {
  int64_t maxPixels;       // of the picture as stored (before any scaling)
  int64_t maxLibraryBytes; // what the library may allocate for its own work (the progressive coefficients)
  // A file the library had to step over damage in (a warning: bad data, data that ends early) is refused
  // rather than shown with the library's grey: for an embedded preview, which the photo itself can replace.
  bool refuseDamaged;
};

struct JpegPicture {
  int32_t storedWidth;   // the picture's size as stored; set once the header is read (measured 1)
  int32_t storedHeight;
  int32_t measured;
  int32_t width;         // the size it decoded to, at the scale asked for
  int32_t height;
  uint8_t* pixels;       // what reserve returned, filled, when the outcome is JpegDecoded
  int32_t model;         // what the file stored: PictureColourModel's RGB (also YCbCr), grey or CMYK
};

// The scales the IDCT reduces by, in eighths of each side.
constexpr int32_t JpegFullScale = 8;

// The size a side of stored pixels decodes to at scale_eighths (1, 2, 4 or 8): rounded up, as the library does.
int32_t JpegScaledSide(int32_t stored, int32_t scale_eighths);

// The smallest scale (1, 2, 4 or 8 eighths) at which a width x height picture still gives at least
// needed_longer pixels along its longer side; 8 when even the full size gives fewer.
int32_t JpegScaleForLongerSide(int32_t width, int32_t height, int32_t needed_longer);

// Decodes the size bytes at data at scale_eighths (1, 2, 4 or 8; anything else decodes at full size).
JpegOutcome DecodeJpeg(const uint8_t* data, size_t size, int32_t scale_eighths, const JpegLimits& limits,
                       const JpegTarget& target, JpegPicture* out);

// count pixels of inks as a decode with keepInks leaves them, turned in place into B, G, R, x by their plain
// inversion: what a CMYK file shows when no colour transform can be had for it.
void JpegInksToBgrx(uint8_t* pixels, int64_t count);

// 1 when the bytes start like a JPEG (the start-of-image marker and another marker after it).
int LooksLikeJpeg(const uint8_t* data, size_t size);

// What libjpeg-turbo may hold for its own work in one decode (a progressive file's coefficients: about 3 bytes a
// pixel in 4:2:0, so a picture as large as the store fits). A file needing more goes to the platform's decoder.
constexpr int64_t JpegLibraryBytes = 384LL << 20;
// The largest JPEG file read whole into memory for libjpeg-turbo; a larger one goes to the platform's decoder.
constexpr int64_t JpegFileBytes = 192LL << 20;
