// Little CMS behind the colour seam. Every transform is made with the one-pixel cache off
// (cmsFLAGS_NOCACHE): with it on, each cmsDoTransform writes the transform's last pixel back into it, and
// two threads applying one transform would race. Transforms are made under the cache's lock, in a context of
// the cache's own, so a folder of photos off one phone makes its transform once while the other workers wait.
#include "shell/pictures/colour_transform.h"

#include <lcms2.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

#include "shell/pictures/decode_memory.h"
#include "shell/pictures/icc_profile.h"
#include "shell/pictures/matrix_shaper.h"
#include "shell/pictures/picture_decoder.h"

class ColourTransform {
 public:
  ~ColourTransform() {
    if (bgrx) cmsDeleteTransform(bgrx);
    if (rgb) cmsDeleteTransform(rgb);
  }
  // An RGB or CMYK profile: the two pixel layouts the shell applies it to (rgb null for CMYK).
  cmsHTRANSFORM bgrx = nullptr;
  cmsHTRANSFORM rgb = nullptr;
  bool cmyk = false;
  // A grey profile: the display's colour of each grey level, R, G, B.
  bool grey = false;
  uint8_t greyLevels[256][3] = {};
  // Both profiles a matrix and curves: the integer evaluation of the same transform, used in its place.
  std::unique_ptr<MatrixShaper> shaper;
};

