#pragma once
// The three screens: folder list (with the small preview), thumbnail grid and large preview.

void DrawFolderList();
void ComposeListBackdrop();
void DrawSmallPreview(int bx, int by);

void DrawThumbnailGrid();
// 1 while cells of the page on the screen are still being filled in (the loop then keeps drawing frames).
int GridPageFilling();
void PageForward();
void PageBack();
void DrawLargePreview();
