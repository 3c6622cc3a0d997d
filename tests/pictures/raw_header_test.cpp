// The camera RAW rows of the kind table: every extension names one row that LibRaw decodes, each maker's first
// bytes are recognised under its own name, a TIFF-structured RAW is of the kind its name gives while the same
// bytes named .tif stay a TIFF, and the orientation of the formats whose directories the probe reads.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "shell/pictures/exif_orientation.h"
#include "shell/pictures/picture_kinds.h"
#include "tests/support/picture_bytes.h"

namespace {

class Bytes : public ByteSource {
 public:
  explicit Bytes(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}
  int ReadAt(int64_t offset, uint8_t* out, int count) override {
    if (offset < 0) return -1;
    if (offset >= static_cast<int64_t>(bytes_.size())) return 0;
    const int n = static_cast<int>(std::min<int64_t>(count, static_cast<int64_t>(bytes_.size()) - offset));
    std::memcpy(out, bytes_.data() + offset, static_cast<size_t>(n));
    return n;
  }

 private:
  std::vector<uint8_t> bytes_;
};

// A header of magic (4 bytes, byte order first), IFD0 at 8 with one SHORT entry: the orientation tag.
std::vector<uint8_t> DirectoryWithOrientation(const char* magic, uint16_t orientation) {
  std::vector<uint8_t> out(magic, magic + 4);
  PutLe(out, 8, 4);
  PutLe(out, 1, 2);
  PutLe(out, 0x0112, 2);
  PutLe(out, 3, 2);
  PutLe(out, 1, 4);
  PutLe(out, orientation, 4);
  PutLe(out, 0, 4);
  out.resize(64, 0);
  return out;
}

std::vector<uint8_t> Text(const char* text, size_t length, size_t size = 64) {
  std::vector<uint8_t> out(text, text + length);
  out.resize(size, 0);
  return out;
}

// An ftyp box of the major brand, with one compatible brand when given.
std::vector<uint8_t> Ftyp(const char* brand, const char* compatible = nullptr) {
  std::vector<uint8_t> out(64, 0);
  const uint8_t box[8] = {0, 0, 0, static_cast<uint8_t>(compatible ? 20 : 16), 'f', 't', 'y', 'p'};
  std::memcpy(out.data(), box, 8);
  std::memcpy(out.data() + 8, brand, 4);
  out[15] = 1;
  if (compatible) std::memcpy(out.data() + 16, compatible, 4);
  return out;
}

std::vector<uint8_t> With(std::vector<uint8_t> bytes, size_t at, const char* text) {
  std::memcpy(bytes.data() + at, text, std::strlen(text));
  return bytes;
}

PictureProbe Probe(const std::vector<uint8_t>& bytes, const char* name) {
  Bytes file(bytes);
  return ProbePicture(file, name);
}

TEST(RawKinds, EveryCameraExtensionNamesOneRowDecodedByLibRawAndNoExtensionTwoRows) {
  const char* const extensions[] = {"cr2", "cr3", "crw", "nef", "nrw", "arw", "srf", "sr2", "dng", "orf", "rw2",
                                    "raf", "pef", "srw", "erf", "kdc", "3fr", "iiq", "mrw", "rwl", "x3f"};
  for (const char* extension : extensions) {
    const std::string name = std::string("PHOTO.") + extension;
    const PictureKind* kind = KindOfName(name.c_str());
    ASSERT_NE(kind, nullptr) << extension;
    EXPECT_EQ(kind->codecs[0], CodecLibRaw) << extension;
    EXPECT_NE(kind->signature, nullptr) << extension;
    EXPECT_EQ(kind->size, nullptr) << extension;
  }
  int count = 0;
  const PictureKind* kinds = PictureKinds(&count);
  for (int a = 0; a < count; a++)
    for (const char* x : kinds[a].extensions)
      for (int b = 0; x && b < count; b++)
        for (const char* y : kinds[b].extensions)
          if (y && (a != b || x != y)) {
            EXPECT_STRNE(x, y) << "rows " << a << " and " << b;
          }
  // Each row its own type code: a code two rows shared would send one's files to the other's codecs.
  for (int a = 0; a < count; a++)
    for (int b = a + 1; b < count; b++) EXPECT_NE(kinds[a].type, kinds[b].type) << "rows " << a << " and " << b;
}

TEST(RawKinds, EachMakersBytesAreItsOwnKindUnderItsNameAndTiffBytesStayTiffUnderATiffName) {
  const std::vector<uint8_t> tiff = DirectoryWithOrientation("II*\0", 1);
  std::vector<uint8_t> cr2 = tiff;
  cr2[8] = 'C';
  cr2[9] = 'R';
  cr2[10] = 2;
  cr2[4] = 16;  // IFD0 moved past the CR2 marker; it need not be readable for the signature
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    int32_t type;      // of the probe
    bool decoded;      // KindToDecode gives the name's row
  } cases[] = {
      {"a.cr2", cr2, PictureTypeCr2, true},
      {"a.cr2", tiff, PictureTypeTiff, false},  // a TIFF without Canon's marker is no CR2
      {"a.nef", tiff, PictureTypeNef, true},
      {"a.NRW", tiff, PictureTypeNef, true},
      {"a.arw", tiff, PictureTypeArw, true},
      {"a.sr2", tiff, PictureTypeArw, true},
      {"a.dng", tiff, PictureTypeDng, true},
      {"a.pef", tiff, PictureTypePef, true},
      {"a.srw", tiff, PictureTypeSrw, true},
      {"a.erf", tiff, PictureTypeErf, true},
      {"a.kdc", tiff, PictureTypeKdc, true},
      {"a.3fr", tiff, PictureType3fr, true},
      {"a.tif", tiff, PictureTypeTiff, true},
      {"a.tif", cr2, PictureTypeTiff, true},
      {"a.orf", DirectoryWithOrientation("IIRO", 1), PictureTypeOrf, true},
      {"a.orf", DirectoryWithOrientation("MMOR", 1), PictureTypeOrf, true},
      {"a.rw2", DirectoryWithOrientation("IIU\0", 1), PictureTypeRw2, true},
      {"a.rwl", DirectoryWithOrientation("IIU\0", 1), PictureTypeRw2, true},
      {"a.raf", Text("FUJIFILMCCD-RAW 0201", 20), PictureTypeRaf, true},
      {"a.crw", Text("II\x1a\0\0\0HEAPCCDR", 14), PictureTypeCrw, true},
      {"a.mrw", Text("\0MRM\0\0\0\0", 8), PictureTypeMrw, true},
      {"a.x3f", Text("FOVb", 4), PictureTypeX3f, true},
      {"a.iiq", Text("IIII\0\0\0\0", 8), PictureTypeIiq, true},
      {"a.cr3", Ftyp("crx "), PictureTypeCr3, true},
      // An ISO media file of no picture kind's brand is taken for what the container mostly holds, a video.
      {"a.cr3", Ftyp("abcd"), PictureTypeVideo, false},
      // Unique first bytes are recognised under any name: a RAF named .jpg is no JPEG.
      {"a.jpg", Text("FUJIFILMCCD-RAW 0201", 20), PictureTypeRaf, false},
      {"a.dng", Text("FUJIFILMCCD-RAW 0201", 20), PictureTypeRaf, false},
      {"a.nef", Text("GIF89a", 6), PictureTypeGif, false},
  };
  for (const Case& c : cases) {
    const PictureProbe probe = Probe(c.bytes, c.name);
    EXPECT_EQ(probe.type, c.type) << c.name << " " << c.type;
    EXPECT_EQ(KindToDecode(c.name, probe) == KindOfName(c.name), c.decoded) << c.name << " " << c.type;
  }
}

