// Decoding through OLE Automation's picture loader: the picture is rendered at its size in pixels into a
// 32-bit bottom-up DIB section, whose rows then already run in the frame buffers' order (bottom row
// first). The caller's thread must have COM initialised (the shell's entry point does it once).
#include <windows.h>
#include <ole2.h>
#include <olectl.h>

#include "shell/library/texture_loader.h"

namespace {

constexpr int PathLimit = 260;
constexpr LONG HimetricPerInch = 2540;

// Releases what a decode made, in reverse order, whichever step it stopped at.
struct DecodeObjects {
  IPicture* picture = nullptr;
  HDC context = nullptr;
  HBITMAP dib = nullptr;
  HGDIOBJ previous = nullptr;
  ~DecodeObjects() {
    if (previous) SelectObject(context, previous);
    if (dib) DeleteObject(dib);
    if (context) DeleteDC(context);
    if (picture) picture->Release();
  }
};

}  // namespace

int TextureLoader::DecodePicture(const char* path, PictureInfo* info) {
  if (!pixels || !info || !path) return 0;
  // 1. The path as UTF-16 in the ANSI code page; a path that does not fit 260 wide characters fails here.
  wchar_t wide_path[PathLimit];
  if (MultiByteToWideChar(CP_ACP, 0, path, -1, wide_path, PathLimit) == 0) return 0;

  // 2. Load (this also fetches an http:// address).
  DecodeObjects objects;
  HRESULT result = OleLoadPicturePath(wide_path, nullptr, 0, 0, IID_IPicture,
                                      reinterpret_cast<void**>(&objects.picture));
  if (FAILED(result) || !objects.picture) {
    objects.picture = nullptr;
    return 0;
  }

  // 3. A memory context compatible with the screen.
  objects.context = CreateCompatibleDC(nullptr);
  if (!objects.context) return 0;

  // 4. The size in HIMETRIC, converted to pixels at the context's logical DPI (96 under Wine).
  OLE_XSIZE_HIMETRIC himetric_width = 0;
  OLE_YSIZE_HIMETRIC himetric_height = 0;
  if (FAILED(objects.picture->get_Width(&himetric_width)) || FAILED(objects.picture->get_Height(&himetric_height)))
    return 0;
  width = MulDiv(himetric_width, GetDeviceCaps(objects.context, LOGPIXELSX), HimetricPerInch);
  height = MulDiv(himetric_height, GetDeviceCaps(objects.context, LOGPIXELSY), HimetricPerInch);
  // Larger than the picture store (or no size at all): refused before anything is rendered or copied.
  if (!PictureFitsStore(width, height)) return 0;

  // 5. A 32-bit DIB section with a positive height, so its rows are stored bottom-up.
  BITMAPINFO bitmap_info;
  ZeroMemory(&bitmap_info, sizeof bitmap_info);
  bitmap_info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  bitmap_info.bmiHeader.biWidth = width;
  bitmap_info.bmiHeader.biHeight = height;
  bitmap_info.bmiHeader.biPlanes = 1;
  bitmap_info.bmiHeader.biBitCount = 32;
  bitmap_info.bmiHeader.biCompression = BI_RGB;
  void* dib_bits = nullptr;
  objects.dib = CreateDIBSection(objects.context, &bitmap_info, DIB_RGB_COLORS, &dib_bits, nullptr, 0);
  if (!objects.dib || !dib_bits) return 0;

  // 6. Render the whole picture upright: HIMETRIC runs upwards, so the source starts at the top edge
  //    (0, height) with a negative extent.
  objects.previous = SelectObject(objects.context, objects.dib);
  result = objects.picture->Render(objects.context, 0, 0, width, height, 0, himetric_height, himetric_width,
                                   -himetric_height, nullptr);
  if (FAILED(result)) return 0;
  GdiFlush();

  // 7-9. B, G, R, x to R, G, B, A with the colour key; describe; copy into the store.
  uint8_t* decoded = static_cast<uint8_t*>(dib_bits);
  ConvertDecodedPixels(decoded, static_cast<int64_t>(width) * height);
  info->width = width;
  info->height = height;
  info->bitsPerPixel = 32;
  info->format = PictureFormatRgba;
  StorePixels(info, decoded);
  // 10. DecodeObjects releases the DIB, the context and the picture.
  return 1;
}
