#pragma once
// Decoding one thumbnail cell away from the main thread: the picture goes through the same decoder as
// TextureLoader::DecodePicture (DecodePictureFile: the codecs of the file's kind, a JPEG or a WebP reduced while
// decoding to what the cell takes), into a buffer of the calling thread's own, is turned upright there, and is
// sampled straight from that buffer into the cell's samples. Nothing touches the picture store, PictureInfo or
// the process's current directory, so any number of threads may decode at once.
//
// The file's head is read once (ProbePictureFile), and that one probe gives the memory estimate, the reduction
// and the turn of the cell. A cell of the grid's page comes as a KnownFile: the page's plan already found its
// kind and its size, so nothing here looks the name up or asks for the file's size again.
#include <cstdint>
#include <vector>

#include "shell/pictures/colour_transform.h"
#include "shell/pictures/decode_picture_file.h"
#include "shell/pictures/picture_kinds.h"

// A thumbnail as the grid draws it: columns x rows samples of R, G, B (3 bytes each), the bottom-left
// sample first, row after row; each sample becomes a 2 x 2 block of the cell. loaded is 0 for an entry
// that gives the empty frame (unreadable, too large, vanished, not a picture).
struct CellPixels {
  int32_t loaded = 0;
  int32_t columns = 0;
  int32_t rows = 0;
  std::vector<uint8_t> rgb;
  // 1 when the samples came from a preview the file embeds (preview_cell.h) rather than from the picture: a
  // stand-in for a page that flies by, replaced by the picture's own once the page stays.
  int32_t fromPreview = 0;
};

// Receives a decoded picture while the decoder's buffer lives: width x height pixels of 4 bytes in the
// platform's B, G, R, x order, the picture's bottom row first (a bottom-up DIB section).
class RasterUse {
 public:
  virtual void Use(const uint8_t* bgrx, int32_t width, int32_t height) = 0;

 protected:
  ~RasterUse() = default;
};


// Decodes the file at the full path through the same steps as TextureLoader::DecodeInto (DecodePictureFile with
// needed_longer pixels along the longer side, then the orientation the probe read) and calls use.Use once with
// the upright pixels, still in the decoder's B, G, R, x order and in its buffer: no conversion, no copy into the
// store. 0 when the decode fails or the measured size does not fit the picture store (use is then not called).
// The picture's colours: with colour null they are turned into the display's before use sees them; otherwise
// *colour receives the turn (null for none) for the caller to apply to what use kept, so that a cell turns
// its few samples and not the whole decoded picture. Any thread that called BeginDecodeThread may call it.
int DecodeRaster(const KnownFile& file, const PictureProbe& probe, int32_t needed_longer, RasterUse& use,
                 ColourHandle* colour = nullptr);
int DecodeRaster(const char* path, const PictureProbe& probe, int32_t needed_longer, RasterUse& use,
                 ColourHandle* colour = nullptr);

// The cell's samples of a B, G, R, x picture, taken exactly as the grid samples the picture store (the
// same float walk over the same pixels), for a cell of cell_size pixels.
void SampleCell(const uint8_t* bgrx, int32_t width, int32_t height, int32_t cell_size, CellPixels* out);

// The pixels a cell of cell_size pixels samples along a picture's longer side: the walk of SampleCell takes
// cell_size / 2 samples, and float accumulation one more.
inline int32_t CellNeededLonger(int32_t cell_size) { return cell_size / 2 + 1; }

// What the decode of a cell of cell_size pixels of the file at the full path will cost in memory, from the probe
// of its head (DecodeBytes): the file, the reduced picture and the codec's work. -1 when the header claims more
// pixels than the picture store holds (the sequential load refuses such a file unopened); 0 when the claim is
// unknown (the caller then lets the decode run alone).
int64_t EstimateDecodeBytes(const KnownFile& file, const PictureProbe& probe, int32_t cell_size);
int64_t EstimateDecodeBytes(const char* path, const PictureProbe& probe, int32_t cell_size);

// Decodes and samples one cell, its samples in the display's colours; out->loaded says whether the picture
// could be read.
void DecodeCell(const KnownFile& file, const PictureProbe& probe, int32_t cell_size, CellPixels* out);
void DecodeCell(const char* path, const PictureProbe& probe, int32_t cell_size, CellPixels* out);
// The same, probing the file's head first.
void DecodeCell(const char* path, int32_t cell_size, CellPixels* out);
