#pragma once
// The scenes the native benchmarks time: the shell's state set up as the real program would have it at
// the half-screen layout of a 1920 x 1080 desktop (960 x 540 logical pixels, WindowScale 2), on the fake
// platform. Each scene starts from a fresh AppState.
#include <cstddef>
#include <cstdint>

constexpr int BenchWidth = 960;
constexpr int BenchHeight = 540;
constexpr int BenchScale = 2;
constexpr int BenchGridPictures = 18;   // one page of 140-pixel cells at 960 x 540: 6 x 3
constexpr int BenchGridPictureWidth = 1600;
constexpr int BenchGridPictureHeight = 1200;
constexpr int BenchPreviewWidth = 4000;
constexpr int BenchPreviewHeight = 3000;

// Bytes of one whole frame buffer at the benchmark size.
constexpr size_t BenchFrameBytes = static_cast<size_t>(BenchWidth) * BenchHeight * 4;

// Frees everything a scene allocated and resets the shell and the fakes.
void TearDownScene();

// The list screen with a listing of `entries` entries (folders and files with names of mixed lengths), the
// overlay on and a small preview in the backdrop, panel offset 0: exactly what one main-loop frame redraws.
void SetUpListScene(int entries);

// A folder of `entries` files named as a camera names them (IMG_000001.JPG ...) in the fake file system,
// made the current directory, for timing ScanFolder.
void SetUpScanScene(int entries);

// The grid screen at cell size 140 over a folder of 18 pictures of 1600 x 1200, held by the fake file
// system as 24-bit BMP files so that the fake decoder hands them out without any real decoding work.
// GridRedraw is left at 0; the benchmark asks for each rebuild.
void SetUpGridScene();
// Windows-style path of grid picture i (0 .. 17) in the fake file system.
const char* GridPicturePath(int index);

// The large preview open on a 4000 x 3000 picture, the cursor in the middle of the window.
void SetUpPreviewScene(float step, int follow);

// Puts the cursor a pixel or two beside the middle of the window, a different place for neighbouring frame
// numbers: the pointer moving, as it moves over the running shell.
void MoveBenchCursor(int frame);
