#pragma once
// Golden-image checks for whole frame buffers.
//
// A golden is a binary PPM (P6) under tests/golden/<name>.ppm, written TOP row first so that it looks right
// in any viewer; the frame buffers run bottom-up (row 0 is the bottom row on screen), and the helper flips
// the rows both ways. Only R, G and B are compared: PPM has no alpha, so a cleared pixel (0,0,0,0) and an
// opaque black one (0,0,0,255) look alike to a golden.
//
//   EXPECT_TRUE(ScreenMatchesGolden("status_bar_list"));
//
// On a mismatch the check fails with the number of differing pixels and writes two images for a look:
//   <dir>/<name>.actual.ppm  what was drawn
//   <dir>/<name>.diff.ppm    differing pixels in red over a dimmed copy of the golden
// where <dir> is $VARNHOLT_GOLDEN_OUT when set, otherwise /tmp/varnholt-golden.
//
// To rewrite goldens on purpose (after a deliberate change of the drawing), run the tests with the
// environment variable VARNHOLT_UPDATE_GOLDEN=1 (`make update-golden` sets it): each check then writes its
// buffer over tests/golden/<name>.ppm and passes. Review the new images before committing them.
#include <gtest/gtest.h>

#include <cstdint>

// Compares width x height RGBA pixels (rows bottom-up) with tests/golden/<name>.ppm.
::testing::AssertionResult MatchesGolden(const char* name, const uint8_t* rgba, int width, int height);

// The same for App.ScreenBuffer at App.LogicalWidth x App.LogicalHeight.
::testing::AssertionResult ScreenMatchesGolden(const char* name);
