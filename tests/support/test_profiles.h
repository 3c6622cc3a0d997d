#pragma once
// The colour profiles of the colour tests, written with Little CMS itself (a matrix-and-curves profile is a few
// hundred bytes), and what Little CMS computes for their colours into sRGB: the values the shell must show.
// Header only, so the native and the Windows-side tests share it.
#include <lcms2.h>

#include <cstdint>
#include <cstring>
#include <vector>

inline std::vector<uint8_t> SavedProfile(cmsHPROFILE profile) {
  std::vector<uint8_t> bytes;
  cmsUInt32Number size = 0;
  if (profile && cmsSaveProfileToMem(profile, nullptr, &size) && size > 0) {
    bytes.resize(size);
    cmsSaveProfileToMem(profile, bytes.data(), &size);
  }
  if (profile) cmsCloseProfile(profile);
  return bytes;
}

inline cmsToneCurve* SrgbCurve() {
  const cmsFloat64Number srgb[5] = {2.4, 1 / 1.055, 0.055 / 1.055, 1 / 12.92, 0.04045};
  return cmsBuildParametricToneCurve(nullptr, 4, srgb);
}

inline std::vector<uint8_t> RgbProfile(const cmsCIExyYTRIPLE& primaries, cmsToneCurve* curve) {
  const cmsCIExyY d65 = {0.3127, 0.3290, 1};
  cmsToneCurve* curves[3] = {curve, curve, curve};
  cmsHPROFILE profile = cmsCreateRGBProfile(&d65, &primaries, curves);
  cmsFreeToneCurve(curve);
  return SavedProfile(profile);
}

// Display P3: the DCI-P3 primaries with D65 and the sRGB curve, as phones write it.
inline std::vector<uint8_t> DisplayP3Profile() {
  return RgbProfile({{0.680, 0.320, 1}, {0.265, 0.690, 1}, {0.150, 0.060, 1}}, SrgbCurve());
}

// Adobe RGB (1998): its primaries with D65 and a gamma of 563/256.
inline std::vector<uint8_t> AdobeRgbProfile() {
  return RgbProfile({{0.640, 0.330, 1}, {0.210, 0.710, 1}, {0.150, 0.060, 1}}, cmsBuildGamma(nullptr, 563.0 / 256));
}

// An RGB profile of Display P3's primaries and the given gamma: a different profile for every gamma.
inline std::vector<uint8_t> P3WithGamma(double gamma) {
  return RgbProfile({{0.680, 0.320, 1}, {0.265, 0.690, 1}, {0.150, 0.060, 1}}, cmsBuildGamma(nullptr, gamma));
}

inline std::vector<uint8_t> SrgbProfile() { return SavedProfile(cmsCreate_sRGBProfile()); }

// A grey profile whose levels are light itself (gamma 1): a mid grey of it is a lighter grey in sRGB.
inline std::vector<uint8_t> LinearGreyProfile() {
  cmsToneCurve* linear = cmsBuildGamma(nullptr, 1.0);
  cmsHPROFILE profile = cmsCreateGrayProfile(cmsD50_xyY(), linear);
  cmsFreeToneCurve(linear);
  return SavedProfile(profile);
}

// A CMYK profile of a press whose inks are a little warmer than the naive 255 - ink: a grid from the inks to
// Lab through sRGB.
inline int CmykToLabSampler(const cmsUInt16Number in[], cmsUInt16Number out[], void* cargo) {
  cmsHTRANSFORM to_lab = static_cast<cmsHTRANSFORM>(cargo);
  const double k = 1 - in[3] / 65535.0;
  cmsUInt16Number rgb[3];
  for (int i = 0; i < 3; i++) rgb[i] = static_cast<cmsUInt16Number>((1 - in[i] / 65535.0) * k * 65535.0 * (i == 0 ? 1.0 : 0.9));
  cmsDoTransform(to_lab, rgb, out, 1);
  return 1;
}

inline std::vector<uint8_t> PressCmykProfile() {
  cmsHPROFILE srgb = cmsCreate_sRGBProfile(), lab = cmsCreateLab4Profile(nullptr);
  cmsHTRANSFORM to_lab = cmsCreateTransform(srgb, TYPE_RGB_16, lab, TYPE_Lab_16, INTENT_PERCEPTUAL, 0);
  cmsHPROFILE profile = cmsCreateProfilePlaceholder(nullptr);
  cmsSetProfileVersion(profile, 4.3);
  cmsSetDeviceClass(profile, cmsSigOutputClass);
  cmsSetColorSpace(profile, cmsSigCmykData);
  cmsSetPCS(profile, cmsSigLabData);
  cmsPipeline* pipeline = cmsPipelineAlloc(nullptr, 4, 3);
  cmsStage* grid = cmsStageAllocCLut16bit(nullptr, 9, 4, 3, nullptr);
  cmsStageSampleCLut16bit(grid, CmykToLabSampler, to_lab, 0);
  // Version 4's A-to-B table holds a grid only between curves (here identity ones).
  cmsPipelineInsertStage(pipeline, cmsAT_END, cmsStageAllocToneCurves(nullptr, 4, nullptr));
  cmsPipelineInsertStage(pipeline, cmsAT_END, grid);
  cmsPipelineInsertStage(pipeline, cmsAT_END, cmsStageAllocToneCurves(nullptr, 3, nullptr));
  cmsWriteTag(profile, cmsSigAToB0Tag, pipeline);
  cmsWriteTag(profile, cmsSigMediaWhitePointTag, cmsD50_XYZ());
  cmsPipelineFree(pipeline);
  cmsDeleteTransform(to_lab);
  cmsCloseProfile(srgb);
  cmsCloseProfile(lab);
  return SavedProfile(profile);
}

