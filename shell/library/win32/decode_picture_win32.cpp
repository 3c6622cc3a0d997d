// Decoding through OLE Automation's picture loader: the picture is rendered at its size in pixels into a
// 32-bit bottom-up DIB section, whose rows then already run in the frame buffers' order (bottom row first).
// Also the platform seam of picture_decoder.h, which hands PNG, GIF and TIFF to the imaging component. The
// caller's thread must have COM initialised (the shell's entry point does it once).
#include <new>

#include "shell/library/texture_loader.h"
#include "shell/library/win32/decode_buffer_win32.h"

namespace {

constexpr int PathLimit = 260;
constexpr LONG HimetricPerInch = 2540;

}  // namespace

int DecodeWithPictureLoader(const wchar_t* path, DecodeHolder* holder, DecodedBuffer* out) {
  // 1. Load (this also fetches an http:// address).
  HRESULT result = OleLoadPicturePath(const_cast<LPOLESTR>(path), nullptr, 0, 0, IID_IPicture,
                                      reinterpret_cast<void**>(&holder->picture));
  if (FAILED(result) || !holder->picture) {
    holder->picture = nullptr;
    return 0;
  }

  // 2. A memory context compatible with the screen.
  holder->context = CreateCompatibleDC(nullptr);
  if (!holder->context) return 0;

  // 3. The size in HIMETRIC, converted to pixels at the context's logical DPI (96 under Wine).
  OLE_XSIZE_HIMETRIC himetric_width = 0;
  OLE_YSIZE_HIMETRIC himetric_height = 0;
  if (FAILED(holder->picture->get_Width(&himetric_width)) || FAILED(holder->picture->get_Height(&himetric_height)))
    return 0;
  out->width = MulDiv(himetric_width, GetDeviceCaps(holder->context, LOGPIXELSX), HimetricPerInch);
  out->height = MulDiv(himetric_height, GetDeviceCaps(holder->context, LOGPIXELSY), HimetricPerInch);
  out->measured = 1;
  // Larger than the picture store (or no size at all): refused before anything is rendered or copied.
  if (!PictureFitsStore(out->width, out->height)) return 0;

  // 4. A 32-bit DIB section with a positive height, so its rows are stored bottom-up.
  BITMAPINFO bitmap_info;
  ZeroMemory(&bitmap_info, sizeof bitmap_info);
  bitmap_info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  bitmap_info.bmiHeader.biWidth = out->width;
  bitmap_info.bmiHeader.biHeight = out->height;
  bitmap_info.bmiHeader.biPlanes = 1;
  bitmap_info.bmiHeader.biBitCount = 32;
  bitmap_info.bmiHeader.biCompression = BI_RGB;
  void* dib_bits = nullptr;
  holder->dib = CreateDIBSection(holder->context, &bitmap_info, DIB_RGB_COLORS, &dib_bits, nullptr, 0);
  if (!holder->dib || !dib_bits) return 0;

  // 5. Render the whole picture upright: HIMETRIC runs upwards, so the source starts at the top edge
  //    (0, height) with a negative extent.
  holder->previous = SelectObject(holder->context, holder->dib);
  result = holder->picture->Render(holder->context, 0, 0, out->width, out->height, 0, himetric_height,
                                   himetric_width, -himetric_height, nullptr);
  if (FAILED(result)) return 0;
  GdiFlush();
  out->pixels = static_cast<uint8_t*>(dib_bits);
  return 1;
}

int DecodeToBuffer(const char* path, PictureCodec codec, DecodedBuffer* out) {
  *out = DecodedBuffer{};
  if (!path) return 0;
  // The path as UTF-16 in the ANSI code page; a path that does not fit 260 wide characters fails here.
  wchar_t wide_path[PathLimit];
  if (MultiByteToWideChar(CP_ACP, 0, path, -1, wide_path, PathLimit) == 0) return 0;
  DecodeHolder* holder = new (std::nothrow) DecodeHolder;
  if (!holder) return 0;
  out->platform = holder;
  return codec == CodecImagingComponent ? DecodeWithImagingComponent(wide_path, holder, out)
                                        : DecodeWithPictureLoader(wide_path, holder, out);
}

void ReleaseDecodedBuffer(DecodedBuffer* buffer) {
  delete static_cast<DecodeHolder*>(buffer->platform);
  *buffer = DecodedBuffer{};
}
