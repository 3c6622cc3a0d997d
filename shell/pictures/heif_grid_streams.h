#pragma once
// The coded streams of the tiles of a HEIC file's primary grid, read from the file's own boxes (iinf, iref dimg,
// iloc, idat, ipco hvcC, ipma) in the form libheif gives them to its HEVC decoder, so that they can be decoded
// side by side before it asks (heif_hevc_decoder.h). Read from the whole file in memory with every length and
// offset checked against its box and the file.
#include <cstdint>
#include <vector>

#include "shell/pictures/heif_hevc_decoder.h"

enum GridStreamsOutcome {
  GridStreamsRead,     // every tile's stream, in the grid's order
  GridStreamsNone,     // not a grid of HEVC tiles, or one laid out in a way this reader leaves to the library
  GridStreamsHostile,  // a grid whose tiles cannot be: references to no item, data outside the file, too many
};

// At most this many bytes of streams altogether: the file's size in tile data, shared data counted once per
// reference, and room for every tile's parameter sets.
//
// With canvas, the size the grid's own description (its ImageGrid data) gives the picture pasted from its tiles,
// known whatever its tiles are coded in: the library makes a picture of that size before it looks at a tile,
// so a canvas unlike the size the file's properties record must be refused first.
struct GridCanvas {
  bool known = false;
  uint32_t width = 0, height = 0;
};
GridStreamsOutcome ReadGridStreams(const uint8_t* data, int64_t size, std::vector<HevcStream>* streams,
                                   GridCanvas* canvas = nullptr);
