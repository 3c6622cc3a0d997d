// Reading the font sheet (glyph_sheet.cpp) into the look-up tables the text drawing uses.
//
// The sheet is lines of text:
// - "// ..." is a comment; a blank line ends a block.
// - A block is a header line naming its glyphs, then their rows of dots ('#' ink, '.' none), one token per
//   glyph and line, in the header's order. A letter is named by itself ("Ж") or as U+XXXX (for '.', '#'
//   and '=', which would read as dots or as a made letter); it has all 9 rows. A mark is named by a word
//   ("acute") and has only its own 1 to 3 rows; it may be given in several widths.
// - A made letter is "X=Y" (X drawn as the glyph of Y: letters that look alike share their dots) or
//   "X=Y+mark" (the glyph of Y with the mark of Y's width, or the narrowest wider one with Y centred under
//   it). A mark goes above the base letter's top ink with one empty row between them, moved up against
//   the letter where row 1 leaves no room for the gap (over capitals); cedilla, ogonek and comma below go
//   right under the letter's lowest ink.
// Letters below U+0080 the sheet does not draw (controls, braces, bar, tilde, delete) are blanks of width 2;
// every other letter it does not draw gets the glyph of U+FFFD, the small box.
#include "shell/render/glyph_table.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "common/utf8.h"

namespace {

constexpr uint16_t Unset = 0xFFFF;
constexpr int MarkLimit = 96;
constexpr int MarkRowsMost = 3;
constexpr int MarkNameBytes = 24;
constexpr int TokensPerLine = 40;
constexpr int WidestAllowed = 7;

const char* const MarksBelow[] = {"cedilla", "ogonek", "commabelow"};

struct Token {
  const char* text;
  int length;
};

struct Mark {
  char name[MarkNameBytes];
  int width;
  int height;
  uint8_t rows[MarkRowsMost];
};

// A header's entry: a letter (code point) or a mark (name).
struct Column {
  bool isMark;
  uint32_t codePoint;
  char name[MarkNameBytes];
  int width;  // 0 until its first row
  uint8_t rows[GlyphRows];
};

bool IsDots(const Token& token) {
  for (int i = 0; i < token.length; i++)
    if (token.text[i] != '.' && token.text[i] != '#') return false;
  return token.length > 0;
}

bool IsMarkName(const char* text, int length) {
  if (length < 2 || length >= MarkNameBytes) return false;
  for (int i = 0; i < length; i++)
    if (text[i] < 'a' || text[i] > 'z') return false;
  return true;
}

// A letter's name: the letter itself, or U+ and 4 to 6 hexadecimal digits.
bool ReadLetterName(const char* text, int length, uint32_t* code_point) {
  if (length >= 6 && length <= 8 && text[0] == 'U' && text[1] == '+') {
    uint32_t value = 0;
    for (int i = 2; i < length; i++) {
      const char c = text[i];
      int digit = -1;
      if (c >= '0' && c <= '9') digit = c - '0';
      if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
      if (digit < 0) return false;
      value = value * 16 + static_cast<uint32_t>(digit);
    }
    *code_point = value;
    return true;
  }
  return DecodeUtf8(text, text + length, code_point) == length;
}

uint8_t DotsToRow(const Token& token) {
  uint8_t row = 0;
  for (int k = 0; k < token.length; k++)
    if (token.text[k] == '#') row |= static_cast<uint8_t>(0x80u >> k);
  return row;
}

class SheetReader {
 public:
  SheetReader(Font* font, char* error, int error_bytes) : font_(font), error_(error), errorBytes_(error_bytes) {
    std::memset(font_, 0, sizeof *font_);
    for (uint16_t& index : font_->low) index = Unset;
    for (uint16_t& index : font_->punctuation) index = Unset;
    font_->glyphCount = 1;  // glyphs[0] waits for U+FFFD
    if (error_ && errorBytes_ > 0) error_[0] = '\0';
  }

