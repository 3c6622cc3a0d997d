// libwebp as a codec of the seam (picture_codecs.h). A still picture (lossy or lossless) is decoded straight
// into the room the caller keeps, scaled by the library to no more than the caller needs and flipped to the
// bottom row first. An animation gives its first frame, composed on its canvas by the demux library at full
// size. Transparency is laid onto black as the imaging component does for PNG: the output is premultiplied, so a
// transparent pixel is black (and the colour key makes it transparent again) and a partly transparent one is
// darkened.
//
// Hostile files: the canvas size is read (WebPGetFeatures, the header only) and checked against the picture
// store before the library allocates anything for the picture; every status but success is a refusal.
#include <webp/decode.h>
#include <webp/demux.h>

#include <cstring>

#include "shell/pictures/colour_transform.h"
#include "shell/pictures/decode_memory.h"
#include "shell/pictures/icc_profile.h"
#include "shell/pictures/picture_profile.h"
#include "shell/pictures/picture_codecs.h"
#include "shell/pictures/picture_store_limit.h"

namespace {

// The largest WebP file read into memory: a lossless picture of the store's size compresses to far less.
constexpr int64_t WebpFileBytes = 192LL << 20;

// Lays B, G, R, A pixels onto black, as the library's premultiplied output does.
void Premultiply(const void*, uint8_t* bgra, int64_t count) {
  for (int64_t i = 0; i < count; i++, bgra += 4)
    for (int channel = 0; channel < 3; channel++)
      bgra[channel] = static_cast<uint8_t>((bgra[channel] * bgra[3] + 127) / 255);
}

// A still picture; with turn, its colours are turned before its transparency is laid onto black.
bool DecodeStill(const uint8_t* data, size_t size, WebPDecoderConfig* config, int32_t needed_longer,
                 const ColourTransform* turn, DecodedBuffer* out) {
  int32_t width = 0, height = 0;
  ReducedSize(config->input.width, config->input.height, needed_longer, &width, &height);
  uint8_t* pixels = ReservePixels(width, height, out);
  if (!pixels) return false;
  if (width != config->input.width || height != config->input.height) {
    config->options.use_scaling = 1;
    config->options.scaled_width = width;
    config->options.scaled_height = height;
  }
  config->options.flip = 1;
  config->output.colorspace = turn ? MODE_BGRA : MODE_bgrA;
  config->output.is_external_memory = 1;
  config->output.u.RGBA.rgba = pixels;
  config->output.u.RGBA.stride = width * 4;
  config->output.u.RGBA.size = static_cast<size_t>(width) * height * 4;
  const bool decoded = WebPDecode(data, size, config) == VP8_STATUS_OK;
  WebPFreeDecBuffer(&config->output);
  if (!decoded) return false;
  out->width = width;
  out->height = height;
  if (turn) {
    TurnBgrxColoursSplit(*turn, pixels, static_cast<int64_t>(width) * height, Premultiply);
  }
  return true;
}

bool DecodeFirstFrame(const uint8_t* data, size_t size, DecodedBuffer* out) {
  WebPAnimDecoderOptions options;
  if (!WebPAnimDecoderOptionsInit(&options)) return false;
  options.color_mode = MODE_bgrA;
  options.use_threads = 0;
  const WebPData bytes = {data, size};
  WebPAnimDecoder* decoder = WebPAnimDecoderNew(&bytes, &options);
  if (!decoder) return false;
  WebPAnimInfo info;
  uint8_t* canvas = nullptr;
  int timestamp = 0;
  bool decoded = WebPAnimDecoderGetInfo(decoder, &info) && info.frame_count > 0 &&
                 static_cast<int64_t>(info.canvas_width) == out->width &&
                 static_cast<int64_t>(info.canvas_height) == out->height &&
                 WebPAnimDecoderGetNext(decoder, &canvas, &timestamp) && canvas;
  uint8_t* pixels = decoded ? ReservePixels(out->width, out->height, out) : nullptr;
  if (pixels) {
    // The canvas runs top row first.
    const size_t stride = static_cast<size_t>(out->width) * 4;
    for (int32_t row = 0; row < out->height; row++)
      std::memcpy(pixels + stride * row, canvas + stride * (out->height - 1 - row), stride);
  }
  WebPAnimDecoderDelete(decoder);
  return pixels != nullptr;
}

}  // namespace

CodecOutcome DecodeWithWebp(const CodecRequest& request, DecodedBuffer* out) {
  FileInMemory file;
  bool changed = false;
  if (!ReadWholeFile(request.path, request.fileBytes, WebpFileBytes, &file, &changed))
    return changed ? CodecRefused : CodecPassed;
  const uint8_t* data = file.bytes;
  const size_t size = static_cast<size_t>(file.size);
  PictureProfile colour = {ColourUntagged, ColourModelRgb, nullptr, 0, 0, 0};
  if (FindWebpIccProfile(data, size, &colour.icc, &colour.iccLength)) colour.kind = ColourIcc;
  WebPDecoderConfig config;
  CodecOutcome outcome = CodecPassed;
  bool turned = false;
  if (WebPInitDecoderConfig(&config) && WebPGetFeatures(data, size, &config.input) == VP8_STATUS_OK) {
    out->width = config.input.width;
    out->height = config.input.height;
    out->measured = 1;
    if (!PictureFitsStore(out->width, out->height)) {
      outcome = CodecRefused;
    } else if (config.input.has_animation) {
      if (DecodeFirstFrame(data, size, out)) outcome = CodecDecoded;
    } else {
      // Transparency is laid on after the colours are turned: a picture with both is turned here, on what
      // the library already reduced; any other is turned by the caller after its own reduction.
      const ColourHandle turn = config.input.has_alpha ? TransformForColour(colour) : nullptr;
      if (DecodeStill(data, size, &config, request.neededLonger, turn.get(), out)) outcome = CodecDecoded;
      turned = turn != nullptr;
    }
  }
  if (outcome == CodecDecoded && !turned) AttachPictureProfile(colour, out);
  GiveBackFile(&file);
  return outcome;
}

// The (reduced) picture, and the full picture once more: a lossless picture is decoded whole inside the
// library before it is scaled, and an animation keeps its canvas.
int64_t WebpWorkBytes(const ClaimedSize& claim, int32_t needed_longer) {
  int32_t width = 0, height = 0;
  ReducedSize(static_cast<int32_t>(claim.width), static_cast<int32_t>(claim.height), needed_longer, &width, &height);
  return static_cast<int64_t>(width) * height * 4 + claim.width * claim.height * 4;
}
