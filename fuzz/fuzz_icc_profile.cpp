// The colour profile reader with any bytes: as a profile (the check, then Little CMS on whatever passes it,
// applied to a few pixels), as the head of a JPEG whose APP2 chunks are joined, as a WebP whose ICCP chunk is
// found and as a TIFF whose ICC tag is read. Nothing reads or writes outside the input and the buffers
// (AddressSanitizer), a refused profile never reaches Little CMS (the pixels are turned as an untagged
// picture's), and what is found lies inside the input and within the profile limit.
#include <cstdint>

#include "fuzz/fuzzed_file.h"
#include "shell/pictures/colour_transform.h"
#include "shell/pictures/icc_profile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // 1. As a profile, for pixels of each colour model.
  const IccColourSpace space = CheckIccProfile(data, size);
  const int32_t models[] = {ColourModelRgb, ColourModelGrey, ColourModelCmyk};
  for (int32_t model : models) {
    const PictureProfile profile = {ColourIcc, model, data, size, 0, 0};
    const ColourHandle turn = TransformForColour(profile);
    // A profile refused, or of another space than the pixels, turns them as none would: not at all on an sRGB
    // display, or a CMYK picture through the default CMYK profile.
    const bool fits = (space == IccRgb && model == ColourModelRgb) || (space == IccGrey && model == ColourModelGrey) ||
                      (space == IccCmyk && model == ColourModelCmyk);
    const ColourHandle untagged = TransformForColour(PictureProfile{ColourUntagged, model, nullptr, 0, 0, 0});
    Require(fits || turn == untagged, "a refused or unfitting profile makes no transform of its own");
    if (!turn) continue;
    uint8_t bgrx[16 * 4], rgb[16 * 3];
    for (int i = 0; i < 16 * 4; i++) bgrx[i] = static_cast<uint8_t>(i * 17);
    for (int i = 0; i < 16 * 3; i++) rgb[i] = static_cast<uint8_t>(i * 23);
    TurnBgrxColours(*turn, bgrx, 16);
    TurnRgbColours(*turn, rgb, 16);
  }
  Require(ColourCacheHeldBytes() <= ColourCacheBytes, "the kept transforms stay within their share");
  // 2. As a JPEG's, a WebP's and a TIFF's.
  IccBytes joined;
  if (FindJpegIccProfile(data, size, &joined))
    Require(joined.Bytes() && joined.Length() > 0 && joined.Length() <= MostIccProfileBytes && joined.Length() < size,
            "a joined profile is no longer than the chunks it came from");
  const uint8_t* found = nullptr;
  size_t length = 0;
  if (FindWebpIccProfile(data, size, &found, &length))
    Require(found >= data && length > 0 && length <= size - static_cast<size_t>(found - data),
            "the ICCP chunk lies inside the file");
  FuzzedFile file(data, size);
  IccBytes tagged;
  if (FindTiffIccProfile(file, &tagged))
    Require(tagged.Bytes() && tagged.Length() > 4 && tagged.Length() < size, "the ICC tag's bytes lie inside the file");
  return 0;
}