// LibRaw reads any bytes as one of its many formats, the table's or not (Rollei's text header, a Cine file,
// QuickTime, ...), so a file named as a camera RAW goes to it only when its bytes show that very kind, and
// bytes LibRaw's identify step would take for another format before the maker's magic number show none.
// A picture a platform decoder reads is still handed over when its bytes are of no kind the table knows.
TEST(RawKinds, ACameraRawNameReachesLibRawOnlyWithItsOwnKindsBytes) {
  const std::vector<uint8_t> rollei = Text("DSC-Image\nhead: 8\n", 19);
  const std::vector<uint8_t> raf = Text("FUJIFILMCCD-RAW 0201FF383501", 28);
  const std::vector<uint8_t> mrw = Text("\0MRM\0\0\0\0", 8);
  std::vector<uint8_t> cine_sized = Ftyp("crx ");
  cine_sized[0] = 'C';
  cine_sized[1] = 'I';
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    int32_t type;  // of the probe
    bool decoded;
  } cases[] = {
      // No kind's bytes under each RAW name, the format the fuzzer reached LibRaw's text parser with first.
      {"a.dng", rollei, PictureTypeNone, false},
      {"a.cr2", rollei, PictureTypeNone, false},
      {"a.nef", rollei, PictureTypeNone, false},
      {"a.orf", rollei, PictureTypeNone, false},
      {"a.raf", rollei, PictureTypeNone, false},
      {"a.iiq", rollei, PictureTypeNone, false},
      {"a.x3f", Text("", 0), PictureTypeNone, false},  // zeros
      {"a.mrw", Text("PWAD", 4), PictureTypeNone, false},
      {"a.crw", Text("II\x1a\0\0\0HEAPCCDx", 14), PictureTypeNone, false},
      {"a.rw2", Text("IIU*", 4), PictureTypeNone, false},
      // CR3: the major brand decides, and the box's size must be one an ftyp box has.
      {"a.cr3", Ftyp("crx "), PictureTypeCr3, true},
      {"a.cr3", Ftyp("qt  ", "crx "), PictureTypeVideo, false},
      {"a.cr3", cine_sized, PictureTypeVideo, false},
      // What LibRaw tests ahead of a maker's own magic number takes the file elsewhere.
      {"a.raf", raf, PictureTypeRaf, true},
      {"a.raf", With(raf, 25, "ARECOYK"), PictureTypeNone, false},
      {"a.mrw", mrw, PictureTypeMrw, true},
      {"a.mrw", With(mrw, 4, "RED1"), PictureTypeNone, false},
      {"a.x3f", With(Text("FOVb", 4), 4, "RED1"), PictureTypeNone, false},
      {"a.cr3", With(Ftyp("crx "), 25, "ARECOYK"), PictureTypeVideo, false},
      // Not RAW: a platform decoder may still read what the table does not recognise.
      {"a.tif", rollei, PictureTypeNone, true},
      {"a.png", rollei, PictureTypeNone, true},
  };
  for (const Case& c : cases) {
    const PictureProbe probe = Probe(c.bytes, c.name);
    EXPECT_EQ(probe.type, c.type) << c.name << " " << c.type;
    EXPECT_EQ(KindToDecode(c.name, probe) == KindOfName(c.name), c.decoded) << c.name << " " << c.type;
  }
}

