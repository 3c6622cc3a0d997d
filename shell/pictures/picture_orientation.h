#pragma once
// Turning decoded pixels upright as their file's orientation tag asks (exif_orientation.h): while they are
// copied from the decoder's buffer to where they are kept (CopyOriented), or in a buffer of their own
// (OrientPixels). Pixels are 4 bytes each, rows bottom row first, with no gap between rows: the layout of
// the platform's decode buffers and of the picture store.
#include <cstdint>

// The size of a width x height picture once turned: a quarter turn (orientations 5-8) swaps the sides. Any
// other value, also one outside 1-8, keeps them.
void UprightSize(int32_t orientation, int32_t width, int32_t height, int32_t* upright_width, int32_t* upright_height);

// Copies the width x height pixels of source into target turned upright: one pass, no scratch, the same
// cost as a plain copy for the mirrors and the half turn and a few times that for a quarter turn (its writes
// stride across rows). source and target must not overlap. Returns the orientation applied, as OrientPixels
// does; with OrientationAsStored the copy is plain.
int32_t CopyOriented(const uint8_t* source, int32_t width, int32_t height, int32_t orientation, uint8_t* target);

// Turns and mirrors the pixels in place, with no second copy of the picture: mirrors and the half turn swap
// pixels, a quarter turn transposes the buffer by following the cycles of the transposition, marking finished
// pixels in a scratch of one bit per pixel (12.5 MB for the largest picture the store holds), then mirrors.
// Returns the orientation the pixels now have been turned by: orientation itself, or OrientationAsStored (1)
// when it is outside 1-8 or the scratch could not be had, and the pixels are untouched. Read the new size
// from UprightSize with the result.
int32_t OrientPixels(uint8_t* pixels, int32_t width, int32_t height, int32_t orientation);
