// libjpeg-turbo as a codec of the seam (picture_codecs.h): the file read whole into memory, decoded reduced in
// the IDCT to the smallest scale that still gives the caller its pixels. Its profile (the APP2 chunks) is
// read from the same bytes and handed on with the pixels; only a CMYK file is turned here, since its pixels
// hold inks that no later step could sample as colours.
#include "shell/pictures/colour_transform.h"
#include "shell/pictures/decode_memory.h"
#include "shell/pictures/icc_profile.h"
#include "shell/pictures/jpeg_turbo_decoder.h"
#include "shell/pictures/picture_codecs.h"
#include "shell/pictures/picture_store_limit.h"

namespace {

uint8_t* ReserveInto(void* owner, int32_t width, int32_t height) {
  return ReservePixels(width, height, static_cast<DecodedBuffer*>(owner));
}

int32_t ScaleFor(const ClaimedSize& claim, int32_t needed_longer) {
  if (needed_longer <= 0 || !claim.known || claim.width <= 0 || claim.height <= 0 || claim.width > INT32_MAX ||
      claim.height > INT32_MAX)
    return JpegFullScale;
  return JpegScaleForLongerSide(static_cast<int32_t>(claim.width), static_cast<int32_t>(claim.height),
                                needed_longer);
}

}  // namespace

CodecOutcome DecodeWithJpegTurbo(const CodecRequest& request, DecodedBuffer* out) {
  FileInMemory file;
  bool changed = false;
  if (!ReadWholeFile(request.path, request.fileBytes, JpegFileBytes, &file, &changed))
    return changed ? CodecRefused : CodecPassed;
  // 1. The profile, before the decode: a CMYK one decides whether the inks are kept for it.
  IccBytes profile;
  PictureProfile colour = {ColourUntagged, ColourModelRgb, nullptr, 0, 0, 0};
  if (FindJpegIccProfile(file.bytes, static_cast<size_t>(file.size), &profile)) {
    colour.kind = ColourIcc;
    colour.icc = profile.Bytes();
    colour.iccLength = profile.Length();
  }
  PictureProfile as_cmyk = colour;
  as_cmyk.model = ColourModelCmyk;
  const ColourHandle inks = colour.kind == ColourIcc ? TransformForColour(as_cmyk) : nullptr;
  // 2. The decode.
  const JpegTarget target = {ReserveInto, out, inks ? 1 : 0};
  const JpegLimits limits = {PictureStorePixels, JpegLibraryBytes, false};
  JpegPicture picture;
  const int32_t scale = ScaleFor(request.probe->claim, request.neededLonger);
  const JpegOutcome outcome = DecodeJpeg(file.bytes, static_cast<size_t>(file.size), scale, limits, target, &picture);
  GiveBackFile(&file);
  if (outcome == JpegDecoded) {
    out->width = picture.width;
    out->height = picture.height;
    out->measured = 1;
    // 3. The colours: a CMYK file's inks at once, anything else by the caller after its reduction.
    const int64_t count = static_cast<int64_t>(picture.width) * picture.height;
    if (picture.model == ColourModelCmyk && inks) {
      TurnBgrxColoursSplit(*inks, picture.pixels, count);
    } else if (picture.model != ColourModelCmyk) {
      colour.model = picture.model;
      AttachPictureProfile(colour, out);
    }
    return CodecDecoded;
  }
  if (outcome == JpegTooLarge) {
    out->width = picture.storedWidth;
    out->height = picture.storedHeight;
    out->measured = picture.measured;
    return CodecRefused;
  }
  return CodecPassed;
}

// The reduced picture, and room for a progressive file's coefficients, which are kept for the whole picture
// whatever the scale (about 3 bytes a pixel in 4:2:0).
int64_t JpegTurboWorkBytes(const ClaimedSize& claim, int32_t needed_longer) {
  const int32_t scale = ScaleFor(claim, needed_longer);
  const int64_t reduced = static_cast<int64_t>(JpegScaledSide(static_cast<int32_t>(claim.width), scale)) *
                          JpegScaledSide(static_cast<int32_t>(claim.height), scale);
  return reduced * 4 + claim.width * claim.height * 3;
}
