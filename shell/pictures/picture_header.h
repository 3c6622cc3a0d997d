#pragma once
// The size a picture file's own header claims, read before the platform's loader decodes the file. The
// loader allocates for the claimed size before it has read a single row, so a small file can claim
// billions of pixels; the shell refuses such a file while it is still a few header bytes.
#include <cstdint>

// Reads the bytes of one file: the count read (0 at or past the end), or -1 when they cannot be read.
class ByteSource {
 public:
  virtual int ReadAt(int64_t offset, uint8_t* out, int count) = 0;

 protected:
  ~ByteSource() = default;
};

// The bytes of the file at path, through the platform's shared reads (ReadFileBytes).
class PictureFileBytes : public ByteSource {
 public:
  explicit PictureFileBytes(const char* path) : path_(path) {}
  int ReadAt(int64_t offset, uint8_t* out, int count) override;

 private:
  const char* path_;
};

struct ClaimedSize {
  bool known;
  int64_t width;
  int64_t height;
  // The longer side of the largest smaller picture the file stores beside it for previews (a HEIF thumbnail
  // item), 0 for none: a cell that needs no more is decoded from it.
  int64_t thumbnailLonger = 0;
};

// Recognises BMP, JPEG, GIF, PNG and TIFF by their first bytes, whatever the file's name says (as the decoders
// do). Unknown for any other content, and for a header that is cut short or makes no sense.
ClaimedSize ReadClaimedSize(ByteSource& file);