namespace {

// What one transform holds, as Little CMS allocates for an 8-bit matrix-and-curves transform (its tables of
// curves), counted twice for the two layouts; a CMYK or look-up-table profile keeps a grid of 17^4 points.
constexpr int64_t MatrixTransformBytes = 96 << 10;
constexpr int64_t GridTransformBytes = 640 << 10;
constexpr int64_t EntryBytes = 256;

struct CacheEntry {
  uint64_t hash;
  size_t length;
  int32_t model;
  std::vector<uint8_t> profile;  // what the hash was taken of, compared in full on a match
  ColourHandle transform;        // null: shown as it stands (kept so that the answer is not worked out again)
  int64_t bytes;
  uint64_t lastUse;
};

struct Cache {
  std::mutex lock;
  cmsContext context = nullptr;
  std::vector<uint8_t> display;  // the monitor's profile; empty for sRGB
  std::vector<CacheEntry> entries;
  int64_t bytes = 0;
  uint64_t uses = 0;
};

Cache& TheCache() {
  static Cache cache;
  return cache;
}

std::atomic<int> ignore_profiles{0};

uint64_t HashOf(const uint8_t* bytes, size_t length, uint64_t seed) {
  uint64_t hash = 1469598103934665603ull ^ seed;
  for (size_t i = 0; i < length; i++) hash = (hash ^ bytes[i]) * 1099511628211ull;
  return hash;
}

// An nclx description as the bytes the cache is keyed by.
void NclxKey(const PictureProfile& colour, uint8_t key[4]) {
  key[0] = static_cast<uint8_t>(colour.primaries >> 8);
  key[1] = static_cast<uint8_t>(colour.primaries);
  key[2] = static_cast<uint8_t>(colour.transfer >> 8);
  key[3] = static_cast<uint8_t>(colour.transfer);
}

// The RGB profile an nclx description names; null for primaries or a transfer the shell does not know
// (the picture is then shown as it stands).
cmsHPROFILE NclxProfile(cmsContext context, uint16_t primaries, uint16_t transfer) {
  cmsCIExyYTRIPLE chromaticities;
  switch (primaries) {
    case 1: chromaticities = {{0.640, 0.330, 1}, {0.300, 0.600, 1}, {0.150, 0.060, 1}}; break;
    case 9: chromaticities = {{0.708, 0.292, 1}, {0.170, 0.797, 1}, {0.131, 0.046, 1}}; break;
    case 11:
    case 12: chromaticities = {{0.680, 0.320, 1}, {0.265, 0.690, 1}, {0.150, 0.060, 1}}; break;
    default: return nullptr;
  }
  cmsToneCurve* curve = nullptr;
  switch (transfer) {
    case 13: {
      const cmsFloat64Number srgb[5] = {2.4, 1 / 1.055, 0.055 / 1.055, 1 / 12.92, 0.04045};
      curve = cmsBuildParametricToneCurve(context, 4, srgb);
      break;
    }
    case 1: case 6: case 14: case 15: {
      // BT.709's camera curve, inverted: the picture's values back to light.
      const cmsFloat64Number bt709[5] = {1 / 0.45, 1 / 1.099, 0.099 / 1.099, 1 / 4.5, 0.081};
      curve = cmsBuildParametricToneCurve(context, 4, bt709);
      break;
    }
    case 8: curve = cmsBuildGamma(context, 1.0); break;
    case 4: curve = cmsBuildGamma(context, 2.2); break;
    default: return nullptr;
  }
  if (!curve) return nullptr;
  // DCI-P3 (11) has its own white; the others D65.
  const cmsCIExyY white = primaries == 11 ? cmsCIExyY{0.314, 0.351, 1} : cmsCIExyY{0.3127, 0.3290, 1};
  cmsToneCurve* curves[3] = {curve, curve, curve};
  cmsHPROFILE profile = cmsCreateRGBProfileTHR(context, &white, &chromaticities, curves);
  cmsFreeToneCurve(curve);
  return profile;
}

cmsHPROFILE DisplayProfile(Cache& cache) {
  if (!cache.display.empty()) {
    cmsHPROFILE display = cmsOpenProfileFromMemTHR(cache.context, cache.display.data(),
                                                   static_cast<cmsUInt32Number>(cache.display.size()));
    if (display) return display;
  }
  return cmsCreate_sRGBProfileTHR(cache.context);
}

// Whether the RGB transform leaves every colour of a lattice over the cube (and every grey) within a level
// of where it was: then the picture is shown as its numbers stand.
bool ChangesNothing(cmsHTRANSFORM rgb) {
  std::vector<uint8_t> in, out;
  for (int r = 0; r <= 255; r += 15)
    for (int g = 0; g <= 255; g += 15)
      for (int b = 0; b <= 255; b += 15) in.insert(in.end(), {uint8_t(r), uint8_t(g), uint8_t(b)});
  for (int level = 0; level < 256; level++) in.insert(in.end(), {uint8_t(level), uint8_t(level), uint8_t(level)});
  out.resize(in.size());
  cmsDoTransform(rgb, in.data(), out.data(), static_cast<cmsUInt32Number>(in.size() / 3));
  for (size_t i = 0; i < in.size(); i++) {
    const int difference = in[i] - out[i];
    if (difference > 1 || difference < -1) return false;
  }
  return true;
}

// The 3 x 3 matrix of an RGB matrix-and-curves profile: its colorants as columns (to the connection space's XYZ).
bool ColorantMatrix(cmsHPROFILE profile, double m[9]) {
  const cmsTagSignature tags[3] = {cmsSigRedColorantTag, cmsSigGreenColorantTag, cmsSigBlueColorantTag};
  for (int column = 0; column < 3; column++) {
    const cmsCIEXYZ* xyz = static_cast<const cmsCIEXYZ*>(cmsReadTag(profile, tags[column]));
    if (!xyz) return false;
    m[column] = xyz->X;
    m[3 + column] = xyz->Y;
    m[6 + column] = xyz->Z;
  }
  return true;
}

bool Inverted(const double m[9], double out[9]) {
  const double det = m[0] * (m[4] * m[8] - m[5] * m[7]) - m[1] * (m[3] * m[8] - m[5] * m[6]) +
                     m[2] * (m[3] * m[7] - m[4] * m[6]);
  if (det > -1e-9 && det < 1e-9) return false;
  out[0] = (m[4] * m[8] - m[5] * m[7]) / det;
  out[1] = (m[2] * m[7] - m[1] * m[8]) / det;
  out[2] = (m[1] * m[5] - m[2] * m[4]) / det;
  out[3] = (m[5] * m[6] - m[3] * m[8]) / det;
  out[4] = (m[0] * m[8] - m[2] * m[6]) / det;
  out[5] = (m[2] * m[3] - m[0] * m[5]) / det;
  out[6] = (m[3] * m[7] - m[4] * m[6]) / det;
  out[7] = (m[1] * m[6] - m[0] * m[7]) / det;
  out[8] = (m[0] * m[4] - m[1] * m[3]) / det;
  return true;
}

// The integer evaluation of source to display when both are RGB matrices and curves; null otherwise (or when a
// matrix, a curve or its inverse cannot be had), and the transform then runs through Little CMS.
std::unique_ptr<MatrixShaper> MakeShaper(cmsHPROFILE source, cmsHPROFILE display) {
  if (!cmsIsMatrixShaper(source) || !cmsIsMatrixShaper(display) || cmsGetColorSpace(display) != cmsSigRgbData)
    return nullptr;
  double from[9], to[9], back[9];
  if (!ColorantMatrix(source, from) || !ColorantMatrix(display, to) || !Inverted(to, back)) return nullptr;
  std::unique_ptr<MatrixShaper> shaper(new (std::nothrow) MatrixShaper);
  if (!shaper) return nullptr;
  // The composite matrix: display's inverse after the source's. Real profiles give entries of a few units; a
  // matrix far outside that (a hostile or broken colorant) is left to Little CMS, whose sums cannot overflow.
  constexpr double MostEntry = 16;
  double composite[9];
  for (int row = 0; row < 3; row++)
    for (int column = 0; column < 3; column++) {
      double entry = 0;
      for (int k = 0; k < 3; k++) entry += back[row * 3 + k] * from[k * 3 + column];
      if (!(entry >= -MostEntry && entry <= MostEntry)) return nullptr;
      composite[row * 3 + column] = entry;
    }
  const cmsTagSignature curves[3] = {cmsSigRedTRCTag, cmsSigGreenTRCTag, cmsSigBlueTRCTag};
  for (int channel = 0; channel < 3; channel++) {
    const cmsToneCurve* in = static_cast<const cmsToneCurve*>(cmsReadTag(source, curves[channel]));
    const cmsToneCurve* out = static_cast<const cmsToneCurve*>(cmsReadTag(display, curves[channel]));
    cmsToneCurve* reversed = out ? cmsReverseToneCurveEx(4096, out) : nullptr;
    if (!in || !reversed) {
      if (reversed) cmsFreeToneCurve(reversed);
      return nullptr;
    }
    // Each level's light times the composite matrix's column of this input channel.
    for (int level = 0; level < 256; level++) {
      float light = cmsEvalToneCurveFloat(in, level / 255.0f);
      light = light >= 0 ? (light > 1 ? 1 : light) : 0;  // a curve's NaN counts as no light
      for (int row = 0; row < 3; row++) {
        const double share = composite[row * 3 + channel] * light * ShaperOne;
        shaper->share[channel][level][row] = static_cast<int32_t>(share + (share < 0 ? -0.5 : 0.5));
      }
    }
    for (int32_t step = 0; step <= ShaperSteps; step++) {
      float value = cmsEvalToneCurveFloat(reversed, static_cast<float>(step) / ShaperSteps);
      value = value >= 0 ? (value > 1 ? 1 : value) : 0;
      shaper->level[channel][step] = static_cast<uint8_t>(value * 255.0f + 0.5f);
    }
    cmsFreeToneCurve(reversed);
  }
  return shaper;
}

// 1. The transform from source (closed here) into the display's colours for pixels of model; null when
//    the profile does not fit the pixels or changes nothing.
std::shared_ptr<ColourTransform> MakeTransform(Cache& cache, cmsHPROFILE source, int32_t model) {
  if (!source) return nullptr;
  std::shared_ptr<ColourTransform> made = std::make_shared<ColourTransform>();
  cmsHPROFILE display = DisplayProfile(cache);
  const cmsColorSpaceSignature space = cmsGetColorSpace(source);
  const cmsUInt32Number flags = cmsFLAGS_NOCACHE;
  bool usable = false;
  if (display && space == cmsSigRgbData && model == ColourModelRgb) {
    made->bgrx =
        cmsCreateTransformTHR(cache.context, source, TYPE_BGRA_8, display, TYPE_BGRA_8, INTENT_PERCEPTUAL, flags);
    made->rgb = cmsCreateTransformTHR(cache.context, source, TYPE_RGB_8, display, TYPE_RGB_8, INTENT_PERCEPTUAL, flags);
    usable = made->bgrx && made->rgb && !ChangesNothing(made->rgb);
    if (usable) made->shaper = MakeShaper(source, display);
  } else if (display && space == cmsSigCmykData && model == ColourModelCmyk) {
    made->bgrx =
        cmsCreateTransformTHR(cache.context, source, TYPE_CMYK_8, display, TYPE_BGRA_8, INTENT_PERCEPTUAL, flags);
    made->cmyk = true;
    usable = made->bgrx != nullptr;
  } else if (display && space == cmsSigGrayData && model == ColourModelGrey) {
    cmsHTRANSFORM levels =
        cmsCreateTransformTHR(cache.context, source, TYPE_GRAY_8, display, TYPE_RGB_8, INTENT_PERCEPTUAL, flags);
    if (levels) {
      uint8_t in[256];
      for (int level = 0; level < 256; level++) in[level] = static_cast<uint8_t>(level);
      cmsDoTransform(levels, in, made->greyLevels, 256);
      cmsDeleteTransform(levels);
      made->grey = true;
      usable = false;
      for (int level = 0; level < 256 && !usable; level++)
        for (int channel = 0; channel < 3; channel++) {
          const int difference = made->greyLevels[level][channel] - level;
          if (difference > 1 || difference < -1) usable = true;
        }
    }
  }
  if (display) cmsCloseProfile(display);
  cmsCloseProfile(source);
  return usable ? made : nullptr;
}

// 2. Room for one more entry of bytes: the least recently used go first.
void MakeRoom(Cache& cache, int64_t bytes) {
  while (!cache.entries.empty() && cache.bytes + bytes > ColourCacheBytes) {
    size_t oldest = 0;
    for (size_t i = 1; i < cache.entries.size(); i++)
      if (cache.entries[i].lastUse < cache.entries[oldest].lastUse) oldest = i;
    cache.bytes -= cache.entries[oldest].bytes;
    cache.entries.erase(cache.entries.begin() + static_cast<std::ptrdiff_t>(oldest));
  }
}

}  // namespace

