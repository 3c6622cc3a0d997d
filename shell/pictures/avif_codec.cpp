// libavif (with dav1d for the AV1 data) as a codec of the seam (picture_codecs.h), where the program carries it.
// The primary image is decoded (a sequence's first image) at any bit depth and chroma layout, monochrome
// included, and converted by the library to 8-bit B, G, R, A into the room the caller keeps, premultiplied so
// that transparency lies on black as for PNG. The file's rotation and mirror are the probe's orientation and are
// applied by the caller as for any other kind.
//
// Hostile files: the library is told the store's pixel limit, which it checks on the header before it decodes;
// the size it parsed is checked again here before any room is asked for; every result but success is a refusal.
#if VARNHOLT_WITH_AVIF
#include <avif/avif.h>

#include "shell/pictures/decode_memory.h"
#include "shell/pictures/exif_orientation.h"
#include "shell/pictures/picture_codecs.h"
#include "shell/pictures/picture_orientation.h"
#include "shell/pictures/texture_loader.h"

namespace {

constexpr int64_t AvifFileBytes = 192LL << 20;
// A sequence's images beyond the first are never decoded; the library still indexes them.
constexpr uint32_t AvifImageCountLimit = 1u << 16;

struct DecoderHolder {
  avifDecoder* decoder = avifDecoderCreate();
  ~DecoderHolder() {
    if (decoder) avifDecoderDestroy(decoder);
  }
};

CodecOutcome Decode(const uint8_t* data, size_t size, DecodedBuffer* out) {
  DecoderHolder holder;
  avifDecoder* decoder = holder.decoder;
  if (!decoder) return CodecPassed;
  decoder->maxThreads = 1;  // the grid decodes a picture on each worker already
  decoder->imageSizeLimit = static_cast<uint32_t>(PictureStorePixels);
  decoder->imageCountLimit = AvifImageCountLimit;
  decoder->strictFlags = AVIF_STRICT_DISABLED;  // as other readers, accept what is only loosely written
  decoder->ignoreExif = AVIF_TRUE;
  decoder->ignoreXMP = AVIF_TRUE;
  if (avifDecoderSetIOMemory(decoder, data, size) != AVIF_RESULT_OK) return CodecPassed;
  if (avifDecoderParse(decoder) != AVIF_RESULT_OK) return CodecPassed;
  const avifImage* image = decoder->image;
  out->width = static_cast<int32_t>(image->width);
  out->height = static_cast<int32_t>(image->height);
  out->measured = 1;
  if (image->width > INT32_MAX || image->height > INT32_MAX || !PictureFitsStore(image->width, image->height))
    return CodecRefused;
  if (avifDecoderNextImage(decoder) != AVIF_RESULT_OK) return CodecPassed;
  image = decoder->image;
  // The decoded image must be the size the header gave, which the room is made for.
  if (static_cast<int32_t>(image->width) != out->width || static_cast<int32_t>(image->height) != out->height)
    return CodecPassed;
  uint8_t* pixels = ReservePixels(out->width, out->height, out);
  if (!pixels) return CodecPassed;
  avifRGBImage rgb;
  avifRGBImageSetDefaults(&rgb, image);
  rgb.format = AVIF_RGB_FORMAT_BGRA;
  rgb.depth = 8;
  rgb.alphaPremultiplied = AVIF_TRUE;
  rgb.pixels = pixels;
  rgb.rowBytes = static_cast<uint32_t>(out->width) * 4;
  if (avifImageYUVToRGB(image, &rgb) != AVIF_RESULT_OK) return CodecPassed;
  // The library writes the top row first; the shell's buffers run bottom row first.
  OrientPixels(pixels, out->width, out->height, OrientationMirrorTopBottom);
  return CodecDecoded;
}

}  // namespace

CodecOutcome DecodeWithAvif(const CodecRequest& request, DecodedBuffer* out) {
  FileInMemory file;
  if (!ReadWholeFile(request.path, AvifFileBytes, &file)) return CodecPassed;
  const CodecOutcome outcome = Decode(file.bytes, static_cast<size_t>(file.size), out);
  GiveBackFile(&file);
  return outcome;
}

// The picture, and the decoded planes: up to three of 16-bit samples and an alpha plane, about 8 bytes a pixel.
int64_t AvifWorkBytes(const ClaimedSize& claim, int32_t) { return claim.width * claim.height * (4 + 8); }
#endif
