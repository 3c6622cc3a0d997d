#pragma once
// The three screens: folder list (with the small preview), thumbnail grid and large preview.

void DrawFolderList();
void ComposeListBackdrop();
void DrawSmallPreview(int bx, int by);

void DrawThumbnailGrid();
void PageForward();
void PageBack();
void DrawLargePreview();
