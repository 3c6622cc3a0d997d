#pragma once
// What a picture says about its own colours, in the one form every codec hands over: the bytes of an
// embedded ICC profile, or an nclx colour description (the code points of ITU-T H.273 that HEIF and AVIF
// carry), or nothing. A codec fills a PictureProfile from the file it holds and calls AttachPictureProfile; the
// decode then carries the transform into the display's colours (colour_transform.h), or none when the picture
// is shown as its numbers stand (no profile, an sRGB one, or one that cannot be trusted).
//
// The bytes are only looked at during the call: the transform cache keeps what it needs, so a codec may point
// into the file it holds in memory or into a buffer of its own that it frees afterwards.
//
// How each kind fills it: a JPEG from its APP2 chunks and a WebP from its ICCP chunk (icc_profile.h, on the
// bytes the codec holds); the imaging component's pictures from GetColorContexts; a HEIF or AVIF from its colr
// property (heif_codec.cpp), ColourIcc for 'prof'/'rICC' and ColourNclx for 'nclx' (primaries and transfer;
// the library applies the matrix and range itself when it makes RGB), a thumbnail item without one of its own
// taking the primary image's; a RAW file's embedded preview would be the JPEG it is (FindJpegIccProfile on the
// preview's bytes), which raw_codec.cpp does not do yet. A picture whose pixels carry transparency is turned by
// its codec before the alpha is laid onto black (TransformForColour and TurnBgrxColours, colour_transform.h),
// and then attaches nothing.
#include <cstddef>
#include <cstdint>

struct DecodedBuffer;

enum PictureColourKind : int32_t {
  ColourUntagged = 0,  // nothing said: sRGB
  ColourIcc = 1,       // icc, iccLength: an ICC profile as the file holds it (not yet checked)
  ColourNclx = 2,      // primaries, transfer: H.273 code points (matrix and range are the codec's business)
};

// What the decoded pixels were before the codec turned them into B, G, R, x: a profile is used only on
// pixels of its own colour space (a grey profile on a grey picture), and ignored on any other.
enum PictureColourModel : int32_t {
  ColourModelRgb = 0,
  ColourModelGrey = 1,
  ColourModelCmyk = 2,  // the codec keeps C, M, Y, K in the four bytes until the transform (see colour_transform.h)
};

struct PictureProfile {
  int32_t kind;
  int32_t model;
  const uint8_t* icc;
  size_t iccLength;
  uint16_t primaries;  // H.273 colour_primaries: 1 BT.709 (sRGB), 9 BT.2020, 11 DCI-P3, 12 Display P3
  uint16_t transfer;   // H.273 transfer_characteristics: 1, 6, 14, 15 BT.709; 13 sRGB; 8 linear; 4 gamma 2.2
};

// Looks up (or makes, once per profile) the transform colour asks for and keeps it in out for the decode's
// later steps; leaves out without one when the picture is to be shown as it stands. Any decode thread.
void AttachPictureProfile(const PictureProfile& colour, DecodedBuffer* out);
