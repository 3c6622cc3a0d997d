#pragma once
// The three layout presets ApplyLayout chooses from, and the decisions that follow from the frame's width.
#include <cstdint>

enum class FrameSizeRule { Fixed, HalfDesktop, FullDesktop };

struct LayoutPresetRow {
  int32_t preset;  // the LayoutPreset value
  FrameSizeRule size;
  int32_t scale;  // WindowScale
  int32_t thumb;  // ThumbWidth = ThumbHeight
  float step;     // the large preview's previewStep
};

// The fixed preset's frame.
constexpr int32_t FixedFrameWidth = 1280;
constexpr int32_t FixedFrameHeight = 960;

// The preset the shell starts in: half the desktop at scale 2.
constexpr int32_t StartLayoutPreset = 1;

// The row of preset (0, 1 or 2); any other value reads the start-up preset's.
const LayoutPresetRow& LayoutPresetOf(int preset);
// The logical frame size of a preset on a desktop of desktop_width x desktop_height.
void PresetFrameSize(const LayoutPresetRow& row, int desktop_width, int desktop_height, int* width, int* height);
// Half the desktop size on one axis: halved, less 1 when odd.
int HalfScreenSize(int desktopSize);

// 1 when the frame is as wide as the fixed preset's: the window may then be moved with M, the large preview
// draws one pixel a sample about the frame's middle, the list stops above the part of the window below the
// desktop, and the player opens within the desktop. Read from the width, not the preset: half of a
// 2560-pixel desktop, or a whole 1280-pixel one, behaves the same.
int FixedWidthFrame();
