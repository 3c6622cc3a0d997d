#pragma once
// The kinds of picture the shell knows, in one table: for each, the extensions that name it, the test of its
// first bytes, the reader of the size its header claims, the reader of the orientation it records (where it
// records one) and the codecs that decode it, in the order they are tried. Whether a name is a picture, how
// large a file claims to be, which way up it is and which decoder gets it are all read from here, so a new
// format is one row and one codec.
//
// The probe looks at a file's head once (through one read-ahead window) and answers all three questions
// about its bytes; a decode, a cell's memory estimate and a cell's turn then start from that one answer.
#include <cstdint>

#include "shell/pictures/picture_decoder.h"
#include "shell/pictures/picture_header.h"

class WindowedReader;

// Type codes, decided by a file name's extension (compared without regard to case). The numbers are kept:
// later kinds come after the earlier ones.
enum PictureType : int32_t {
  PictureTypeNone = 0,
  PictureTypeBmp = 1,
  PictureTypeJpeg = 2,
  PictureTypeGif = 5,
  PictureTypeIcon = 6,
  PictureTypeEmf = 7,
  PictureTypeWmf = 8,
  PictureTypePng = 9,
  PictureTypeTiff = 10,
  PictureTypeWebp = 11,
  PictureTypeAvif = 12,
  PictureTypeHeif = 13,    // HEIC and HEIF
  PictureTypeJpegXr = 14,  // JPEG XR: decoded only where the imaging component has a decoder
  PictureTypeJpegXl = 15,  // JPEG XL: likewise (the extension from the Store)
  // Camera RAW, one code for each maker's format, decoded by LibRaw (raw_codec.cpp).
  PictureTypeCr2 = 30,
  PictureTypeCr3 = 31,
  PictureTypeCrw = 32,
  PictureTypeNef = 33,     // and NRW
  PictureTypeArw = 34,     // and SRF, SR2
  PictureTypeDng = 35,
  PictureTypeOrf = 36,
  PictureTypeRw2 = 37,     // and Leica's RWL
  PictureTypeRaf = 38,
  PictureTypePef = 39,
  PictureTypeSrw = 40,
  PictureTypeErf = 41,
  PictureTypeKdc = 42,
  PictureType3fr = 43,
  PictureTypeIiq = 44,
  PictureTypeMrw = 45,
  PictureTypeX3f = 46,
  PictureTypeVideo = 16,   // a video: one frame of it, where the platform's media stack decodes it
};

constexpr int KindExtensions = 12;
constexpr int KindCodecs = 3;

struct PictureKind {
  PictureType type;
  const char* extensions[KindExtensions];  // lower case; unused places null
  // Whether the file's first bytes are of this kind. Null for a kind that is named but never decoded.
  bool (*signature)(WindowedReader& head);
  // The size the header claims; null where it is left to the decoder.
  ClaimedSize (*size)(WindowedReader& head);
  // The orientation the file records (exif_orientation.h); null for a kind that records none.
  int32_t (*orientation)(WindowedReader& head);
  PictureCodec codecs[KindCodecs];  // tried in order; CodecNone ends the list early
};

// The text after the last '.' of name, cut to the 15 characters that take part in a comparison;
// empty when the name has no '.'. out holds 16 bytes.
void ExtensionOf(const char* name, char out[16]);
// The row of a name's extension; null for a name no row knows.
const PictureKind* KindOfName(const char* name);
// Whether pictures of a row are decoded (a row's name may be known and never read, as an icon's), and its
// type code (PictureTypeNone for no row).
bool IsDecodedKind(const PictureKind* kind);
int32_t TypeOfKind(const PictureKind* kind);
// Every row, for the tests and the documentation of what the shell reads.
const PictureKind* PictureKinds(int* count);

// What one look at a file's head found.
struct PictureProbe {
  int32_t type;          // the kind its bytes show; PictureTypeNone when no signature matches
  ClaimedSize claim;     // the size its header claims (known false when unreadable or not claimed)
  int32_t orientation;   // OrientationAsStored for a kind that records none
};

// Reads the head of the file once and fills every answer; an unreadable file gives type None.
PictureProbe ProbePicture(ByteSource& file);
// The same for a file called name: the row of its extension is tried first, so that a file whose bytes are a
// structure several kinds share (a camera RAW in a TIFF) is of the kind its name gives when its bytes allow.
PictureProbe ProbePicture(ByteSource& file, const char* name);
// The same with the row the name gives already found (KindOfName), so that the name is not looked up again.
PictureProbe ProbePicture(ByteSource& file, const PictureKind* named);

// The row a file named name whose bytes gave probe is decoded as: the name's row when it is decoded and
// the bytes are of that kind or of no kind the table knows (a platform decoder may still read them); null
// when the name is no picture the shell decodes, or when its bytes are of another kind (a PNG named .jpg):
// such a file is treated as any unreadable picture. A camera RAW's bytes must be of its own kind.
const PictureKind* KindToDecode(const char* name, const PictureProbe& probe);
// The same for the row the name gave (null: none).
const PictureKind* KindToDecode(const PictureKind* named, const PictureProbe& probe);

// 1 when the probe's claim is larger than the picture store; 0 otherwise, also when the claim is unknown (the
// decoder checks the size it measures).
int ClaimsMoreThanStore(const PictureProbe& probe);
