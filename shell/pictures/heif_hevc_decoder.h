#pragma once
// HEVC images of the HEIF family decoded by libde265, as a decoder of libheif's plugin face registered on each
// context the codec opens (heif_codec.cpp): a grid's tiles each on one thread with no worker threads, a lone
// image with as many of libde265's workers as the codec asks.
//
// Why our own: the library's built-in decoder starts libde265 with exactly one worker thread, so every tile
// hands its coding blocks to another thread and back, and the tiles are decoded one after another. A tile
// decoded on its own thread keeps only the progress locks that libde265 takes whatever the thread count, and
// the tiles' threads run side by side instead. (Those locks are slim reader/writer locks in the Windows build,
// scripts/patches/libde265-windows-locks.patch: as kernel mutexes, each was a server round trip under Wine,
// and the tiles' threads queued for the one server.)
//
// Tiles decoded ahead: a grid's tiles are decoded side by side before the library asks for them
// (DecodeTilesAhead), and while a PreparedTilesScope stands on a thread, the decoder hands the library the
// prepared image of a tile whose coded bytes are exactly those it is given instead of decoding them again. Each
// tile's colours are turned ahead too, on its own thread, by the library itself decoding the tile as a file of
// its own (heif_tile_file.h), into the RGB planes it pastes a grid's tiles in; the library then pastes the
// tiles and applies the transformations as for any grid.
#include <libheif/heif.h>

#include <cstddef>
#include <cstdint>
#include <vector>

// The coded stream of one HEVC image as the library gives it to its decoder: each parameter set of the item's
// hvcC and then the item's data, every NAL unit behind a 4-byte big-endian length.
struct HevcStream {
  std::vector<uint8_t> bytes;
  // Where the item's own data begins in bytes, after the parameter sets.
  size_t dataAt = 0;
  // The item's properties as the file holds them (whole boxes, in its association order) and whether each is
  // essential: with the data, what it takes to make the item a file of its own (heif_tile_file.h).
  std::vector<uint8_t> properties;
  std::vector<uint8_t> essential;
};

// The stream decoded into *out (YCbCr or monochrome planes at the stream's depth, the stream's colour
// description attached), as the library's own decoder would give it, on the calling thread and `workers` more of
// libde265's own (0: the calling thread alone). Any thread; nothing shared.
heif_error DecodeHevcStream(const uint8_t* bytes, size_t size, heif_image** out, int workers = 0);

// Registers the decoder on context, above the library's built-in one. Any thread, for its own context.
bool UseOwnHevcDecoder(heif_context* context);

// Tiles decoded ahead, each to be handed over once.
struct PreparedTile {
  const HevcStream* stream = nullptr;  // kept by the caller while the tile is prepared
  heif_image* image = nullptr;         // null where it failed: the decoder then decodes the stream itself
};

// streams decoded side by side into tiles (the same count, in order), on at most `threads` threads of which the
// calling one is the first; each thread decodes its own share and writes only its own tiles' places. A tile is
// in the grid's RGB planes where its stream brings its properties, else in the stream's own YCbCr.
void DecodeTilesAhead(const std::vector<HevcStream>& streams, int threads, std::vector<PreparedTile>* tiles);

// Frees the images of tiles that were not handed over.
void ReleasePreparedTiles(std::vector<PreparedTile>* tiles);

// The colour description of a lone image's item (its colr nclx property, when it has one), which the decoder
// needs to have the library turn the image's colours in bands on several threads as it would on one.
struct LoneImageColours {
  bool hasNclx = false;
  uint16_t primaries = 0, transfer = 0, matrix = 0;
  bool fullRange = false;
};

// handle's own nclx property as the library reads it (none is fine); false for one it cannot hand back whole.
bool LoneImageColoursOf(heif_image_handle* handle, LoneImageColours* colours);

// While it stands, the decoder serves tiles' images on this thread (the codec's, on which the library decodes
// with its tile threads off). An image that is no prepared tile is decoded with lone_workers of libde265's
// worker threads; with colours given, it is the scope's only image other than tiles (no alpha or other
// auxiliary image is decoded under it), and its colours, of 8-bit samples, are turned into the library's RGB
// planes by the library itself in bands of rows, each on its own thread (as a tile's are, heif_tile_file.h). Counts how many
// tiles it handed over, for the tests.
class PreparedTilesScope {
 public:
  explicit PreparedTilesScope(std::vector<PreparedTile>* tiles, int lone_workers = 0,
                              const LoneImageColours* colours = nullptr);
  int loneWorkers() const { return loneWorkers_; }
  const LoneImageColours* loneColours() const { return loneColours_; }
  int bandsTurned() const { return bandsTurned_; }
  void countBands(int bands) { bandsTurned_ += bands; }
  ~PreparedTilesScope();
  PreparedTilesScope(const PreparedTilesScope&) = delete;
  PreparedTilesScope& operator=(const PreparedTilesScope&) = delete;
  int handedOver() const { return handedOver_; }

 private:
  friend heif_image* TakePreparedTile(const uint8_t* bytes, size_t size);
  std::vector<PreparedTile>* tiles_;
  PreparedTilesScope* previous_;
  int handedOver_ = 0;
  int loneWorkers_ = 0;
  const LoneImageColours* loneColours_ = nullptr;
  int bandsTurned_ = 0;
};

// The prepared image whose stream is exactly bytes, taken from the scope standing on this thread; null for none.
heif_image* TakePreparedTile(const uint8_t* bytes, size_t size);
