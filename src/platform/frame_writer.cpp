#include "platform/frame_writer.h"

#include <algorithm>
#include <cstring>

#include "base/cp437.h"
#include "base/utf8.h"
#include "platform/ascii_glyphs.h"

namespace platform {
namespace {

constexpr int kRowBytes = kScreenColumns * 2;

// PC colour numbers are blue-green-red from bit 0; ANSI colours are red-green-blue.
constexpr int kPcToAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};

void AppendNumber(std::string& out, int number) { out += std::to_string(number); }

bool CellsEqual(const std::uint8_t* a, const std::uint8_t* b) {
  return a[0] == b[0] && a[1] == b[1];
}

// Without colour: what a colour told the user is said with the attributes every terminal has.
// A light background (green, cyan, brown, light grey: highlighted fields, buttons, bars) is
// reverse video; bright text and the red and green labels are bold, red (critical data) also
// underlined, so the two kinds of label still differ.
std::string MonochromeSgr(std::uint8_t attribute) {
  const int foreground = attribute & 0x0F;
  const int background = (attribute >> 4) & 0x07;
  const int hue = foreground & 0x07;
  std::string sgr = "\x1b[0";
  if (attribute & 0x80) sgr += ";5";
  if (foreground >= 8 || hue == 2 || hue == 4) sgr += ";1";
  if (hue == 4) sgr += ";4";
  if (background == 2 || background == 3 || background == 6 || background == 7) sgr += ";7";
  sgr += 'm';
  return sgr;
}

}  // namespace

std::string FrameWriter::AttributeSgr(std::uint8_t attribute, bool linux_console) {
  return AttributeSgr(attribute, OutputStyle{linux_console});
}

std::string FrameWriter::AttributeSgr(std::uint8_t attribute, const OutputStyle& style) {
  const bool linux_console = style.linux_console;
  if (style.monochrome) return MonochromeSgr(attribute);
  const int foreground = attribute & 0x0F;
  const int background = (attribute >> 4) & 0x07;
  std::string sgr = "\x1b[0;";
  if (attribute & 0x80) sgr += "5;";
  if (foreground >= 8) {
    if (linux_console) {
      sgr += "1;";
      AppendNumber(sgr, 30 + kPcToAnsi[foreground - 8]);
    } else {
      AppendNumber(sgr, 90 + kPcToAnsi[foreground - 8]);
    }
  } else {
    AppendNumber(sgr, 30 + kPcToAnsi[foreground]);
  }
  sgr += ';';
  AppendNumber(sgr, 40 + kPcToAnsi[background]);
  sgr += 'm';
  return sgr;
}

void FrameWriter::MoveTo(int column, int row, std::string& out) {
  if (column == terminal_column_ && row == terminal_row_) return;
  // One column back on the same row: a backspace says it in one byte.
  if (row == terminal_row_ && column == terminal_column_ - 1 && terminal_column_ <= kScreenColumns) {
    out += '\b';
    terminal_column_ = column;
    return;
  }
  out += "\x1b[";
  AppendNumber(out, row);
  out += ';';
  AppendNumber(out, column);
  out += 'H';
  terminal_column_ = column;
  terminal_row_ = row;
}

void FrameWriter::OmitRow(int row) {
  if (row == omitted_row_) return;
  omitted_row_ = row;
  valid_ = false;
}

void FrameWriter::SetLineDrawing(bool on, std::string& out) {
  if (on == line_drawing_) return;
  out += on ? "\x1b(0" : "\x1b(B";
  line_drawing_ = on;
}

void FrameWriter::PutGlyph(std::uint8_t character, std::string& out) {
  if (!style_.utf8) {
    const AsciiGlyph glyph = Cp437ToAscii(character);
    SetLineDrawing(glyph.line_drawing, out);
    out += glyph.character;
    return;
  }
  char32_t glyph = Cp437ToUnicode(character);
  // Screen content must never reach the terminal as a control character.
  if (glyph < 0x20 || (glyph >= 0x7F && glyph < 0xA0)) glyph = U' ';
  AppendUtf8(out, glyph);
}

void FrameWriter::PutCell(int column, int row, std::uint8_t character, std::uint8_t attribute,
                          std::string& out) {
  MoveTo(column, row, out);
  if (attribute != terminal_attribute_) {
    out += AttributeSgr(attribute, style_);
    terminal_attribute_ = attribute;
  }
  PutGlyph(character, out);
  // Past the last column terminals differ on where the cursor stands; column 81 matches no
  // cell, so the next cell always moves the cursor first.
  ++terminal_column_;
}

void FrameWriter::Render(const Frame& frame, std::string& out) {
  const bool full = !valid_;
  if (full) {
    // Default colours for the clear, so any area beyond 80 x 25 is plain.
    out += "\x1b[0m\x1b[H\x1b[2J";
    if (!style_.utf8) out += "\x1b(B";  // whatever set was left selected
    line_drawing_ = false;
    terminal_attribute_ = -1;
    terminal_column_ = terminal_row_ = 1;
  }
  // Hide the cursor before painting, so it does not flicker across the screen.
  if (!frame.cursor_visible && (full || cursor_visible_)) out += "\x1b[?25l";

  for (int row = 0; row < kScreenRows; ++row) {
    if (row + 1 == omitted_row_) continue;
    const int terminal_row = TerminalRow(row + 1);
    const std::uint8_t* now = frame.cells + row * kRowBytes;
    const std::uint8_t* was = shown_.data() + row * kRowBytes;
    int first = 0, last = kScreenColumns - 1;
    if (!full) {
      while (first < kScreenColumns && CellsEqual(now + first * 2, was + first * 2)) ++first;
      if (first == kScreenColumns) continue;
      while (CellsEqual(now + last * 2, was + last * 2)) --last;
    }
    for (int column = first; column <= last; ++column) {
      const std::uint8_t* cell = now + column * 2;
      if (full || !CellsEqual(cell, was + column * 2)) {
        PutCell(column + 1, terminal_row, cell[0], cell[1], out);
      }
    }
  }
  std::memcpy(shown_.data(), frame.cells, kScreenBytes);
  // Between frames the terminal is always in its ordinary character set.
  SetLineDrawing(false, out);

  if (frame.cursor_visible) {
    if (style_.cursor_shapes && frame.cursor_shape != cursor_shape_) {
      out += frame.cursor_shape == CursorShape::kUnderline ? "\x1b[4 q" : "\x1b[2 q";
      cursor_shape_ = frame.cursor_shape;
    }
    MoveTo(std::clamp(frame.cursor_column, 1, kScreenColumns),
           TerminalRow(std::clamp(frame.cursor_row, 1, kScreenRows)), out);
    if (full || !cursor_visible_) out += "\x1b[?25h";
  }
  cursor_visible_ = frame.cursor_visible;
  valid_ = true;
}

}  // namespace platform
