#pragma once
// The three screens: folder list (with the small preview), thumbnail grid and large preview, and the one
// way of changing which of them shows.

// ---- Which screen shows (screen_change.cpp) ----

// The screens, told apart by App.ListView and App.PreviewOpen (the grid while both are 0).
enum class Screen { List, Grid, LargePreview };
Screen ShownScreen();

// The ways into a screen. Each differs from the others in something the user sees; the commands that
// take each are named beside it.
enum class ScreenEntry {
  // The list, its panel back where it was left and the selection's picture loaded again into the small
  // preview: T and the THUMBNAILS label from the grid, a layout preset on the list, start-up.
  List,
  // The list, its panel back where it was left, the small preview composed from what the picture store
  // holds now (not loaded again): a right-click on empty space, from the grid or on the list itself.
  ListKeepingPicture,
  // The list of a folder just entered or left: the old page's waiting cells dropped at once; the panel
  // and the backdrop stay as they are (the folder change sets the selection and asks for its rescan).
  ListOfNewFolder,
  // The grid from the list: the list's panel saved for the way back and cleared, the page asked for
  // before the command's pause: T, the THUMBNAILS label, the paging labels on the list.
  GridFromList,
  // The page at GridStart drawn anew and asked for, from any screen, the panel left alone: the ] and [
  // keys (which clear the panel themselves), the S key, a cell size, a layout preset on the grid,
  // closing the large preview.
  GridPage,
  // The large preview of entry PreviewIndex, the panel cleared: a thumbnail whose picture loaded.
  LargePreview,
};

// Whether the folder is read again first (the THUMBNAILS label, a click on empty space, closing the
// large preview, a folder change); the other commands show the listing as it is.
enum class FolderReread { No, Yes };

// The page GridFromList asks for when not the one at GridStart (the paging labels ask for the page
// they will turn to).
constexpr int PageAtGridStart = -1;

// Every change of which screen shows comes here: sets ListView, PreviewOpen and GridRedraw together
// and does what the way in needs (the folder read again, the panel saved, restored or cleared, the
// small preview's picture, the list's backdrop, the grid's waiting cells dropped, its page asked for).
void EnterScreen(ScreenEntry entry, FolderReread reread = FolderReread::No, int page_first = PageAtGridStart);

// ] and [: GridStart a page on or back (within the listing), the grid entered at that page, a 150 ms pause.
// Turned by the key's auto-repeat (App.KeyRepeated of ] or [), the page flies by: previews its files embed may
// stand in for its cells until that key is let go (App.GridFlyingKey). A single press or a label turns to a
// page that stays.
void PageForward();
void PageBack();

// Draws the list into the ScreenBuffer and the ViewBuffer (always), and notes what it was drawn from.
void DrawFolderList();
// 1 when the list would now draw something other than the last DrawFolderList left in the buffers:
// anything it shows changed, or something else drew into the ScreenBuffer or the HitMap since
// (ClearFrame). Otherwise the ViewBuffer still holds the list, and the HitMap its rows.
int FolderListChanged();
void ComposeListBackdrop();
void DrawSmallPreview(int bx, int by);

void DrawThumbnailGrid();
// Once a frame: draws the cells the decode workers finished since the last frame while the grid is on the
// screen, drops the page's remaining work when the grid has left it, and after a complete page decodes
// the next and the previous page ahead (cancelled by any command). While the list is on the screen it
// decodes ahead the page T would show, once for each selection and folder, drawing nothing.
void FillGridPage();
// 1 while cells of the page on the screen are still being filled in (the loop then keeps drawing frames).
int GridPageFilling();
// The layout changes or the folder is left: what the page on the screen still waits for is dropped (a
// rebuild asks for it again).
void LeaveGridPage();
// The first entry of the page ] and [ would show from GridStart now.
int PageForwardStart();
int PageBackStart();
// A command that will draw a grid page asks for its cells at once, before its pause: the page from first
// (GridStart) at the current cell size and layout, from the listing the rebuild will use (the folder is
// read again first only when a name in it may have changed). Only decodes are started; nothing is drawn. The
// page's plan (page_plan.h) is kept for the rebuild, which draws from it while the listing and layout hold.
void AskForGridPage(int first);
void AskForGridPage();
void DrawLargePreview();

// Tests and benchmarks: blocks until no cell decode waits or runs.
void WaitForGridWork();
// Tests and benchmarks: joins the decode workers, empties the cell cache and forgets the page.
void ResetGridWork();
