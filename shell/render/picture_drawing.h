#pragma once
// The last decoded picture (App.Loader.pixels described by App.PictureInfo) drawn onto the ScreenBuffer by
// the small and the large preview, with the walk of pictures/picture_sampling.h.
#include "shell/pictures/picture_sampling.h"

// The picture store as the samplers read it; valid 0 while nothing usable has been decoded. Only reads: a
// screen that draws the store settles what a grid page still owes it first (SettleStorePicture).
SourcePicture CurrentPicture();
// Decodes into the store the picture a grid page still owes it, if any (TextureLoader::SettlePendingPicture);
// called by the screens that draw the store, before they read it.
void SettleStorePicture();

// Draws the picture with its lower-left corner at (x0, y0), one sample every step source pixels on both
// axes, each sample a block x block square of unchanged R, G, B. Only the samples whose block meets the
// frame are visited, and they are written straight into the ScreenBuffer rows; the result is the same,
// pixel for pixel, as plotting every sample's block through PutPixel.
void DrawPictureSamples(int x0, int y0, float step, int block);
