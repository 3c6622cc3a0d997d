#pragma once
// The first image file directory (IFD0) of a TIFF structure: a TIFF file itself, or the block an EXIF segment
// of a JPEG carries. Only single-valued SHORT and LONG entries are looked up, which is all the header readers
// need (the picture size, the orientation).
#include <cstdint>

#include "shell/pictures/byte_window.h"

struct TiffDirectory {
  int64_t base;      // file offset of the TIFF header; the structure's offsets count from here
  int64_t limit;     // bytes of the structure after base: nothing at or past it belongs to it
  bool littleEndian;
  int64_t entries;   // file offset of IFD0's first entry
  uint32_t count;    // IFD0's entries
};

// Reads the TIFF header at base ("II*\0" or "MM\0*") and the entry count of IFD0. False for another signature
// or a directory that does not lie wholly inside the limit.
bool OpenTiffDirectory(WindowedReader& reader, int64_t base, int64_t limit, TiffDirectory* directory);

// The value of IFD0's entry tag when it holds exactly one SHORT or LONG; false when the tag is missing, holds
// another type or several values, or cannot be read.
bool FindTiffValue(WindowedReader& reader, const TiffDirectory& directory, uint16_t tag, uint32_t* value);

// One entry of a directory as it stands: its type, its count and its value field (a single SHORT or LONG is
// the value itself; a longer value is an offset counted from the structure's header).
struct TiffEntryField {
  uint32_t type;
  uint32_t count;
  uint32_t value;
};

// The entry tag of the directory; false when it is missing or cannot be read.
bool FindTiffEntry(WindowedReader& reader, const TiffDirectory& directory, uint16_t tag, TiffEntryField* field);

// The directory that follows directory (IFD1 after IFD0: where EXIF keeps its thumbnail). False when there is
// none, or it does not lie wholly inside the structure's limit.
bool OpenNextTiffDirectory(WindowedReader& reader, const TiffDirectory& directory, TiffDirectory* next);

// A directory at offset (counted from the structure's header) of the same structure, as OpenTiffDirectory
// checks it: the MPF index of a JPEG names its entries this way.
bool OpenTiffDirectoryAt(WindowedReader& reader, const TiffDirectory& structure, int64_t offset,
                         TiffDirectory* directory);