ColourHandle TransformForColour(const PictureProfile& colour) {
  if (ignore_profiles.load(std::memory_order_relaxed)) return nullptr;
  Cache& cache = TheCache();
  // 1. What the entry is keyed by: the profile's bytes (checked first), the nclx code points, or, for an
  //    untagged picture, nothing at all unless the display is not sRGB.
  uint8_t nclx[4];
  const uint8_t* key = nullptr;
  size_t key_length = 0;
  if (colour.kind == ColourIcc) {
    const IccColourSpace space = CheckIccProfile(colour.icc, colour.iccLength);
    const bool fits = (space == IccRgb && colour.model == ColourModelRgb) ||
                      (space == IccGrey && colour.model == ColourModelGrey) ||
                      (space == IccCmyk && colour.model == ColourModelCmyk);
    if (!fits) {
      if (colour.model == ColourModelCmyk) return nullptr;
      return TransformForColour(PictureProfile{ColourUntagged, colour.model, nullptr, 0, 0, 0});
    }
    key = colour.icc;
    key_length = colour.iccLength;
  } else if (colour.kind == ColourNclx) {
    NclxKey(colour, nclx);
    key = nclx;
    key_length = sizeof nclx;
  } else if (colour.model != ColourModelRgb) {
    return nullptr;
  }
  std::lock_guard<std::mutex> hold(cache.lock);
  if (colour.kind == ColourUntagged && cache.display.empty()) return nullptr;
  const uint64_t hash = HashOf(key, key_length, static_cast<uint64_t>(colour.kind) << 8 | colour.model);
  // 2. A kept entry.
  cache.uses++;
  for (CacheEntry& entry : cache.entries)
    if (entry.hash == hash && entry.length == key_length && entry.model == colour.model &&
        (key_length == 0 || std::memcmp(entry.profile.data(), key, key_length) == 0)) {
      entry.lastUse = cache.uses;
      return entry.transform;
    }
  // 3. A new one, made once.
  if (!cache.context) cache.context = cmsCreateContext(nullptr, nullptr);
  if (!cache.context) return nullptr;
  cmsHPROFILE source = nullptr;
  if (colour.kind == ColourIcc)
    source = cmsOpenProfileFromMemTHR(cache.context, key, static_cast<cmsUInt32Number>(key_length));
  else if (colour.kind == ColourNclx)
    source = NclxProfile(cache.context, colour.primaries, colour.transfer);
  else
    source = cmsCreate_sRGBProfileTHR(cache.context);
  std::shared_ptr<ColourTransform> made = MakeTransform(cache, source, colour.model);
  CacheEntry entry = {hash, key_length, colour.model, std::vector<uint8_t>(key, key + key_length), made, 0,
                      cache.uses};
  entry.bytes = EntryBytes + static_cast<int64_t>(key_length) +
                (!made || made->grey ? 0 : made->cmyk ? GridTransformBytes : 2 * MatrixTransformBytes);
  MakeRoom(cache, entry.bytes);
  if (entry.bytes <= ColourCacheBytes) {
    cache.bytes += entry.bytes;
    cache.entries.push_back(std::move(entry));
  }
  return made;
}

