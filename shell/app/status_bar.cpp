#include "shell/app/status_bar.h"

#include <cstdint>

#include "shell/app/app_state.h"
#include "shell/app/clock.h"
#include "shell/app/frame_pacing.h"
#include "shell/app/commands.h"
#include "shell/display/input.h"
#include "shell/render/framebuffer.h"
#include "shell/render/text.h"

namespace {
constexpr int Yellow[3] = {255, 255, 0};

// The two fixed lines near the bottom of every screen.
const char CreditProduct[] = "Varnholt picture and media browser";
const char CreditAuthors[] = "Written by the Varnholt authors";

enum class LabelShown {
  Browsing,  // PreviewOpen is 0: the list and the grid
  List,      // ListView is 1
  Grid,      // ListView and PreviewOpen are both 0
};

struct StatusLabel {
  const char* text;
  int dx;
  int32_t id;
  LabelShown shown;
};

// In drawing order. Each label's hit strip is its text width wide (the glyphs and their empty columns), so
// on one screen no two of them meet: BRACKETR ends at 393, before CENTERCENTER (402) on the list and 60x60
// (410) on the grid. Were two ever to overlap, the later one writes last and owns the shared HitMap cells.
const StatusLabel Labels[] = {
    {"ESC", 228, ButtonEscape, LabelShown::Browsing},
    {"LF", 251, ButtonListColumns, LabelShown::Browsing},
    {"THUMBNAILS", 268, ButtonThumbnails, LabelShown::Browsing},
    {"BRACKETL", 320, ButtonBracketLeft, LabelShown::Browsing},
    {"BRACKETR", 360, ButtonBracketRight, LabelShown::Browsing},
    {"CENTERCENTER", 402, ButtonCenterCenter, LabelShown::List},
    {"60x60", 410, ButtonThumbSize60 + 0, LabelShown::Grid},
    {"100x100", 440, ButtonThumbSize60 + 1, LabelShown::Grid},
    {"140x140", 475, ButtonThumbSize60 + 2, LabelShown::Grid},
    {"160x160", 510, ButtonThumbSize60 + 3, LabelShown::Grid},
    {"200x200", 545, ButtonThumbSize60 + 4, LabelShown::Grid},
    {"300x300", 580, ButtonThumbSize60 + 5, LabelShown::Grid},
    {"400x400", 615, ButtonThumbSize60 + 6, LabelShown::Grid},
    {"F5", 657, ButtonF5, LabelShown::Grid},
    {"F6", 672, ButtonF6, LabelShown::Grid},
    {"F7", 687, ButtonF7, LabelShown::Grid},
    {"F8", 703, ButtonF8, LabelShown::Grid},
    {"F5", 464, ButtonF5, LabelShown::List},
    {"F6", 479, ButtonF6, LabelShown::List},
    {"F7", 494, ButtonF7, LabelShown::List},
    {"F8", 509, ButtonF8, LabelShown::List},
};

bool LabelIsShown(LabelShown shown) {
  switch (shown) {
    case LabelShown::Browsing:
      return App.PreviewOpen == 0;
    case LabelShown::List:
      return App.ListView == 1;
    case LabelShown::Grid:
      return App.ListView == 0 && App.PreviewOpen == 0;
  }
  return false;
}

// Logical rows by which the window reaches below the bottom of the desktop, so that the credit lines and the
// clock can be raised into view. A scale below 1 (no window yet) counts as 1 rather than dividing by zero.
int CreditLift() {
  int64_t scale = App.WindowScale >= 1 ? App.WindowScale : 1;
  int64_t bottom = static_cast<int64_t>(App.LogicalHeight) * scale + App.WindowY;
  if (App.ScreenHeight >= bottom) return 0;
  return static_cast<int>((bottom - App.ScreenHeight) / scale);
}

// The name of the previewed entry, or an empty text when the table has no storage or the index is no entry.
// An index above the count still names what a longer, earlier listing held there.
const char* PreviewName() { return EntryName(App.FolderTable, App.PreviewIndex); }

void DrawYellowText(int x, int y) { PrintText(x, y, Yellow[0], Yellow[1], Yellow[2]); }
}  // namespace

void DrawCursorCross() {
  int x = CursorPixelX(App.MainWindow);
  int y = CursorPixelY(App.MainWindow);
  DrawLine(x, y, x + 5, y, 255, 255, 255);
  DrawLine(x, y, x, y + 5, 255, 255, 255);
  DrawLine(x, y, x - 5, y, 255, 255, 255);
  DrawLine(x, y, x, y - 5, 255, 255, 255);
}

void DrawStatusBar() {
  const int top_row = App.PanY + App.LogicalHeight - 11;

  // 1. The banner, following the panel offset.
  FormatText("%s", "Varnholt");
  DrawYellowText(App.PanX + 12, top_row);

  // 2. The labels whose condition holds, in table order.
  for (const StatusLabel& label : Labels) {
    if (LabelIsShown(label.shown)) DrawButtonLabel(label.text, label.dx, label.id);
  }

  // 3. The folder, or in the large preview the picture's name and size at a fixed x. The precision bounds
  //    the read to the array even if a string ever lost its terminator; FormatText cuts at 255 characters.
  //    A listing that stopped short of the folder's end says so first, where a long path cannot push it
  //    out of the line.
  if (App.PreviewOpen == 0) {
    if (App.FolderTable.cut)
      FormatText("(first %d entries) %.*s", App.FolderTable.count, FolderPathBytes - 1, App.BrowsedFolder);
    else
      FormatText("%.*s", FolderPathBytes - 1, App.BrowsedFolder);
    DrawYellowText(App.PanX + 12, App.PanY + App.LogicalHeight - 21);
  } else {
    FormatText("%.*s", FolderNameBytes - 1, PreviewName());
    DrawStatusLine(App.LogicalHeight - 22);
    // The size the picture is known by: a camera RAW drawn from its preview shows its sensor's.
    const ::PictureInfo& shown = App.PictureInfo;
    const bool own_size = shown.shownWidth > 0 && shown.shownHeight > 0;
    FormatText("%dx%d", own_size ? shown.shownWidth : shown.width, own_size ? shown.shownHeight : shown.height);
    DrawStatusLine(App.LogicalHeight - 30);
  }

  // 4. The credit lines, raised by as much as the window hangs below the desktop.
  const int lift = CreditLift();
  FormatText("%s", CreditProduct);
  DrawStatusLine(28 + lift);
  FormatText("%s", CreditAuthors);
  DrawStatusLine(16 + lift);

  // 5-6. The clock or the date on the second credit line's row, at the right.
  if (App.ClockMode == 1 || App.ClockMode == 2) {
    char shown[ClockTextBytes];
    FrameClockText(App.ClockMode, shown, sizeof shown);
    FormatText("%s", shown);
    DrawYellowText(App.LogicalWidth - 50, 16 + lift);
  }
}
