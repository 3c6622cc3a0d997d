// Text drawing with any 256 bytes in the TextBuffer (terminated or not), at any pen position, with any
// limit and identifier, through each of the four text operations, into a small frame buffer of any size.
//
// The buffers are heap blocks of exactly the frame's size, so AddressSanitizer reports any write outside
// them. On top of that the drawing must stay where the font puts it:
// - ink only on rows y - 7 .. y + 1 and identifiers only on rows y - 9 .. y - 1;
// - nothing left of the pen, and with a clip nothing from column limit + 7 on (a character that starts left
//   of the limit is drawn whole, and the widest glyph with its empty column is 8 columns);
// - the plain variants write no identifier, and the ink is never anything but the colour asked for;
// - the text is read as UTF-8 letters: unclipped, the ink and the clickable strip lie within the text's
//   width (TextWidth below, which walks the letters on its own), and the strip covers every column of it;
// - the TextBuffer's cut at 255 bytes keeps a prefix that ends on a letter's boundary: what it leaves out
//   begins with a letter that did not fit whole, or with a lead byte among the last three.
//
// The text is either the input's bytes as they come or, to reach every glyph of the font and the letters
// it does not draw, a run of code points written as UTF-8 (with an occasional stray byte between them).
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "common/utf8.h"
#include "shell/app/app_state.h"
#include "shell/render/glyph_table.h"
#include "shell/render/text.h"

namespace {

void Require(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "property violated: %s\n", what);
  std::abort();
}

// The width of a terminated text as drawn, from the font alone: each letter advances by its glyph's width
// plus one, and a byte outside well-formed UTF-8 is a stray byte's glyph of its own.
int64_t TextWidth(const char* text) {
  const Font& font = ShellFont();
  const char* const end = text + std::strlen(text);
  int64_t width = 0;
  for (const char* c = text; c < end;) {
    uint32_t code_point;
    const int bytes = DecodeUtf8(c, end, &code_point);
    width += (bytes > 0 ? font.ForLetter(code_point) : font.ForStrayByte()).width + 1;
    c += bytes > 0 ? bytes : 1;
  }
  return width;
}

constexpr int MaxSide = 96;   // small frames keep each run fast; the edges are what matter
constexpr int WidestAdvance = 8;

void AppendUtf8(std::vector<uint8_t>* out, uint32_t letter) {
  if (letter < 0x80) {
    out->push_back(static_cast<uint8_t>(letter));
  } else if (letter < 0x800) {
    out->push_back(static_cast<uint8_t>(0xC0 | (letter >> 6)));
    out->push_back(static_cast<uint8_t>(0x80 | (letter & 0x3F)));
  } else if (letter < 0x10000) {
    out->push_back(static_cast<uint8_t>(0xE0 | (letter >> 12)));
    out->push_back(static_cast<uint8_t>(0x80 | ((letter >> 6) & 0x3F)));
    out->push_back(static_cast<uint8_t>(0x80 | (letter & 0x3F)));
  } else {
    out->push_back(static_cast<uint8_t>(0xF0 | (letter >> 18)));
    out->push_back(static_cast<uint8_t>(0x80 | ((letter >> 12) & 0x3F)));
    out->push_back(static_cast<uint8_t>(0x80 | ((letter >> 6) & 0x3F)));
    out->push_back(static_cast<uint8_t>(0x80 | (letter & 0x3F)));
  }
}

// Code points mostly where the font draws (Latin, Greek, Cyrillic, punctuation), some anywhere.
std::vector<uint8_t> LettersAsUtf8(FuzzedDataProvider& input) {
  std::vector<uint8_t> text;
  while (text.size() < TextBufferBytes + 8 && input.remaining_bytes() > 0) {
    const int kind = input.ConsumeIntegralInRange<int>(0, 7);
    if (kind == 0) {
      text.push_back(input.ConsumeIntegral<uint8_t>());  // a byte as it comes, stray or not
    } else if (kind <= 4) {
      AppendUtf8(&text, input.ConsumeIntegralInRange<uint32_t>(0x20, 0x4FF));
    } else if (kind == 5) {
      AppendUtf8(&text, input.ConsumeIntegralInRange<uint32_t>(0x2000, 0x20FF));
    } else {
      uint32_t letter = input.ConsumeIntegralInRange<uint32_t>(1, 0x10FFFF);
      if (letter >= 0xD800 && letter <= 0xDFFF) letter = 0xFFFD;
      AppendUtf8(&text, letter);
    }
  }
  return text;
}

