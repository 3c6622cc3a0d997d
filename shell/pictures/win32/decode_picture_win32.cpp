// Decoding through OLE Automation's picture loader: the picture is rendered at its size in pixels into a
// 32-bit bottom-up DIB section, whose rows then already run in the frame buffers' order (bottom row first).
// Also the platform seam of picture_decoder.h, which hands the imaging component's kinds to it. The
// caller's thread must have COM initialised (the shell's entry point does it once).
#include <new>

#include "shell/library/paths.h"
#include "shell/pictures/picture_store_limit.h"
#include "shell/pictures/win32/decode_buffer_win32.h"

namespace {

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

  // 2. The size in HIMETRIC, converted to pixels at the logical DPI of a memory context compatible with the
  //    screen (96 under Wine).
  OLE_XSIZE_HIMETRIC himetric_width = 0;
  OLE_YSIZE_HIMETRIC himetric_height = 0;
  if (FAILED(holder->picture->get_Width(&himetric_width)) || FAILED(holder->picture->get_Height(&himetric_height)))
    return 0;
  HDC measuring = CreateCompatibleDC(nullptr);
  if (!measuring) return 0;
  out->width = MulDiv(himetric_width, GetDeviceCaps(measuring, LOGPIXELSX), HimetricPerInch);
  out->height = MulDiv(himetric_height, GetDeviceCaps(measuring, LOGPIXELSY), HimetricPerInch);
  DeleteDC(measuring);
  out->measured = 1;
  // Larger than the picture store (or no size at all): refused before anything is rendered or copied.
  if (!PictureFitsStore(out->width, out->height)) return 0;

  // 3. A 32-bit DIB section with a positive height, so its rows are stored bottom-up: the thread's own when
  //    the picture is small enough and the thread is not using it, else one for this decode. A reused
  //    section is zeroed first, so that whatever a picture leaves unrendered (a transparent pixel) reads as
  //    in a new one.
  RenderTarget* target = &holder->own;
  ThreadRenderTarget* kept = CurrentThreadRenderTarget();
  const size_t bytes = static_cast<size_t>(out->width) * static_cast<size_t>(out->height) * 4;
  if (kept && !kept->lent && bytes <= ReusedTargetBytes) {
    if (kept->target.width == out->width && kept->target.height == out->height) {
      ZeroMemory(kept->target.bits, bytes);
    } else {
      kept->target.Release();
      if (!kept->target.Make(out->width, out->height)) return 0;
    }
    kept->lent = true;
    holder->borrowed = kept;
    target = &kept->target;
  } else if (!target->Make(out->width, out->height)) {
    return 0;
  }

  // 4. Render the whole picture upright: HIMETRIC runs upwards, so the source starts at the top edge
  //    (0, height) with a negative extent.
  result = holder->picture->Render(target->context, 0, 0, out->width, out->height, 0, himetric_height,
                                   himetric_width, -himetric_height, nullptr);
  if (FAILED(result)) return 0;
  GdiFlush();
  out->pixels = static_cast<uint8_t*>(target->bits);
  return 1;
}

bool RenderTarget::Make(int new_width, int new_height) {
  context = CreateCompatibleDC(nullptr);
  if (!context) return false;
  BITMAPINFO bitmap_info;
  ZeroMemory(&bitmap_info, sizeof bitmap_info);
  bitmap_info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  bitmap_info.bmiHeader.biWidth = new_width;
  bitmap_info.bmiHeader.biHeight = new_height;
  bitmap_info.bmiHeader.biPlanes = 1;
  bitmap_info.bmiHeader.biBitCount = 32;
  bitmap_info.bmiHeader.biCompression = BI_RGB;
  dib = CreateDIBSection(context, &bitmap_info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!dib || !bits) {
    Release();
    return false;
  }
  previous = SelectObject(context, dib);
  width = new_width;
  height = new_height;
  return true;
}

void RenderTarget::Release() {
  if (previous) SelectObject(context, previous);
  if (dib) DeleteObject(dib);
  if (context) DeleteDC(context);
  *this = RenderTarget{};
}

namespace {
thread_local ThreadRenderTarget thread_target;

void DeleteHolder(DecodedBuffer* buffer) { delete static_cast<DecodeHolder*>(buffer->platform); }
}  // namespace

ThreadRenderTarget* CurrentThreadRenderTarget() { return &thread_target; }

void ReleaseThreadRenderTarget() {
  if (!thread_target.lent) thread_target.target.Release();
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
  out->release = DeleteHolder;
  return codec == CodecImagingComponent ? DecodeWithImagingComponent(wide_path, holder, out)
                                        : DecodeWithPictureLoader(wide_path, holder, out);
}
