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
//
// Colour profiles: the component hands over the profile the file carries (GetColorContexts: a PNG's iCCP,
// inflated by the component's own zlib, a TIFF's ICC tag), so the shell inflates nothing itself. A picture
// with a profile that asks for a turn is converted without the premultiply, turned, and laid onto black
// afterwards, so its transparency is applied after its colours as for every other picture. A CMYK picture is
// left to the component's own conversion to RGB.
#include <wincodec.h>

#include <vector>

#include "shell/pictures/colour_transform.h"
#include "shell/pictures/icc_profile.h"

#include "shell/pictures/exif_orientation.h"
#include "shell/pictures/picture_orientation.h"
#include "shell/pictures/picture_store_limit.h"
#include "shell/pictures/win32/decode_buffer_win32.h"
#include "shell/pictures/win32/released_win32.h"

namespace {

bool IsGreyFormat(const WICPixelFormatGUID& format) {
  return IsEqualGUID(format, GUID_WICPixelFormatBlackWhite) || IsEqualGUID(format, GUID_WICPixelFormat2bppGray) ||
         IsEqualGUID(format, GUID_WICPixelFormat4bppGray) || IsEqualGUID(format, GUID_WICPixelFormat8bppGray) ||
         IsEqualGUID(format, GUID_WICPixelFormat16bppGray);
}

bool IsCmykFormat(const WICPixelFormatGUID& format) {
  return IsEqualGUID(format, GUID_WICPixelFormat32bppCMYK) || IsEqualGUID(format, GUID_WICPixelFormat64bppCMYK);
}

// The turn the frame's first ICC profile asks for, or an untagged picture's (none on an sRGB display); null
// for none (also for a profile that is refused or too large, and a CMYK picture).
ColourHandle FrameColourTurn(IWICImagingFactory* factory, IWICBitmapFrameDecode* frame) {
  WICPixelFormatGUID format;
  if (FAILED(frame->GetPixelFormat(&format)) || IsCmykFormat(format)) return nullptr;
  const int32_t model = IsGreyFormat(format) ? ColourModelGrey : ColourModelRgb;
  const PictureProfile untagged = {ColourUntagged, model, nullptr, 0, 0, 0};
  constexpr UINT MostContexts = 4;
  UINT count = 0;
  if (FAILED(frame->GetColorContexts(0, nullptr, &count)) || count == 0) return TransformForColour(untagged);
  if (count > MostContexts) count = MostContexts;
  IWICColorContext* contexts[MostContexts] = {};
  UINT made = 0;
  for (; made < count; made++)
    if (FAILED(factory->CreateColorContext(&contexts[made])) || !contexts[made]) break;
  ColourHandle turn;
  bool tagged = false;
  UINT actual = 0;
  if (made == count && SUCCEEDED(frame->GetColorContexts(count, contexts, &actual))) {
    for (UINT i = 0; i < actual && i < count && !tagged; i++) {
      WICColorContextType type;
      UINT size = 0;
      if (FAILED(contexts[i]->GetType(&type)) || type != WICColorContextProfile) continue;
      if (FAILED(contexts[i]->GetProfileBytes(0, nullptr, &size)) || size == 0 || size > MostIccProfileBytes) continue;
      std::vector<BYTE> bytes(size);
      if (FAILED(contexts[i]->GetProfileBytes(size, bytes.data(), &size)) || size > bytes.size()) continue;
      const PictureProfile profile = {ColourIcc, model, bytes.data(), size, 0, 0};
      turn = TransformForColour(profile);
      tagged = true;
    }
  }
  for (UINT i = 0; i < made; i++) contexts[i]->Release();
  return tagged ? turn : TransformForColour(untagged);
}

void Premultiply(const void*, uint8_t* bgra, int64_t count) {
  for (int64_t i = 0; i < count; i++, bgra += 4)
    for (int channel = 0; channel < 3; channel++)
      bgra[channel] = static_cast<uint8_t>((bgra[channel] * bgra[3] + 127) / 255);
}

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

  // 3. Convert to premultiplied B, G, R, A (see the transparency rule above); a picture whose colours are
  //    turned, without the premultiply, which follows the turn.
  const ColourHandle turn = FrameColourTurn(factory.pointer, frame.pointer);
  Released<IWICFormatConverter> converter;
  if (FAILED(factory->CreateFormatConverter(converter.Out())) || !converter.pointer) return 0;
  if (FAILED(converter->Initialize(frame.pointer, turn ? GUID_WICPixelFormat32bppBGRA : GUID_WICPixelFormat32bppPBGRA,
                                   WICBitmapDitherTypeNone, nullptr, 0.0, WICBitmapPaletteTypeCustom)))
    return 0;

  // 4. Decode into the heap buffer; at most 400,000,000 bytes, which a UINT holds.
  const UINT stride = frame_width * 4;
  const UINT bytes = stride * frame_height;
  holder->heap = HeapAlloc(GetProcessHeap(), 0, bytes);
  if (!holder->heap) return 0;
  if (FAILED(converter->CopyPixels(nullptr, stride, bytes, static_cast<BYTE*>(holder->heap)))) return 0;

  // 5. The colours, then the transparency laid onto black.
  out->pixels = static_cast<uint8_t*>(holder->heap);
  if (turn) {
    const int64_t count = static_cast<int64_t>(out->width) * out->height;
    TurnBgrxColoursSplit(*turn, out->pixels, count, Premultiply);
  }
  // 6. The imaging component writes the top row first; the shell's buffers run bottom row first.
  OrientPixels(out->pixels, out->width, out->height, OrientationMirrorTopBottom);
  return 1;
}
