#pragma once
// A cell drawn from a preview the picture's file embeds (embedded_preview.h) instead of from the picture: a
// few kilobytes decoded in well under a millisecond against a tenth of a second for a 12-megapixel JPEG
// reduced in the IDCT. Used only where the preview is a true, smaller copy of the photo:
// - it holds at least as many samples along its longer side as the cell draws (CellNeededLonger);
// - it has the photo's proportions, once the black bars a camera adds are cut off (preview_area.h): a
//   thumbnail left by an editor that cropped or turned the photo, or made the other way up, is passed over;
// - it decodes whole, with no damage, and lies within the file where it says it does.
// It is then turned by the photo's orientation, as the photo is, sampled as the photo would be, and its samples
// turned into the display's colours by the photo's own profile.
#include <cstdint>

#include "shell/pictures/picture_kinds.h"
#include "shell/thumbnails/cell_decode.h"

// Fills out from the first of the file's previews that serves a cell of cell_size pixels (out->fromPreview 1)
// and returns 1; 0, with out empty, when none serves (the caller decodes the picture). Any thread that called
// BeginDecodeThread may call it.
int DecodePreviewCell(const KnownFile& file, const PictureProbe& probe, int32_t cell_size, CellPixels* out);
int DecodePreviewCell(const char* path, const PictureProbe& probe, int32_t cell_size, CellPixels* out);
