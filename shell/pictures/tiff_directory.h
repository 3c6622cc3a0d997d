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
