#pragma once
// What a Windows decode keeps alive while the caller uses its pixels (DecodedBuffer::platform), and the two
// decoders that fill it. ReleaseDecodedBuffer deletes the holder, which releases whatever was made.
#include <windows.h>
#include <ole2.h>
#include <olectl.h>

#include "shell/library/picture_decoder.h"

struct DecodeHolder {
  // The picture loader's: the picture, rendered into a DIB section selected into a memory context.
  IPicture* picture = nullptr;
  HDC context = nullptr;
  HBITMAP dib = nullptr;
  HGDIOBJ previous = nullptr;
  // The imaging component's: a plain heap buffer that the converted pixels are copied into.
  void* heap = nullptr;

  ~DecodeHolder() {
    if (previous) SelectObject(context, previous);
    if (dib) DeleteObject(dib);
    if (context) DeleteDC(context);
    if (picture) picture->Release();
    if (heap) HeapFree(GetProcessHeap(), 0, heap);
  }
};

// Each fills out (pixels, size, measured) and keeps its objects in holder; 1 on success.
int DecodeWithPictureLoader(const wchar_t* path, DecodeHolder* holder, DecodedBuffer* out);
int DecodeWithImagingComponent(const wchar_t* path, DecodeHolder* holder, DecodedBuffer* out);
