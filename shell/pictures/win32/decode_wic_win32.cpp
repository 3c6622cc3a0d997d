// Decoding PNG, GIF and TIFF through the Windows Imaging Component (windowscodecs, on every Windows since XP
// SP3). Made through CoCreateInstance, so the programs import nothing beyond ole32 for it. The first frame is
// converted to 32-bit premultiplied BGRA and copied into a heap buffer of the decode's own; the store is not
// touched until the whole picture has decoded, so a cut or corrupt file leaves the previous picture.
//
// Transparency: the conversion premultiplies, which lays the picture onto black. A fully transparent pixel
// becomes pure black, which is the colour key, so it gets A = 0 like any black pixel of a BMP; a partly
// transparent one is darkened by its alpha. The fourth byte is then ignored, as it is for a 32-bit BMP, and
// the colour key alone decides A (TextureLoader::ConvertDecodedPixels). Without the premultiply a
// transparent pixel would show whatever colour the file happens to keep behind it (for a GIF, the palette
// entry of its transparent index).
#include <wincodec.h>

#include "shell/pictures/exif_orientation.h"
#include "shell/pictures/picture_orientation.h"
#include "shell/pictures/texture_loader.h"
#include "shell/pictures/win32/decode_buffer_win32.h"
#include "shell/pictures/win32/released_win32.h"

namespace {

}  // namespace

int DecodeWithImagingComponent(const wchar_t* path, DecodeHolder* holder, DecodedBuffer* out) {
  // 1. The factory and a decoder chosen from the file's contents; its first frame (an animation's first
  //    picture).
  Released<IWICImagingFactory> factory;
  if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                              reinterpret_cast<void**>(factory.Out()))) ||
      !factory.pointer)
    return 0;
  Released<IWICBitmapDecoder> decoder;
  if (FAILED(factory->CreateDecoderFromFilename(path, nullptr, GENERIC_READ, WICDecodeMetadataCacheOnDemand,
                                                decoder.Out())) ||
      !decoder.pointer)
    return 0;
  Released<IWICBitmapFrameDecode> frame;
  if (FAILED(decoder->GetFrame(0, frame.Out())) || !frame.pointer) return 0;

  // 2. The size; larger than the picture store is refused before a pixel is decoded.
  UINT frame_width = 0, frame_height = 0;
  if (FAILED(frame->GetSize(&frame_width, &frame_height))) return 0;
  if (frame_width > 0x7FFFFFFFu || frame_height > 0x7FFFFFFFu) return 0;
  out->width = static_cast<int32_t>(frame_width);
  out->height = static_cast<int32_t>(frame_height);
  out->measured = 1;
  if (!PictureFitsStore(out->width, out->height)) return 0;

  // 3. Convert to premultiplied B, G, R, A (see the transparency rule above).
  Released<IWICFormatConverter> converter;
  if (FAILED(factory->CreateFormatConverter(converter.Out())) || !converter.pointer) return 0;
  if (FAILED(converter->Initialize(frame.pointer, GUID_WICPixelFormat32bppPBGRA, WICBitmapDitherTypeNone, nullptr,
                                   0.0, WICBitmapPaletteTypeCustom)))
    return 0;

  // 4. Decode into the heap buffer; at most 400,000,000 bytes, which a UINT holds.
  const UINT stride = frame_width * 4;
  const UINT bytes = stride * frame_height;
  holder->heap = HeapAlloc(GetProcessHeap(), 0, bytes);
  if (!holder->heap) return 0;
  if (FAILED(converter->CopyPixels(nullptr, stride, bytes, static_cast<BYTE*>(holder->heap)))) return 0;

  // 5. The imaging component writes the top row first; the shell's buffers run bottom row first.
  out->pixels = static_cast<uint8_t*>(holder->heap);
  OrientPixels(out->pixels, out->width, out->height, OrientationMirrorTopBottom);
  return 1;
}