// The cut of a text of `length` bytes (no NUL among them) at 255 bytes, as FormatText makes it.
void CheckCut(const std::vector<uint8_t>& text) {
  std::string whole(text.begin(), text.end());
  whole = whole.substr(0, whole.find('\0'));
  FormatText("%s", whole.c_str());
  const size_t kept = strnlen(App.TextBuffer, TextBufferBytes);
  Require(kept <= TextBufferBytes - 1, "the cut text fits the buffer");
  Require(whole.compare(0, kept, App.TextBuffer, kept) == 0, "the cut text is a prefix");
  if (whole.size() <= TextBufferBytes - 1) {
    Require(kept == whole.size(), "a text that fits is kept whole");
    return;
  }
  // Walk the letters up to the cut: it must fall on a boundary.
  const char* begin = whole.data();
  const char* end = begin + whole.size();
  size_t at = 0;
  while (at < kept) {
    uint32_t letter;
    const int bytes = DecodeUtf8(begin + at, end, &letter);
    at += bytes > 0 ? static_cast<size_t>(bytes) : 1;
  }
  Require(at == kept, "the cut falls between letters");
  if (kept == TextBufferBytes - 1) return;
  uint32_t letter;
  const int next = DecodeUtf8(begin + kept, end, &letter);
  const unsigned char lead = static_cast<unsigned char>(begin[kept]);
  const bool cut_letter = next > 0 && kept + static_cast<size_t>(next) > TextBufferBytes - 1;
  const bool lead_at_end = next == 0 && lead >= 0xC2 && lead <= 0xF4 && TextBufferBytes - 1 - kept <= 3;
  Require(cut_letter || lead_at_end, "only a letter that did not fit is left out");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider input(data, size);
  const int width = input.ConsumeIntegralInRange<int>(1, MaxSide);
  const int height = input.ConsumeIntegralInRange<int>(1, MaxSide);
  const int variant = input.ConsumeIntegralInRange<int>(0, 3);
  // Pen and limit anywhere in the int range, but mostly near the frame, where the clipping happens.
  const bool near_frame = input.ConsumeBool();
  const int x = near_frame ? input.ConsumeIntegralInRange<int>(-2 * MaxSide, 2 * MaxSide) : input.ConsumeIntegral<int>();
  const int y = near_frame ? input.ConsumeIntegralInRange<int>(-2 * MaxSide, 2 * MaxSide) : input.ConsumeIntegral<int>();
  const int limit = near_frame ? input.ConsumeIntegralInRange<int>(-2 * MaxSide, 2 * MaxSide) : input.ConsumeIntegral<int>();
  int32_t id = input.ConsumeIntegral<int32_t>();
  if (id == 0) id = 1;  // 0 is "nothing", indistinguishable from an untouched cell
  const uint8_t red = input.ConsumeIntegral<uint8_t>();
  const bool as_letters = input.ConsumeBool();
  // The text: every remaining byte, up to all 256 bytes of the buffer with no terminator at all (and, as
  // letters, a little longer, for the cut).
  const std::vector<uint8_t> source = as_letters ? LettersAsUtf8(input) : input.ConsumeBytes<uint8_t>(TextBufferBytes + 8);
  const std::vector<uint8_t> text(source.begin(), source.begin() + std::min<size_t>(source.size(), TextBufferBytes));

  // 1. A frame of exactly width x height cells, cleared.
  App.LogicalWidth = width;
  App.LogicalHeight = height;
  const size_t cells = static_cast<size_t>(width) * static_cast<size_t>(height);
  App.ScreenBuffer = static_cast<uint8_t*>(std::calloc(cells, 4));
  App.HitMap = static_cast<int32_t*>(std::calloc(cells, sizeof(int32_t)));
  std::memset(App.TextBuffer, 0, sizeof App.TextBuffer);
  if (!text.empty()) std::memcpy(App.TextBuffer, text.data(), text.size());

  // 2. Draw. Green 7 and blue 9 tell the ink from anything else that could land in the buffer.
  switch (variant) {
    case 0: PrintText(x, y, red, 7, 9); break;
    case 1: PrintTextClipped(x, y, red, 7, 9, limit); break;
    case 2: PrintTextHit(x, y, red, 7, 9, id); break;
    default: PrintTextClippedHit(x, y, red, 7, 9, id, limit); break;
  }

  // 3. Where things landed. The text's width as TextWidth measures it, from a terminated copy.
  const bool with_hit = variant >= 2;
  const bool clipped = variant == 1 || variant == 3;
  const int64_t pen = x, pen_row = y;
  char terminated[TextBufferBytes + 1] = {};
  std::memcpy(terminated, App.TextBuffer, TextBufferBytes);
  const int64_t text_end = pen + TextWidth(terminated);
  for (int row = 0; row < height; ++row) {
    for (int column = 0; column < width; ++column) {
      const size_t cell = static_cast<size_t>(row) * width + column;
      const uint8_t* pixel = App.ScreenBuffer + cell * 4;
      const bool inked = pixel[3] != 0;
      const int32_t hit = App.HitMap[cell];
      if (inked) {
        Require(pixel[0] == red && pixel[1] == 7 && pixel[2] == 9 && pixel[3] == 255, "ink in the given colour");
        Require(row >= pen_row - 7 && row <= pen_row + 1, "ink on the glyph rows");
        Require(column >= pen, "no ink left of the pen");
        Require(!clipped || column < static_cast<int64_t>(limit) + WidestAdvance, "no ink past the clip");
        Require(column < text_end, "no ink past the text's width");
      }
      if (hit != 0) {
        Require(with_hit, "plain text writes no identifier");
        Require(hit == id, "only the given identifier");
        Require(row >= pen_row - 9 && row <= pen_row - 1, "identifiers on the rows below the ink");
        Require(column >= pen, "no identifier left of the pen");
        Require(!clipped || column < static_cast<int64_t>(limit) + WidestAdvance, "no identifier past the clip");
        Require(column < text_end, "no identifier past the text's width");
      }
      // Unclipped, the strip covers the text's whole width on each of its nine rows.
      if (with_hit && !clipped && column >= pen && column < text_end && row >= pen_row - 9 && row <= pen_row - 1)
        Require(hit == id, "the strip covers every column of the text");
    }
  }

  // 4. The cut of the whole text (which may be longer than the buffer) at 255 bytes.
  CheckCut(source);

  std::free(App.ScreenBuffer);
  std::free(App.HitMap);
  App.ScreenBuffer = nullptr;
  App.HitMap = nullptr;
  return 0;
}
