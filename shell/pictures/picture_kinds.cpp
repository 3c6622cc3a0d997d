#include "shell/pictures/picture_kinds.h"

#include <cstring>

#include "shell/pictures/byte_window.h"
#include "shell/pictures/exif_orientation.h"
#include "shell/pictures/header_readers.h"
#include "shell/pictures/picture_store_limit.h"
#include "shell/pictures/raw_header.h"
#include "shell/pictures/video_container.h"

namespace {

// In the order names are matched and bytes are tested: the AVIF row comes before the HEIF row because an
// AVIF file lists the HEIF brand mif1 too. Icons and metafiles keep their codes and are never decoded.
constexpr PictureKind Kinds[] = {
    {PictureTypeBmp, {"bmp"}, BmpSignature, BmpClaimedSize, nullptr, {CodecPictureLoader}},
    {PictureTypeJpeg, {"jpg", "jpeg"}, JpegSignature, JpegClaimedSize, JpegOrientation,
     {CodecJpegTurbo, CodecPictureLoader}},
    {PictureTypeGif, {"gif"}, GifSignature, GifClaimedSize, nullptr, {CodecImagingComponent}},
    {PictureTypeIcon, {"ico"}, nullptr, nullptr, nullptr, {}},
    {PictureTypeEmf, {"emf"}, nullptr, nullptr, nullptr, {}},
    {PictureTypeWmf, {"wmf"}, nullptr, nullptr, nullptr, {}},
    {PictureTypePng, {"png"}, PngSignature, PngClaimedSize, nullptr, {CodecImagingComponent}},
    {PictureTypeTiff, {"tif", "tiff"}, TiffSignature, TiffClaimedSize, TiffOrientation, {CodecImagingComponent}},
    {PictureTypeWebp, {"webp"}, WebpSignature, WebpClaimedSize, nullptr, {CodecWebp}},
    // The HEIF family through libheif, which also turns the picture upright: no orientation is read for it.
    {PictureTypeAvif, {"avif", "avifs"}, AvifSignature, IsoBmffClaimedSize, nullptr, {CodecHeif}},
    {PictureTypeHeif, {"heic", "heif"}, HeifSignature, IsoBmffClaimedSize, nullptr, {CodecHeif}},
    {PictureTypeJpegXr, {"jxr", "wdp"}, JpegXrSignature, nullptr, nullptr, {CodecImagingComponent}},
    {PictureTypeJpegXl, {"jxl"}, JpegXlSignature, nullptr, nullptr, {CodecImagingComponent}},
    // Camera RAW (raw_header.h). No size reader: the header describes the sensor, not the preview that is
    // decoded. The TIFF-structured ones only match when the name asks for them (ProbePicture with a name).
    {PictureTypeCr2, {"cr2"}, Cr2Signature, nullptr, TiffOrientation, {CodecLibRaw}},
    {PictureTypeCr3, {"cr3"}, Cr3Signature, nullptr, nullptr, {CodecLibRaw}},
    {PictureTypeCrw, {"crw"}, CrwSignature, nullptr, nullptr, {CodecLibRaw}},
    {PictureTypeNef, {"nef", "nrw"}, TiffRawSignature, nullptr, TiffOrientation, {CodecLibRaw}},
    {PictureTypeArw, {"arw", "srf", "sr2"}, TiffRawSignature, nullptr, TiffOrientation, {CodecLibRaw}},
    {PictureTypeDng, {"dng"}, TiffRawSignature, nullptr, TiffOrientation, {CodecLibRaw}},
    {PictureTypeOrf, {"orf"}, OrfSignature, nullptr, RawTiffOrientation, {CodecLibRaw}},
    {PictureTypeRw2, {"rw2", "rwl"}, Rw2Signature, nullptr, RawTiffOrientation, {CodecLibRaw}},
    {PictureTypeRaf, {"raf"}, RafSignature, nullptr, nullptr, {CodecLibRaw}},
    {PictureTypePef, {"pef"}, TiffRawSignature, nullptr, TiffOrientation, {CodecLibRaw}},
    {PictureTypeSrw, {"srw"}, TiffRawSignature, nullptr, TiffOrientation, {CodecLibRaw}},
    {PictureTypeErf, {"erf"}, TiffRawSignature, nullptr, TiffOrientation, {CodecLibRaw}},
    {PictureTypeKdc, {"kdc"}, TiffRawSignature, nullptr, TiffOrientation, {CodecLibRaw}},
    {PictureType3fr, {"3fr"}, TiffRawSignature, nullptr, TiffOrientation, {CodecLibRaw}},
    {PictureTypeIiq, {"iiq"}, IiqSignature, nullptr, nullptr, {CodecLibRaw}},
    {PictureTypeMrw, {"mrw"}, MrwSignature, nullptr, nullptr, {CodecLibRaw}},
    {PictureTypeX3f, {"x3f"}, X3fSignature, nullptr, nullptr, {CodecLibRaw}},
    // Last: an MP4 is an ISO media file like AVIF and HEIF, whose rows test their brands first.
    {PictureTypeVideo, {"mp4", "m4v", "mov", "mkv", "webm", "avi", "wmv", "mpg", "mpeg", "ts", "m2ts", "3gp"},
     VideoSignature, nullptr, nullptr, {CodecVideoFrame}},
};

bool SameTextIgnoringCase(const char* a, const char* b) {
  for (;; a++, b++) {
    char x = *a, y = *b;
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
    if (!x) return true;
  }
}

bool Decoded(const PictureKind& kind) { return kind.signature != nullptr; }

// LibRaw reads whatever it is handed as one of far more formats than the rows list, told apart by a few bytes
// (some of its parsers of those read past their buffers on a hostile file): a camera RAW row's file reaches
// it only when its bytes show that row's signature.
bool NeedsItsSignature(const PictureKind& kind) { return kind.codecs[0] == CodecLibRaw; }

}  // namespace

