#pragma once
// One tile of a HEIC grid as a file of its own, made in memory: a single image item holding the tile's data,
// with every property the tile has in the grid's file (copied whole, with their essential flags). libheif then
// decodes that file as it decodes the tile inside the grid, turns its colours with the same description and
// code, and can do so on any thread, each with a context of its own (heif_hevc_decoder.cpp).
#include <cstdint>
#include <vector>

#include "shell/pictures/heif_hevc_decoder.h"

// False when the tile brings no properties (the grid reader kept none) or more than one item's list holds.
bool TileAsFile(const HevcStream& tile, std::vector<uint8_t>* file);
