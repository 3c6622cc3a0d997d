#pragma once
// Decoding a picture file into pixels, in the steps every decode takes: a codec decodes the file into a
// buffer of its own (decode); the pixels are converted to R, G, B, A there (TextureLoader::ConvertDecodedPixels,
// pixel by pixel, so it does not matter whether before or after the turn); then they are copied to where they
// are kept, turned upright on the way as the file's orientation asks (CopyOriented). A codec writes nothing but
// its own buffer, so a decode on any thread touches no shared state (TextureLoader::DecodeInto puts the steps
// together). Which codecs a file is tried with is the kind table's answer (picture_kinds.h).
#include <cstdint>
#include <memory>

// The one thing a codec knows of the picture store: how large a picture it may keep (PictureFitsStore).
#include "shell/pictures/picture_store_limit.h"

class ColourTransform;  // colour_transform.h

enum PictureCodec : int32_t {
  CodecNone = 0,               // ends a kind's list of codecs (the places a row leaves unwritten hold it)
  CodecPictureLoader = 1,      // OLE Automation's picture loader: BMP and JPEG, and addresses it fetches
  CodecImagingComponent = 2,   // the Windows Imaging Component: PNG, GIF (the first frame), TIFF, and what the
                               // system adds (JPEG XR, JPEG XL)
  CodecJpegTurbo = 3,          // libjpeg-turbo, reduced in the IDCT for a cell (jpeg_turbo_codec.cpp)
  CodecWebp = 4,               // libwebp, scaled while decoding for a cell (webp_codec.cpp)
  CodecHeif = 5,               // libheif with libde265 and dav1d: HEIC, HEIF, AVIF (heif_codec.cpp)
  CodecLibRaw = 12,            // LibRaw: a camera RAW's JPEG preview, or its half-size decode (raw_codec.cpp)
  CodecVideoFrame = 6,         // one frame of a video through the platform's media stack (video_codec.h)
};

struct DecodedBuffer {
  // width x height pixels of 4 bytes, B, G, R and a byte that means nothing; rows bottom row first, no gap.
  uint8_t* pixels;
  int32_t width;
  int32_t height;
  // 1 as soon as the decoder has measured the picture, also when it then refuses or fails it: width and
  // height then hold that size.
  int32_t measured;
  void* platform;  // what the codec keeps until release
  // The codec's own way of handing its buffers back; ReleaseDecodedBuffer calls it.
  void (*release)(DecodedBuffer* buffer);
  // The size the picture is known by, where it is not the size of these pixels (a camera RAW shown from its
  // preview is known by its sensor's size); 0 when it is.
  int32_t shownWidth = 0;
  int32_t shownHeight = 0;
  // The turn into the display's colours the picture's profile asks for (AttachPictureProfile), applied by
  // the caller after any reduction; null when the pixels are shown as they stand.
  std::shared_ptr<const ColourTransform> colour;
};

// Frees what the codec that filled buffer kept and empties it. Any buffer, filled or not, on the thread that
// decoded it.
void ReleaseDecodedBuffer(DecodedBuffer* buffer);

// ---- Implemented per platform (win32/decode_picture_win32.cpp, fake/fake_decoder.cpp) ----

// Decodes the file (or address) at path with a platform codec (CodecPictureLoader or CodecImagingComponent);
// 1 with the pixels in out, else 0. A picture larger than the picture store is refused once measured, before
// anything is rendered. Call ReleaseDecodedBuffer afterwards whatever the result.
int DecodeToBuffer(const char* path, PictureCodec codec, DecodedBuffer* out);

// ---- Implemented per platform (win32/decode_thread_win32.cpp, fake/fake_decoder.cpp) ----

// A thread other than the main loop's that decodes: its set-up and tear-down (its own COM apartment and the
// render target it keeps on Windows, nothing in the fake).
void BeginDecodeThread();
void EndDecodeThread();
// 1: the calling decode thread runs below the normal priority (work ahead of need); 0: normal again.
void SetDecodeThreadBackground(int background);