const PictureKind* PictureKinds(int* count) {
  *count = static_cast<int>(sizeof Kinds / sizeof Kinds[0]);
  return Kinds;
}

void ExtensionOf(const char* name, char out[16]) {
  out[0] = 0;
  if (!name) return;
  const char* dot = std::strrchr(name, '.');
  if (!dot) return;
  // At most 15 characters take part. A longer extension is cut, and a cut one is 15 characters long, so
  // it can never equal one of the 3- and 4-letter extensions of the table.
  size_t length = std::strlen(dot + 1);
  if (length > 15) length = 15;
  std::memcpy(out, dot + 1, length);
  out[length] = 0;
}

const PictureKind* KindOfName(const char* name) {
  char extension[16];
  ExtensionOf(name, extension);
  if (!extension[0]) return nullptr;
  for (const PictureKind& kind : Kinds)
    for (const char* known : kind.extensions)
      if (known && SameTextIgnoringCase(extension, known)) return &kind;
  return nullptr;
}

bool IsDecodedKind(const PictureKind* kind) { return kind && Decoded(*kind); }

int32_t TypeOfKind(const PictureKind* kind) { return kind ? kind->type : PictureTypeNone; }

namespace {

PictureProbe Probe(ByteSource& file, const PictureKind* first) {
  PictureProbe probe = {PictureTypeNone, {false, 0, 0}, OrientationAsStored};
  WindowedReader head(file);
  const PictureKind* found = first && Decoded(*first) && first->signature(head) ? first : nullptr;
  for (const PictureKind& kind : Kinds) {
    if (found) break;
    if (Decoded(kind) && kind.signature(head)) found = &kind;
  }
  if (!found) return probe;
  probe.type = found->type;
  if (found->size) probe.claim = found->size(head);
  if (found->orientation) probe.orientation = found->orientation(head);
  return probe;
}

}  // namespace

PictureProbe ProbePicture(ByteSource& file) { return Probe(file, nullptr); }

PictureProbe ProbePicture(ByteSource& file, const char* name) { return Probe(file, KindOfName(name)); }

PictureProbe ProbePicture(ByteSource& file, const PictureKind* named) { return Probe(file, named); }

const PictureKind* KindToDecode(const char* name, const PictureProbe& probe) {
  return KindToDecode(KindOfName(name), probe);
}

const PictureKind* KindToDecode(const PictureKind* named, const PictureProbe& probe) {
  if (!named || !Decoded(*named)) return nullptr;
  if (probe.type != PictureTypeNone && probe.type != named->type) return nullptr;
  if (probe.type == PictureTypeNone && NeedsItsSignature(*named)) return nullptr;
  return named;
}

int ClaimsMoreThanStore(const PictureProbe& probe) {
  const ClaimedSize& claim = probe.claim;
  if (!claim.known || claim.width <= 0 || claim.height <= 0) return 0;
  return PictureFitsStore(claim.width, claim.height) ? 0 : 1;
}
