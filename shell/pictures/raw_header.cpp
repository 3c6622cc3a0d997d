#include "shell/pictures/raw_header.h"

#include <cstring>

#include "shell/pictures/exif_orientation.h"
#include "shell/pictures/header_readers.h"
#include "shell/pictures/isobmff_header.h"
#include "shell/pictures/tiff_directory.h"

namespace {

bool StartsWith(WindowedReader& head, int64_t offset, const char* text, int length) {
  uint8_t bytes[16];
  return length <= 16 && head.Read(offset, bytes, length) && std::memcmp(bytes, text, length) == 0;
}

// IFD0 of a TIFF structure whose header carries another magic number than 42: the byte order and the offset
// of IFD0 are where TIFF keeps them.
bool OpenVariantDirectory(WindowedReader& head, TiffDirectory* directory) {
  uint8_t header[8];
  if (!head.Read(0, header, 8)) return false;
  const bool little = header[0] == 'I' && header[1] == 'I';
  if (!little && !(header[0] == 'M' && header[1] == 'M')) return false;
  const int64_t first = little ? LittleEndian32(header + 4) : BigEndian32(header + 4);
  uint8_t count[2];
  if (first < 8 || !head.Read(first, count, 2)) return false;
  *directory = TiffDirectory{0, INT64_MAX, little, first + 2, little ? LittleEndian16(count) : BigEndian16(count)};
  return true;
}

}  // namespace

bool TiffRawSignature(WindowedReader& head) { return TiffSignature(head); }

// A TIFF header with "CR" and the major version 2 after it.
bool Cr2Signature(WindowedReader& head) { return TiffSignature(head) && StartsWith(head, 8, "CR\x02", 3); }

bool Cr3Signature(WindowedReader& head) {
  static const char* const Brands[] = {"crx "};
  return HasIsoBmffBrand(head, Brands, 1);
}

// CIFF: the byte order, the header's length, then "HEAPCCDR".
bool CrwSignature(WindowedReader& head) {
  return (StartsWith(head, 0, "II", 2) || StartsWith(head, 0, "MM", 2)) && StartsWith(head, 6, "HEAPCCDR", 8);
}

// Olympus writes its own magic numbers; its oldest cameras wrote a plain TIFF.
bool OrfSignature(WindowedReader& head) {
  return StartsWith(head, 0, "IIRO", 4) || StartsWith(head, 0, "IIRS", 4) || StartsWith(head, 0, "MMOR", 4) ||
         TiffSignature(head);
}

// Panasonic's (and Leica's RWL, made by Panasonic): TIFF with the magic number 0x55.
bool Rw2Signature(WindowedReader& head) { return StartsWith(head, 0, "IIU\0", 4); }

bool RafSignature(WindowedReader& head) { return StartsWith(head, 0, "FUJIFILMCCD-RAW", 15); }

// Phase One's own directory ("IIII" or "MMMM" first), or the TIFF structure of its later backs.
bool IiqSignature(WindowedReader& head) {
  return StartsWith(head, 0, "IIII", 4) || StartsWith(head, 0, "MMMM", 4) || TiffSignature(head);
}

bool MrwSignature(WindowedReader& head) { return StartsWith(head, 0, "\0MRM", 4); }

bool X3fSignature(WindowedReader& head) { return StartsWith(head, 0, "FOVb", 4); }

int32_t RawTiffOrientation(WindowedReader& head) {
  TiffDirectory directory;
  uint32_t value = 0;
  if (!OpenVariantDirectory(head, &directory) || !FindTiffValue(head, directory, 0x0112, &value))
    return OrientationAsStored;
  return value >= OrientationAsStored && value <= OrientationTurnAnticlockwise ? static_cast<int32_t>(value)
                                                                                : OrientationAsStored;
}
