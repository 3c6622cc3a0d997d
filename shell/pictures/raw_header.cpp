#include "shell/pictures/raw_header.h"

#include <cstring>

#include "shell/pictures/exif_orientation.h"
#include "shell/pictures/header_readers.h"
#include "shell/pictures/tiff_directory.h"

namespace {

bool StartsWith(WindowedReader& head, int64_t offset, const char* text, int length) {
  uint8_t bytes[16];
  return length <= 16 && head.Read(offset, bytes, length) && std::memcmp(bytes, text, length) == 0;
}

// LibRaw's identify step tests these before the magic numbers that the kinds without a TIFF byte order first
// (CR3, RAF, MRW, X3F) start with: a file that has either is read as another maker's format.
bool ReadAsAnotherFormat(WindowedReader& head) {
  return StartsWith(head, 4, "RED1", 4) || StartsWith(head, 25, "ARECOYK", 7);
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

// An ftyp box of a plausible size whose major brand is "crx ": LibRaw tells CR3 by that brand alone (another
// major brand, "qt  " say, with crx among the compatible ones is read as QuickTime), and it takes a file whose
// first bytes read "CI" (a box size of 1.1 GB) for a Cine one.
bool Cr3Signature(WindowedReader& head) {
  uint8_t box[12];
  if (!head.Read(0, box, 12) || std::memcmp(box + 4, "ftypcrx ", 8) != 0) return false;
  const uint32_t size = BigEndian32(box);
  return size >= 16 && size <= 4096 && !ReadAsAnotherFormat(head);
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

bool RafSignature(WindowedReader& head) {
  return StartsWith(head, 0, "FUJIFILMCCD-RAW", 15) && !ReadAsAnotherFormat(head);
}

// Phase One's own directory ("IIII" or "MMMM" first), or the TIFF structure of its later backs.
bool IiqSignature(WindowedReader& head) {
  return StartsWith(head, 0, "IIII", 4) || StartsWith(head, 0, "MMMM", 4) || TiffSignature(head);
}

bool MrwSignature(WindowedReader& head) { return StartsWith(head, 0, "\0MRM", 4) && !ReadAsAnotherFormat(head); }

bool X3fSignature(WindowedReader& head) { return StartsWith(head, 0, "FOVb", 4) && !ReadAsAnotherFormat(head); }

int32_t RawTiffOrientation(WindowedReader& head) {
  TiffDirectory directory;
  uint32_t value = 0;
  if (!OpenVariantDirectory(head, &directory) || !FindTiffValue(head, directory, 0x0112, &value))
    return OrientationAsStored;
  return value >= OrientationAsStored && value <= OrientationTurnAnticlockwise ? static_cast<int32_t>(value)
                                                                                : OrientationAsStored;
}
