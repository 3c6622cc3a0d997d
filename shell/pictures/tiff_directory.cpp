// Reading IFD0 of a TIFF structure (see tiff_directory.h). Offsets inside the structure are 32-bit and count
// from its header; each is checked against the structure's limit before anything at it is read.
#include "shell/pictures/tiff_directory.h"

namespace {

constexpr uint32_t TiffShort = 3;
constexpr uint32_t TiffLong = 4;
constexpr int EntryBytes = 12;

uint32_t Field16(const TiffDirectory& directory, const uint8_t* b) {
  return directory.littleEndian ? LittleEndian16(b) : BigEndian16(b);
}
uint32_t Field32(const TiffDirectory& directory, const uint8_t* b) {
  return directory.littleEndian ? LittleEndian32(b) : BigEndian32(b);
}

}  // namespace

bool OpenTiffDirectory(WindowedReader& reader, int64_t base, int64_t limit, TiffDirectory* directory) {
  uint8_t header[8];
  if (limit < 8 || !reader.Read(base, header, sizeof header)) return false;
  if (header[0] == 'I' && header[1] == 'I' && header[2] == 42 && header[3] == 0) {
    directory->littleEndian = true;
  } else if (header[0] == 'M' && header[1] == 'M' && header[2] == 0 && header[3] == 42) {
    directory->littleEndian = false;
  } else {
    return false;
  }
  directory->base = base;
  directory->limit = limit;
  int64_t offset = Field32(*directory, header + 4);
  // The count and at least its entries must lie inside the structure; an offset into the header itself
  // would read the header as a directory.
  uint8_t count[2];
  if (offset < 8 || offset + 2 > limit || !reader.Read(base + offset, count, 2)) return false;
  directory->count = Field16(*directory, count);
  directory->entries = base + offset + 2;
  return offset + 2 + static_cast<int64_t>(directory->count) * EntryBytes <= limit;
}

bool FindTiffValue(WindowedReader& reader, const TiffDirectory& directory, uint16_t tag, uint32_t* value) {
  for (uint32_t i = 0; i < directory.count; i++) {
    uint8_t entry[EntryBytes];
    if (!reader.Read(directory.entries + static_cast<int64_t>(i) * EntryBytes, entry, EntryBytes)) return false;
    if (Field16(directory, entry) != tag) continue;
    uint32_t type = Field16(directory, entry + 2);
    if (Field32(directory, entry + 4) != 1) return false;
    // A single value sits in the first bytes of the value field, in the structure's byte order.
    if (type == TiffShort) {
      *value = Field16(directory, entry + 8);
      return true;
    }
    if (type == TiffLong) {
      *value = Field32(directory, entry + 8);
      return true;
    }
    return false;
  }
  return false;
}

bool FindTiffEntry(WindowedReader& reader, const TiffDirectory& directory, uint16_t tag, TiffEntryField* field) {
  for (uint32_t i = 0; i < directory.count; i++) {
    uint8_t entry[EntryBytes];
    if (!reader.Read(directory.entries + static_cast<int64_t>(i) * EntryBytes, entry, EntryBytes)) return false;
    if (Field16(directory, entry) != tag) continue;
    field->type = Field16(directory, entry + 2);
    field->count = Field32(directory, entry + 4);
    // A SHORT stands in the first two bytes of the field, in the structure's byte order.
    field->value = field->type == TiffShort && field->count == 1 ? Field16(directory, entry + 8)
                                                                 : Field32(directory, entry + 8);
    return true;
  }
  return false;
}

bool OpenTiffDirectoryAt(WindowedReader& reader, const TiffDirectory& structure, int64_t offset,
                         TiffDirectory* directory) {
  uint8_t count[2];
  if (offset < 8 || offset + 2 > structure.limit || !reader.Read(structure.base + offset, count, 2)) return false;
  *directory = structure;
  directory->count = Field16(structure, count);
  directory->entries = structure.base + offset + 2;
  return offset + 2 + static_cast<int64_t>(directory->count) * EntryBytes + 4 <= structure.limit;
}

bool OpenNextTiffDirectory(WindowedReader& reader, const TiffDirectory& directory, TiffDirectory* next) {
  uint8_t link[4];
  if (!reader.Read(directory.entries + static_cast<int64_t>(directory.count) * EntryBytes, link, 4)) return false;
  const int64_t offset = Field32(directory, link);
  if (offset == 0) return false;
  // A next directory that points back at this one would be read as its own thumbnail's directory.
  if (directory.base + offset + 2 == directory.entries) return false;
  return OpenTiffDirectoryAt(reader, directory, offset, next);
}
