#pragma once
// What a Windows decode keeps alive while the caller uses its pixels (DecodedBuffer::platform), and the two
// decoders that fill it. ReleaseDecodedBuffer deletes the holder (its release), which releases whatever was made.
#include <windows.h>
#include <ole2.h>
#include <olectl.h>

#include "shell/pictures/picture_decoder.h"

// A 32-bit DIB section selected into a memory context: what the picture loader renders into.
struct RenderTarget {
  HDC context = nullptr;
  HBITMAP dib = nullptr;
  HGDIOBJ previous = nullptr;
  void* bits = nullptr;
  int width = 0;
  int height = 0;

  // A bottom-up width x height DIB section, zero-filled as every new section is; false, holding nothing,
  // when the context or the section cannot be had.
  bool Make(int new_width, int new_height);
  void Release();
};

// The thread's own render target, kept from one decode to the next for pictures of up to
// ReusedTargetBytes: a folder of photos from one camera renders every picture into the same pages, where a
// new section per picture costs the system a page fault for each of its pages (under Wine about 15 ms of a
// 1600 x 1200 picture's 20 ms render). Lent to one decode at a time.
struct ThreadRenderTarget {
  RenderTarget target;
  bool lent = false;
};
constexpr size_t ReusedTargetBytes = 16u << 20;  // 4 megapixels; at most 8 workers and the main thread
ThreadRenderTarget* CurrentThreadRenderTarget();
// Frees the thread's render target (a decode thread calls it as it ends).
void ReleaseThreadRenderTarget();

struct DecodeHolder {
  // The picture loader's: the picture, and the target it was rendered into, either the decode's own or
  // the thread's (borrowed, handed back when the holder goes).
  IPicture* picture = nullptr;
  RenderTarget own;
  ThreadRenderTarget* borrowed = nullptr;
  // The imaging component's: a plain heap buffer that the converted pixels are copied into.
  void* heap = nullptr;

  ~DecodeHolder() {
    own.Release();
    if (borrowed) borrowed->lent = false;
    if (picture) picture->Release();
    if (heap) HeapFree(GetProcessHeap(), 0, heap);
  }
};

// Each fills out (pixels, size, measured) and keeps its objects in holder; 1 on success.
int DecodeWithPictureLoader(const wchar_t* path, DecodeHolder* holder, DecodedBuffer* out);
int DecodeWithImagingComponent(const wchar_t* path, DecodeHolder* holder, DecodedBuffer* out);
