// Bringing a fresh block's pages into memory before a decode writes them.
#pragma once

#include <cstdint>

// Touches every page of [from, from + bytes) from several short-lived threads (joined before it returns) when
// the range is large enough to be worth them; a smaller one is left to the decoder, which faults its pages in
// as it first writes them. Each page is touched by an atomic add of 0, so it keeps whatever it holds.
//
// Why: a fault on a fresh page can cost more than the decode that writes it (under Wine on a virtual machine,
// the 48 MB of a 4000 x 3000 photo took 0.3-0.5 s to fault in one page after another, about three times
// less from six threads at once), and the first photo opened large is the one that meets fresh pages.
void TouchPages(uint8_t* from, int64_t bytes);