void TurnBgrxColours(const ColourTransform& transform, uint8_t* bgrx, int64_t count) {
  if (!bgrx || count <= 0) return;
  if (transform.grey) {
    for (int64_t i = 0; i < count; i++, bgrx += 4) {
      const uint8_t* rgb = transform.greyLevels[bgrx[1]];
      bgrx[0] = rgb[2];
      bgrx[1] = rgb[1];
      bgrx[2] = rgb[0];
    }
    return;
  }
  if (transform.shaper) {
    ShapeBgrx(*transform.shaper, bgrx, count);
    return;
  }
  // Little CMS counts pixels in 32 bits; a picture of the store's size fits, but go in slices anyway.
  constexpr int64_t Slice = 1 << 20;
  for (int64_t done = 0; done < count; done += Slice) {
    const int64_t pixels = count - done < Slice ? count - done : Slice;
    cmsDoTransform(transform.bgrx, bgrx + done * 4, bgrx + done * 4, static_cast<cmsUInt32Number>(pixels));
  }
}

void TurnRgbColours(const ColourTransform& transform, uint8_t* rgb, int64_t count) {
  if (!rgb || count <= 0) return;
  if (transform.grey) {
    for (int64_t i = 0; i < count; i++, rgb += 3) std::memcpy(rgb, transform.greyLevels[rgb[1]], 3);
    return;
  }
  if (transform.cmyk) return;
  if (transform.shaper) {
    ShapeRgb(*transform.shaper, rgb, count);
    return;
  }
  cmsDoTransform(transform.rgb, rgb, rgb, static_cast<cmsUInt32Number>(count));
}

