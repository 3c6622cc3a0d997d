#pragma once
// The three screens: folder list (with the small preview), thumbnail grid and large preview.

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
// The grid leaves in the picture store what a sequential rebuild would have left there (the page's last
// picture that could be read), decoded only when something reads the store before another load:
// CurrentPicture settles it first, and a successful load into the store drops it.
void SettleGridPicture();
void DropGridPictureSettle();
// The layout changes or the folder is left: what the page on the screen still waits for is dropped (a
// rebuild asks for it again).
void LeaveGridPage();
void PageForward();
void PageBack();
// The first entry of the page ] and [ would show from GridStart now.
int PageForwardStart();
int PageBackStart();
// A command that will draw a grid page asks for its cells at once, before its pause: the page from first
// (GridStart) at the current cell size and layout, from the listing the rebuild will use (the folder is
// read again first only when a name in it may have changed). Only decodes are started; nothing is drawn.
void AskForGridPage(int first);
void AskForGridPage();
void DrawLargePreview();

// Tests and benchmarks: blocks until no cell decode waits or runs.
void WaitForGridWork();
// Tests and benchmarks: joins the decode workers, empties the cell cache and forgets the page.
void ResetGridWork();
