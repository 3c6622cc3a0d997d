#pragma once
// Shared pieces of the Windows benchmark program: a clock, the figures it prints, and the scenes.
//
// Output: one line per figure, "figure <name> <value> <unit>", which scripts/bench.sh collects into its
// table; other lines are commentary for a reader of the raw output.
#include <cstdint>
#include <vector>

// Seconds on the performance counter since an arbitrary start.
double NowSeconds();
// Processor time (user and kernel) the calling thread has used, in seconds.
double ThreadSeconds();
// Processor time (user and kernel) of every thread of the process, in seconds.
double ProcessSeconds();
void PrintFigure(const char* name, double value, const char* unit);

// Frames of the list, the grid shown from the ViewBuffer and the large preview, each against the
// presentation alone, alternating with it frame by frame for seconds_per_screen. Returns 0 when the
// screens could not be set up.
int MeasureFrameRates(double seconds_per_screen);

// One grid rebuild over the folder's pictures against the sum of their bare decode times, in elapsed
// time and in the thread's processor time, best of `rounds` on each side.
// Returns the number of pictures on the page (0 when the folder has none).
int MeasureGridRebuild(int rounds);

// PresentFrame and the message dispatch alone, held to frames_per_second (0: as fast as they go) for
// `seconds`. Returns 0 when there is no frame to present.
int RunPresentationAlone(double frames_per_second, double seconds);

// The steps of one decode timed apart over the given full paths: the platform loader's share (load,
// render) against the shell's (conversion, the copy into the store, the sampling into a cell).
void MeasureDecodeProfile(const std::vector<std::vector<char>>& paths);

// The grid page filled by the decode workers beside the sequential rebuild: a cold page, a page shown
// before, the page after one decoded ahead, and (given a large picture's path) the peak memory over a
// page of 18 copies of it. 0 when the folder could not be prepared.
int MeasureGridFill(int rounds, const char* large_picture);
// Asks for the grid page that starts at grid_start, as the paging keys do.
void AskForGrid(int grid_start);
// The rebuild the main loop does when the grid is asked for, run until the workers filled the page's last
// cell (the loop's FillGridPage, once a millisecond).
void BuildGridPage();

// JPEGs through libjpeg-turbo against the platform's picture loader (the path before it), alternating in one
// run: cold grid pages of the 18 JPEGs of 1600 x 1200 in photos_1600 and of the 18 of 4000 x 3000 in
// photos_4000, the large and the small preview of a 4000 x 3000 photo from the click; then the cold pages
// with 4, 6 and all logical processors but one as decode workers.
void MeasureJpegPaths(int rounds, const char* photos_1600, const char* photos_4000);

// Shared by the JPEG paths and the colour pages (jpeg_paths.cpp): the first JPEG of the listing, browsing a
// folder, a cold grid page from its entry (seconds), and the large preview of an entry from the right-click on
// its cell to the frame that presents it (seconds; negative when it did not open).
int FirstJpeg();
void Browse(const char* folder);
double ColdPage(int first);
double LargePreview(int entry);

// Photos tagged Display P3 (the 4000 x 3000 ones given, copied with the profile put in) with their profiles
// applied and ignored (the path before colour management), alternately in one run: a cold page and the large
// preview.
void MeasureColourPages(int rounds, const char* photos_4000);