TEST(RawKinds, TheOrientationOfTiffStructuredRawIsReadFromIfd0UnderEitherMagic) {
  struct Case {
    const char* name;
    const char* magic;
    uint16_t tag;
    int32_t orientation;
  } cases[] = {
      {"a.dng", "II*\0", 6, 6}, {"a.nef", "II*\0", 8, 8}, {"a.orf", "IIRO", 6, 6}, {"a.orf", "IIRS", 3, 3},
      {"a.rw2", "IIU\0", 8, 8}, {"a.rw2", "IIU\0", 9, OrientationAsStored}, {"a.rw2", "IIU\0", 0, OrientationAsStored},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Probe(DirectoryWithOrientation(c.magic, c.tag), c.name).orientation, c.orientation)
        << c.name << " " << c.magic << " " << c.tag;
  // Big-endian: MMOR keeps its values in the high half of the field.
  std::vector<uint8_t> mm = {'M', 'M', 'O', 'R', 0, 0, 0, 8, 0, 1, 0x01, 0x12, 0, 3, 0, 0, 0, 1, 0, 6, 0, 0};
  mm.resize(64, 0);
  EXPECT_EQ(Probe(mm, "a.orf").orientation, OrientationTurnClockwise);
  // An IFD0 offset past the end of the file, or before the header's end, reads as no orientation.
  std::vector<uint8_t> lying = DirectoryWithOrientation("IIU\0", 6);
  lying[4] = 0xF0;
  EXPECT_EQ(Probe(lying, "a.rw2").orientation, OrientationAsStored);
  lying[4] = 4;
  EXPECT_EQ(Probe(lying, "a.rw2").orientation, OrientationAsStored);
}

}  // namespace