  bool Read(const char* sheet) {
    // 1. The drawn glyphs and the marks, block by block; made letters wait for the second pass, since
    //    they may name glyphs from anywhere in the sheet.
    for (int pass = 0; pass < 2 && !failed_; pass++) {
      line_ = 0;
      for (const char* at = sheet; *at != '\0' && !failed_;) {
        const char* end = std::strchr(at, '\n');
        if (!end) end = at + std::strlen(at);
        line_++;
        ReadLine(at, end, pass);
        at = *end ? end + 1 : end;
      }
      if (pass == 0 && !failed_) EndBlock();
    }
    if (failed_) return false;
    // 2. The blanks of ASCII, the box for everything else, and the widest glyph.
    if (!hasBox_) return Fail("no glyph for U+FFFD, the placeholder box");
    uint16_t blank = Unset;
    for (uint32_t code = 0; code < 0x80; code++) {
      if (font_->low[code] != Unset) continue;
      if (blank == Unset) {
        Glyph empty = {};
        empty.width = 2;
        if (!Store(empty, &blank)) return false;
      }
      font_->low[code] = blank;
    }
    for (uint16_t& index : font_->low)
      if (index == Unset) index = 0;
    for (uint16_t& index : font_->punctuation)
      if (index == Unset) index = 0;
    for (int i = 0; i < font_->glyphCount; i++)
      if (font_->glyphs[i].width > font_->widest) font_->widest = font_->glyphs[i].width;
    return true;
  }

 private:
  bool Fail(const char* format, ...) __attribute__((format(printf, 2, 3))) {
    if (failed_) return false;
    failed_ = true;
    if (!error_ || errorBytes_ <= 0) return false;
    char what[160];
    va_list args;
    va_start(args, format);
    std::vsnprintf(what, sizeof what, format, args);
    va_end(args);
    std::snprintf(error_, static_cast<size_t>(errorBytes_), "line %d: %s", line_, what);
    return false;
  }

  void ReadLine(const char* begin, const char* end, int pass) {
    Token tokens[TokensPerLine];
    int count = 0;
    for (const char* at = begin; at < end;) {
      while (at < end && (*at == ' ' || *at == '\r')) at++;
      if (at >= end) break;
      const char* start = at;
      while (at < end && *at != ' ' && *at != '\r') at++;
      if (count == TokensPerLine) {
        Fail("more than %d entries on a line", TokensPerLine);
        return;
      }
      tokens[count++] = Token{start, static_cast<int>(at - start)};
    }
    const bool comment = count > 0 && tokens[0].length >= 2 && tokens[0].text[0] == '/' && tokens[0].text[1] == '/';
    const bool made = count > 0 && !comment && IsMadeLetter(tokens[0]);
    if (pass == 1) {
      if (made)
        for (int i = 0; i < count && !failed_; i++) MakeLetter(tokens[i]);
      return;
    }
    if (comment) return;
    if (count == 0 || made) {
      EndBlock();
      return;
    }
    if (IsDots(tokens[0])) {
      AddRow(tokens, count);
    } else {
      EndBlock();
      StartBlock(tokens, count);
    }
  }

  static bool IsMadeLetter(const Token& token) {
    const char* equals = static_cast<const char*>(std::memchr(token.text, '=', static_cast<size_t>(token.length)));
    return equals && equals > token.text && equals < token.text + token.length - 1;
  }

  void StartBlock(const Token* tokens, int count) {
    for (int i = 0; i < count; i++) {
      Column& column = columns_[i];
      column = Column{};
      if (IsMarkName(tokens[i].text, tokens[i].length)) {
        column.isMark = true;
        std::memcpy(column.name, tokens[i].text, static_cast<size_t>(tokens[i].length));
      } else if (!ReadLetterName(tokens[i].text, tokens[i].length, &column.codePoint)) {
        Fail("'%.*s' names neither a letter nor a mark", tokens[i].length, tokens[i].text);
        return;
      }
      if (column.isMark != columns_[0].isMark) {
        Fail("letters and marks in one block");
        return;
      }
    }
    columnCount_ = count;
    rowCount_ = 0;
    blockLine_ = line_;
  }

