#pragma once
// How wide a text is as the shell draws it, read from what the drawing leaves behind rather than
// computed beside it: the strip of hit cells PrintTextHit writes for every letter's glyph and the empty
// column after it.

// Draws text with PrintTextHit at the left edge of the current frame buffers, on a cleared frame, and
// returns the strip's width on its top row; the frame is cleared again afterwards. The buffers must be
// wider than the text.
int DrawnTextWidth(const char* text);
