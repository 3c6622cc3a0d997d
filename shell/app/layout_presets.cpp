#include "shell/app/layout_presets.h"

#include "shell/app/app_state.h"

namespace {

constexpr LayoutPresetRow Presets[] = {
    {0, FrameSizeRule::Fixed, 1, 200, 1.0f},
    {1, FrameSizeRule::HalfDesktop, 2, 140, 4.0f},
    {2, FrameSizeRule::FullDesktop, 1, 200, 2.0f},
};

constexpr bool HasRow(int preset) {
  for (const LayoutPresetRow& row : Presets)
    if (row.preset == preset) return true;
  return false;
}
static_assert(HasRow(StartLayoutPreset), "the start-up preset is one of the table's");

}  // namespace

const LayoutPresetRow& LayoutPresetOf(int preset) {
  for (const LayoutPresetRow& row : Presets)
    if (row.preset == preset) return row;
  return LayoutPresetOf(StartLayoutPreset);
}

// 1080 gives 540, but 1081 gives 540 - 1 = 539, since the division already drops the half.
int HalfScreenSize(int desktopSize) { return desktopSize / 2 - desktopSize % 2; }

void PresetFrameSize(const LayoutPresetRow& row, int desktop_width, int desktop_height, int* width, int* height) {
  switch (row.size) {
    case FrameSizeRule::Fixed:
      *width = FixedFrameWidth, *height = FixedFrameHeight;
      break;
    case FrameSizeRule::HalfDesktop:
      *width = HalfScreenSize(desktop_width), *height = HalfScreenSize(desktop_height);
      break;
    case FrameSizeRule::FullDesktop:
      *width = desktop_width, *height = desktop_height;
      break;
  }
}

int FixedWidthFrame() { return App.LogicalWidth == FixedFrameWidth ? 1 : 0; }
