#pragma once
// Decoding a picture file into pixels, in the steps every decode takes: the platform decodes the file at its
// full size into a buffer of its own (decode); the pixels are converted to R, G, B, A there
// (TextureLoader::ConvertDecodedPixels, pixel by pixel, so it does not matter whether before or after the
// turn); then they are copied to where they are kept, turned upright on the way as the file's orientation tag
// asks (CopyOriented). Only the first step is per platform; it writes nothing but its own buffer, so a decode
// on any thread touches no shared state (TextureLoader::DecodeInto puts the steps together).
#include <cstdint>

enum PictureCodec : int32_t {
  CodecPictureLoader = 0,     // OLE Automation's picture loader: BMP and JPEG, and addresses it fetches
  CodecImagingComponent = 1,  // the Windows Imaging Component: PNG, GIF (the first frame), TIFF
};

struct DecodedBuffer {
  // width x height pixels of 4 bytes, B, G, R and a byte that means nothing; rows bottom row first, no gap.
  uint8_t* pixels;
  int32_t width;
  int32_t height;
  // 1 as soon as the decoder has measured the picture, also when it then refuses or fails it: width and
  // height then hold that size.
  int32_t measured;
  void* platform;  // what the decoder keeps until ReleaseDecodedBuffer
  // Not 0: pixels belong to the portable JPEG decoder, which takes them back in ReleasePictureFile
  // (decode_picture_file.h); 0: to the platform's decoder, which takes them back in ReleaseDecodedBuffer.
  int32_t portableOwner;
};

// ---- Implemented per platform (win32/decode_picture_win32.cpp, fake/fake_decoder.cpp) ----

// Decodes the file (or address) at path with the codec; 1 with the pixels in out, else 0. A picture larger
// than the picture store is refused once measured, before anything is rendered. Call ReleaseDecodedBuffer
// afterwards whatever the result.
int DecodeToBuffer(const char* path, PictureCodec codec, DecodedBuffer* out);
void ReleaseDecodedBuffer(DecodedBuffer* buffer);

// ---- Implemented per platform (win32/decode_thread_win32.cpp, fake/fake_decoder.cpp) ----

// A thread other than the main loop's that decodes: its set-up and tear-down (its own COM apartment and the
// render target it keeps on Windows, nothing in the fake).
void BeginDecodeThread();
void EndDecodeThread();
// 1: the calling decode thread runs below the normal priority (work ahead of need); 0: normal again.
void SetDecodeThreadBackground(int background);

// ---- Helpers, implemented once (picture_decoder.cpp) ----

// The codec for a path, from its extension: PNG, GIF and TIFF names go to the imaging component, every
// other name, and every http:// address, to the picture loader.
PictureCodec CodecFor(const char* path);

// The orientation recorded in the file at path (ReadPictureOrientation, bounded reads); OrientationAsStored
// for an http:// address, which the picture loader fetched and which is not fetched a second time.
int32_t ReadFileOrientation(const char* path);
