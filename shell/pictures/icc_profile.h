#pragma once
// Embedded ICC profiles as a file holds them: where they sit in the formats whose profile is read from the
// file's own bytes (JPEG's APP2 chunks, WebP's ICCP chunk, TIFF's ICC tag), and the check every profile passes
// before Little CMS sees it. The check refuses what is cut, lies about its sizes or points outside itself; a
// refused profile is ignored and the picture shows as sRGB.
#include <cstddef>
#include <cstdint>

class ByteSource;

// The largest profile trusted: camera and printer profiles run to a few hundred kilobytes, and a JPEG
// cannot carry more than 255 chunks of 65,519 bytes.
constexpr size_t MostIccProfileBytes = 4u << 20;
// The most tags a profile may list; real ones list a few dozen.
constexpr uint32_t MostIccTags = 1024;

enum IccColourSpace : int32_t {
  IccRefused = 0,  // not a profile the shell trusts
  IccRgb = 1,
  IccGrey = 2,
  IccCmyk = 3,
};

// The colour space of the profile in bytes[0, length) when it is whole and sound: the size field equal to
// the bytes, the 'acsp' signature, a device space of RGB, grey or CMYK and a connection space of XYZ or Lab,
// and a tag table whose every entry lies inside the profile after the table. IccRefused otherwise.
IccColourSpace CheckIccProfile(const uint8_t* bytes, size_t length);

// A profile joined from pieces, in a buffer of its own.
class IccBytes {
 public:
  IccBytes() = default;
  ~IccBytes();
  IccBytes(const IccBytes&) = delete;
  IccBytes& operator=(const IccBytes&) = delete;

  // Room for length bytes (at most MostIccProfileBytes); null when it cannot be had.
  uint8_t* Reserve(size_t length);
  const uint8_t* Bytes() const { return bytes_; }
  size_t Length() const { return length_; }

 private:
  uint8_t* bytes_ = nullptr;
  size_t length_ = 0;
};

// The profile a JPEG in memory carries in its APP2 "ICC_PROFILE" chunks before its first scan, joined in the
// order of their sequence numbers: true with it in out when every chunk from 1 to the count is there once
// and each names the same count. Missing, repeated or disagreeing chunks give false (no profile). The joined
// profile is not yet checked (CheckIccProfile).
bool FindJpegIccProfile(const uint8_t* data, size_t size, IccBytes* out);

// The profile a WebP in memory carries in its ICCP chunk: true with where it lies (inside data).
bool FindWebpIccProfile(const uint8_t* data, size_t size, const uint8_t** profile, size_t* length);

// The profile a TIFF file carries in IFD0's ICC tag (34675: bytes anywhere in the file), read into out: true
// when the tag holds at most MostIccProfileBytes and all of them could be read. Not yet checked either.
bool FindTiffIccProfile(ByteSource& file, IccBytes* out);