  void AddRow(const Token* tokens, int count) {
    if (columnCount_ == 0) {
      Fail("rows of dots without a header");
      return;
    }
    if (count != columnCount_) {
      Fail("%d rows of dots under %d names", count, columnCount_);
      return;
    }
    if (rowCount_ == GlyphRows) {
      Fail("more than %d rows", GlyphRows);
      return;
    }
    for (int i = 0; i < count; i++) {
      Column& column = columns_[i];
      if (column.width == 0) column.width = tokens[i].length;
      if (tokens[i].length != column.width) {
        Fail("rows of different widths in column %d", i + 1);
        return;
      }
      if (column.width > WidestAllowed) {
        Fail("a glyph wider than %d columns", WidestAllowed);
        return;
      }
      column.rows[rowCount_] = DotsToRow(tokens[i]);
    }
    rowCount_++;
  }

  // Faults of a block are reported at its header's line.
  void EndBlock() {
    if (columnCount_ == 0 || failed_) {
      columnCount_ = 0;
      return;
    }
    const int line = line_;
    line_ = blockLine_;
    EndLetterOrMarkBlock();
    line_ = line;
  }

  void EndLetterOrMarkBlock() {
    const int count = columnCount_;
    columnCount_ = 0;
    if (columns_[0].isMark) {
      if (rowCount_ < 1 || rowCount_ > MarkRowsMost) {
        Fail("marks have 1 to %d rows, these %d", MarkRowsMost, rowCount_);
        return;
      }
      for (int i = 0; i < count && !failed_; i++) AddMark(columns_[i]);
      return;
    }
    if (rowCount_ != GlyphRows) {
      Fail("letters have %d rows, these %d", GlyphRows, rowCount_);
      return;
    }
    for (int i = 0; i < count && !failed_; i++) {
      Glyph glyph = {};
      glyph.width = static_cast<uint8_t>(columns_[i].width);
      std::memcpy(glyph.rows, columns_[i].rows, sizeof glyph.rows);
      Assign(columns_[i].codePoint, glyph);
    }
  }

  void AddMark(const Column& column) {
    for (int i = 0; i < markCount_; i++)
      if (std::strcmp(marks_[i].name, column.name) == 0 && marks_[i].width == column.width) {
        Fail("mark %s of width %d given twice", column.name, column.width);
        return;
      }
    if (markCount_ == MarkLimit) {
      Fail("more than %d marks", MarkLimit);
      return;
    }
    Mark& mark = marks_[markCount_++];
    std::memcpy(mark.name, column.name, sizeof mark.name);
    mark.width = column.width;
    mark.height = rowCount_;
    std::memcpy(mark.rows, column.rows, sizeof mark.rows);
  }

  bool Store(const Glyph& glyph, uint16_t* index) {
    if (font_->glyphCount == FontGlyphLimit) return Fail("more than %d glyphs", FontGlyphLimit);
    *index = static_cast<uint16_t>(font_->glyphCount);
    font_->glyphs[font_->glyphCount++] = glyph;
    return true;
  }

  uint16_t* SlotOf(uint32_t code_point) {
    if (code_point < LowLetters) return &font_->low[code_point];
    if (code_point - PunctuationFirst < PunctuationCount) return &font_->punctuation[code_point - PunctuationFirst];
    return nullptr;
  }

  void Assign(uint32_t code_point, const Glyph& glyph) {
    if (code_point == PlaceholderLetter) {
      if (hasBox_) {
        Fail("U+FFFD given twice");
        return;
      }
      hasBox_ = true;
      font_->glyphs[0] = glyph;
      return;
    }
    uint16_t* slot = SlotOf(code_point);
    if (!slot) {
      Fail("U+%04X lies outside the ranges the font looks up", static_cast<unsigned>(code_point));
      return;
    }
    if (*slot != Unset) {
      Fail("U+%04X given twice", static_cast<unsigned>(code_point));
      return;
    }
    Store(glyph, slot);
    if (code_point < LowLetters) font_->drawn[code_point] = 1;
    else font_->drawnPunctuation[code_point - PunctuationFirst] = 1;
  }