namespace {

void TurnSlice(const ColourTransform* transform, uint8_t* bgrx, int64_t count, SliceStep then, const void* context) {
  TurnBgrxColours(*transform, bgrx, count);
  if (then) then(context, bgrx, count);
}

}  // namespace

void TurnBgrxColoursSplit(const ColourTransform& transform, uint8_t* bgrx, int64_t count, SliceStep then,
                          const void* context) {
  // Below a megapixel a thread costs more than it saves.
  constexpr int64_t WorthThreadsPixels = 1 << 20;
  constexpr int MostThreads = 8;
  int threads = static_cast<int>(std::thread::hardware_concurrency());
  if (threads > MostThreads) threads = MostThreads;
  if (!bgrx || count <= 0) return;
  if (count < WorthThreadsPixels || threads < 2) {
    TurnSlice(&transform, bgrx, count, then, context);
    return;
  }
  const int64_t slice = (count + threads - 1) / threads;
  std::thread helpers[MostThreads];
  int started = 0;
  for (int i = 1; i < threads && slice * i < count; i++) {
    const int64_t first = slice * i;
    const int64_t pixels = first + slice > count ? count - first : slice;
    helpers[started++] = std::thread(TurnSlice, &transform, bgrx + first * 4, pixels, then, context);
  }
  TurnSlice(&transform, bgrx, slice < count ? slice : count, then, context);
  for (int i = 0; i < started; i++) helpers[i].join();
}

void SetDisplayProfile(const uint8_t* bytes, size_t length) {
  Cache& cache = TheCache();
  std::lock_guard<std::mutex> hold(cache.lock);
  cache.entries.clear();
  cache.bytes = 0;
  cache.display.clear();
  if (bytes && CheckIccProfile(bytes, length) == IccRgb) cache.display.assign(bytes, bytes + length);
}

void UseDisplayProfileFile(const char* path) {
  FileInMemory file;
  if (!path || !ReadWholeFile(path, static_cast<int64_t>(MostIccProfileBytes), &file)) {
    SetDisplayProfile(nullptr, 0);
    return;
  }
  SetDisplayProfile(file.bytes, static_cast<size_t>(file.size));
  GiveBackFile(&file);
}

int64_t ColourCacheHeldBytes() {
  Cache& cache = TheCache();
  std::lock_guard<std::mutex> hold(cache.lock);
  return cache.bytes;
}

int ColourCacheEntries() {
  Cache& cache = TheCache();
  std::lock_guard<std::mutex> hold(cache.lock);
  return static_cast<int>(cache.entries.size());
}

void IgnoreColourProfiles(int ignore) { ignore_profiles.store(ignore ? 1 : 0); }

void AttachPictureProfile(const PictureProfile& colour, DecodedBuffer* out) {
  out->colour = TransformForColour(colour);
}
