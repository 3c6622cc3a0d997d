#pragma once
// The overlay over every screen: the cursor cross and the status bar with its clickable labels.

void DrawCursorCross();
void DrawStatusBar();