  // "X=Y" or "X=Y+mark".
  void MakeLetter(const Token& token) {
    const char* equals = static_cast<const char*>(std::memchr(token.text, '=', static_cast<size_t>(token.length)));
    if (!IsMadeLetter(token)) {
      Fail("'%.*s' is not a made letter", token.length, token.text);
      return;
    }
    const char* base = equals + 1;
    const char* end = token.text + token.length;
    const char* mark = nullptr;
    const char* plus = nullptr;
    for (const char* at = end - 1; at > base; at--)
      if (*at == '+') {
        plus = at;
        break;
      }
    if (plus && IsMarkName(plus + 1, static_cast<int>(end - plus - 1))) mark = plus + 1;
    const char* base_end = mark ? plus : end;
    uint32_t made = 0, from = 0;
    if (!ReadLetterName(token.text, static_cast<int>(equals - token.text), &made) ||
        !ReadLetterName(base, static_cast<int>(base_end - base), &from)) {
      Fail("'%.*s' names no letter", token.length, token.text);
      return;
    }
    const uint16_t* from_slot = SlotOf(from);
    if (!from_slot || *from_slot == Unset) {
      Fail("'%.*s' is made of a letter the sheet has not drawn", token.length, token.text);
      return;
    }
    Glyph glyph = font_->glyphs[*from_slot];
    if (mark && !AddMarkTo(&glyph, mark, static_cast<int>(end - mark))) {
      Fail("no room or no mark for '%.*s'", token.length, token.text);
      return;
    }
    Assign(made, glyph);
  }

  bool AddMarkTo(Glyph* glyph, const char* name, int length) {
    // The mark of the base's width, or the narrowest wider one.
    const Mark* chosen = nullptr;
    for (int i = 0; i < markCount_; i++) {
      const Mark& mark = marks_[i];
      if (static_cast<int>(std::strlen(mark.name)) != length || std::memcmp(mark.name, name, length) != 0) continue;
      if (mark.width < glyph->width) continue;
      if (!chosen || mark.width < chosen->width) chosen = &mark;
    }
    if (!chosen) return false;
    const int pad = (chosen->width - glyph->width) / 2;
    int top = -1, bottom = -1;
    for (int i = 0; i < GlyphRows; i++) {
      glyph->rows[i] = static_cast<uint8_t>(glyph->rows[i] >> pad);
      if (glyph->rows[i] != 0) {
        if (top < 0) top = i;
        bottom = i;
      }
    }
    if (top < 0) return false;
    glyph->width = static_cast<uint8_t>(chosen->width);
    bool below = false;
    for (const char* under : MarksBelow) below = below || std::strcmp(under, chosen->name) == 0;
    int first;
    if (below) {
      first = bottom + 1;
    } else {
      first = top - 1 - chosen->height;  // one empty row between mark and letter
      if (first < 0) first = 0;          // over a capital there is no room for it
    }
    if (first + chosen->height > GlyphRows) return false;
    for (int i = 0; i < chosen->height; i++) glyph->rows[first + i] |= chosen->rows[i];
    return true;
  }

  Font* font_;
  char* error_;
  int errorBytes_;
  int line_ = 0;
  bool failed_ = false;
  bool hasBox_ = false;
  Column columns_[TokensPerLine] = {};
  int columnCount_ = 0;
  int rowCount_ = 0;
  int blockLine_ = 0;
  Mark marks_[MarkLimit] = {};
  int markCount_ = 0;
};

}  // namespace

bool BuildFont(const char* sheet, Font* font, char* error, int error_bytes) {
  SheetReader reader(font, error, error_bytes);
  return reader.Read(sheet ? sheet : "");
}

bool Font::Draws(uint32_t code_point) const {
  if (code_point < LowLetters) return drawn[code_point] != 0;
  if (code_point - PunctuationFirst < PunctuationCount) return drawnPunctuation[code_point - PunctuationFirst] != 0;
  return false;
}

const Font& ShellFont() {
  // Built once, the first time text is drawn or measured; a fault in the sheet fails the font's tests,
  // and whatever was read before it still draws.
  static const Font* const font = [] {
    static Font built;
    char error[200];
    BuildFont(GlyphSheet, &built, error, sizeof error);
    return &built;
  }();
  return *font;
}
