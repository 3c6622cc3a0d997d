#pragma once
// The memory of the portable codecs (libjpeg-turbo, libwebp, libheif): the file read whole into memory, and the
// room the pixels are decoded into. Both come from blocks the decoding thread keeps from one decode to the next
// while they are small enough: under Wine the pages of a fresh block cost more than the decode itself (a
// 4000 x 3000 photo decoded in 83 ms into pages already in place, in 270-350 ms into new ones, each page
// faulted in as the decoder first writes it). Each block is lent to one decode at a time; a second decode on the
// thread while it is lent gets heap memory of its own. Freed when the thread ends.
#include <cstdint>

#include "shell/pictures/picture_decoder.h"

struct FileInMemory {
  uint8_t* bytes = nullptr;
  int64_t size = 0;
  bool kept = false;
};

// Reads the whole file at path into file; false when it cannot be read, is empty or holds more than limit
// bytes. A file that shrinks while it is read gives what was read. Hand it back with GiveBackFile.
bool ReadWholeFile(const char* path, int64_t limit, FileInMemory* file);
// The same for a file whose size the caller already knows (expected_bytes; -1: not known, and it is asked
// for as above): no second look at the file, and a file that is no longer that size, larger or smaller, is
// refused with *changed set, so that no other codec reads what changed under its caller.
bool ReadWholeFile(const char* path, int64_t expected_bytes, int64_t limit, FileInMemory* file, bool* changed);
void GiveBackFile(FileInMemory* file);

// Room for width x height pixels of 4 bytes, made the pixels of out with the release that hands them back
// (ReleaseDecodedBuffer); null, with out untouched, when the size does not fit the picture store or the memory
// cannot be had.
uint8_t* ReservePixels(int32_t width, int32_t height, DecodedBuffer* out);