// What Little CMS makes of count pixels of profile (R, G, B, or one grey byte, or C, M, Y, K inks) in sRGB, as
// R, G, B.
inline std::vector<uint8_t> SrgbOf(const std::vector<uint8_t>& profile_bytes, const uint8_t* pixels, int count,
                                   int channels) {
  cmsHPROFILE source = cmsOpenProfileFromMem(profile_bytes.data(), static_cast<cmsUInt32Number>(profile_bytes.size()));
  cmsHPROFILE srgb = cmsCreate_sRGBProfile();
  const cmsUInt32Number format = channels == 1 ? TYPE_GRAY_8 : channels == 4 ? TYPE_CMYK_8 : TYPE_RGB_8;
  cmsHTRANSFORM transform = cmsCreateTransform(source, format, srgb, TYPE_RGB_8, INTENT_PERCEPTUAL, 0);
  std::vector<uint8_t> out(static_cast<size_t>(count) * 3);
  if (transform) cmsDoTransform(transform, pixels, out.data(), static_cast<cmsUInt32Number>(count));
  if (transform) cmsDeleteTransform(transform);
  cmsCloseProfile(source);
  cmsCloseProfile(srgb);
  return out;
}

// The APP2 segments (marker and length included) that carry profile in chunks pieces, written in order
// (sequence numbers of order[i], 1-based; empty: 1, 2, 3, ...), each naming count (0: chunks).
inline std::vector<uint8_t> IccSegments(const std::vector<uint8_t>& profile, int chunks,
                                        const std::vector<int>& order = {}, int count = 0) {
  std::vector<std::vector<uint8_t>> pieces(static_cast<size_t>(chunks));
  const size_t step = (profile.size() + chunks - 1) / chunks;
  for (int i = 0; i < chunks; i++) {
    const size_t from = step * i, to = from + step < profile.size() ? from + step : profile.size();
    pieces[i].assign(profile.begin() + static_cast<std::ptrdiff_t>(from), profile.begin() + static_cast<std::ptrdiff_t>(to));
  }
  std::vector<uint8_t> out;
  for (int i = 0; i < chunks; i++) {
    const int sequence = order.empty() ? i + 1 : order[i];
    const std::vector<uint8_t>& piece = pieces[sequence - 1];
    const size_t length = 2 + 14 + piece.size();
    const uint8_t head[] = {0xFF, 0xE2, static_cast<uint8_t>(length >> 8), static_cast<uint8_t>(length)};
    out.insert(out.end(), head, head + 4);
    const char marker[] = "ICC_PROFILE";
    out.insert(out.end(), marker, marker + 12);
    out.push_back(static_cast<uint8_t>(sequence));
    out.push_back(static_cast<uint8_t>(count ? count : chunks));
    out.insert(out.end(), piece.begin(), piece.end());
  }
  return out;
}

// A simple WebP (one VP8 or VP8L chunk) rewritten in the extended form with profile in an ICCP chunk.
inline std::vector<uint8_t> WebpWithProfile(const std::vector<uint8_t>& simple, const std::vector<uint8_t>& profile,
                                            int width, int height, bool alpha) {
  auto put32 = [](std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; i++) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
  };
  auto put24 = [](std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 3; i++) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
  };
  std::vector<uint8_t> body = {'W', 'E', 'B', 'P', 'V', 'P', '8', 'X'};
  put32(body, 10);
  body.push_back(static_cast<uint8_t>(0x20 | (alpha ? 0x10 : 0)));
  body.insert(body.end(), {0, 0, 0});
  put24(body, static_cast<uint32_t>(width - 1));
  put24(body, static_cast<uint32_t>(height - 1));
  body.insert(body.end(), {'I', 'C', 'C', 'P'});
  put32(body, static_cast<uint32_t>(profile.size()));
  body.insert(body.end(), profile.begin(), profile.end());
  if (profile.size() & 1) body.push_back(0);
  body.insert(body.end(), simple.begin() + 12, simple.end());
  std::vector<uint8_t> out = {'R', 'I', 'F', 'F'};
  put32(out, static_cast<uint32_t>(body.size()));
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

// An extended WebP (its VP8X chunk first, as an animation is) with profile in an ICCP chunk right after that
// chunk, and the flag that announces it.
inline std::vector<uint8_t> ExtendedWebpWithProfile(const std::vector<uint8_t>& extended,
                                                    const std::vector<uint8_t>& profile) {
  constexpr size_t AfterVp8x = 12 + 8 + 10;
  if (extended.size() < AfterVp8x || std::memcmp(extended.data() + 12, "VP8X", 4) != 0) return {};
  std::vector<uint8_t> out(extended.begin(), extended.begin() + AfterVp8x);
  out[20] |= 0x20;
  const uint8_t head[8] = {'I', 'C', 'C', 'P', static_cast<uint8_t>(profile.size()),
                           static_cast<uint8_t>(profile.size() >> 8), static_cast<uint8_t>(profile.size() >> 16),
                           static_cast<uint8_t>(profile.size() >> 24)};
  out.insert(out.end(), head, head + 8);
  out.insert(out.end(), profile.begin(), profile.end());
  if (profile.size() & 1) out.push_back(0);
  out.insert(out.end(), extended.begin() + AfterVp8x, extended.end());
  const uint32_t riff = static_cast<uint32_t>(out.size() - 8);
  for (int i = 0; i < 4; i++) out[4 + i] = static_cast<uint8_t>(riff >> (8 * i));
  return out;
}
