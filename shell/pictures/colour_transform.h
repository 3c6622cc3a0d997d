#pragma once
// Turning a picture's colours into the display's through Little CMS: the transform a picture's profile asks
// for (picture_profile.h), kept per profile in one cache that every decode thread shares, and the walks that
// apply it in place. The display's colours are sRGB unless the platform reported the monitor's profile
// (SetDisplayProfile).
//
// A picture is left exactly as it is (no transform) when it carries no profile and the display is sRGB, and
// when its transform changes no colour by more than one level (an sRGB profile shown on sRGB): the numbers
// of such pictures are the same bytes as without colour management.
//
// Threads: any decode thread may ask for and apply transforms at once. The cache is one lock; a transform,
// once made, is only read (Little CMS's one-pixel cache is off), so several threads may apply it together,
// and a handle keeps it alive after the cache let it go.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "shell/pictures/picture_profile.h"

class ColourTransform;
using ColourHandle = std::shared_ptr<const ColourTransform>;

// What the cache may hold (the transforms Little CMS made and the profiles they were made from): taken from
// the cell cache's budget (thumbnails/thumbnail_work.h), so colour management adds no memory of its own.
constexpr int64_t ColourCacheBytes = 4ll << 20;

// The transform for colour into the display's colours; null when the picture is to be shown as it stands
// (untagged on an sRGB display, a refused or unusable profile, one that changes nothing, a profile of another
// colour space than the pixels). A CMYK picture without a profile it can use is turned by DefaultCmykProfile.
ColourHandle TransformForColour(const PictureProfile& colour);

// Applies transform in place to count pixels of B, G, R, x (the fourth byte kept) or of R, G, B.
void TurnBgrxColours(const ColourTransform& transform, uint8_t* bgrx, int64_t count);
void TurnRgbColours(const ColourTransform& transform, uint8_t* rgb, int64_t count);
// The same over a whole picture, split between helper threads when it is large (the large preview's picture);
// joined before it returns. then, when given, runs on each slice right after its turn, on the same thread
// (the store's conversion to R, G, B, A, so that the picture is walked once and by every helper).
using SliceStep = void (*)(const void* context, uint8_t* bgrx, int64_t count);
void TurnBgrxColoursSplit(const ColourTransform& transform, uint8_t* bgrx, int64_t count, SliceStep then = nullptr,
                          const void* context = nullptr);

// The profile a CMYK picture is taken to be in when it carries none (or one that is refused or of another
// colour space): offset printing on coated paper (Fogra's FOGRA39L measurements), the condition most CMYK files
// are separated for. The plain inversion of the inks would show every ink brighter than any press prints it.
const uint8_t* DefaultCmykProfile(size_t* length);

// The monitor's profile (the bytes of an ICC profile), or null for sRGB: a profile that is refused or not RGB
// also means sRGB. Drops every kept transform. Main thread, before the first decode or between decodes.
void SetDisplayProfile(const uint8_t* bytes, size_t length);

// The monitor's profile read from the file at path (MonitorProfilePath), or sRGB when path is null or names
// a file that cannot be read or holds no RGB profile the check accepts. Main thread, as SetDisplayProfile.
void UseDisplayProfileFile(const char* path);

// What the cache holds now, for the tests and the benchmarks.
int64_t ColourCacheHeldBytes();
int ColourCacheEntries();
// Benchmarks: 1 treats every picture as untagged (the path before colour management), so that both are
// timed in one run; 0 (the start) reads the profiles. The shell never changes it.
void IgnoreColourProfiles(int ignore);
