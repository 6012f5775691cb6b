// A minimal terminal for the tests: it interprets the bytes a program sends (UTF-8 text, CR LF
// BS BEL, cursor moves, erases, SGR colours and attributes, the line-drawing character set, the
// private modes of the alternate screen, cursor visibility, autowrap, Alt as ESC and bracketed
// paste, their save and restore, and the cursor shape) and
// keeps the picture, so a test checks what a user would see rather than the exact bytes.
// Anything it does not understand is recorded, so a test can insist there is none.
#pragma once

#include <map>
#include <ostream>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "base/cp437.h"
#include "base/utf8.h"

namespace terminal_model {

// The settings a program may change and must give back.
struct Modes {
  bool alternate_screen = false;
  bool cursor_visible = true;
  bool autowrap = true;
  bool meta_sends_escape = false;
  bool bracketed_paste = false;
  int cursor_shape = 0;  // DECSCUSR: 0 the user's own, 2 block, 4 underline ...
  bool cursor_blinks = false;
  // Compares field by field, so a test can take the modes before a program runs and insist they
  // are equal afterwards.
  bool operator==(const Modes&) const = default;
};

// Lets a failed comparison of two Modes print every setting by name instead of raw bytes.
inline std::ostream& operator<<(std::ostream& out, const Modes& m) {
  return out << "{alternate screen " << m.alternate_screen << ", cursor visible "
             << m.cursor_visible << ", autowrap " << m.autowrap << ", Alt as ESC "
             << m.meta_sends_escape << ", bracketed paste " << m.bracketed_paste
             << ", cursor shape " << m.cursor_shape << ", blinking " << m.cursor_blinks << "}";
}

// One character position. A default cell is a blank in light grey on black, which is what a fresh
// screen and a scrolled-in row are made of.
struct Cell {
  char32_t glyph = U' ';
  int attribute = 0x07;  // as a PC attribute: blink, background, bright, foreground
  bool reverse = false;
  bool underline = false;
};

// Bytes enter through Feed and run through a small state machine: plain text reaches Print, and a
// finished control sequence reaches Csi. Both act on the grid that is showing, with one cursor and
// one set of colours shared by the main and the alternate screen.
class Terminal {
 public:
  // Blank() reads columns_ and rows_, so those two must stay declared before main_ and alternate_:
  // members are initialised in order of declaration.
  explicit Terminal(int columns = 80, int rows = 25)
      : columns_(columns), rows_(rows), main_(Blank()), alternate_(Blank()) {}

  // A terminal like tmux: it ignores the save and restore of private modes (CSI ? Pm s,
  // CSI ? Pm r), and its cursor shape 0 is the user's own, not xterm's blinking block.
  void PlayATerminalWithoutModeSaves() {
    // Changes only how later sequences are read; the modes and the shape already set stay as they
    // are.
    saves_modes_ = false;
    shape_zero_blinks_ = false;
  }

  // The state lives in members, so a sequence or a UTF-8 character may be split between two calls
  // at any byte.
  void Feed(std::string_view bytes) {
    for (char c : bytes) FeedByte(static_cast<unsigned char>(c));
  }

  // 1-based, as on the screen.
  const Cell& At(int column, int row) const { return Grid()[Index(column, row)]; }
  char32_t Glyph(int column, int row) const { return At(column, row).glyph; }
  int Attribute(int column, int row) const { return At(column, row).attribute; }
  // Gives the full width, trailing blanks included, in UTF-8; a row with glyphs above 0x7F is
  // therefore longer in bytes than in columns.
  std::string RowText(int row) const {
    std::string text;
    for (int column = 1; column <= columns_; ++column) {
      AppendUtf8(text, Glyph(column, row));
    }
    return text;
  }
  // True when `text` appears somewhere on the screen.
  bool Shows(std::string_view text) const {
    // Each row is searched on its own, so a text that wraps from one row to the next is not found.
    for (int row = 1; row <= rows_; ++row) {
      if (RowText(row).find(text) != std::string::npos) return true;
    }
    return false;
  }

  // Stays at the last column after a glyph is printed there, because the wrap waits for the next
  // glyph.
  int cursor_column() const { return column_; }
  int cursor_row() const { return row_; }
  bool cursor_visible() const { return cursor_visible_; }
  bool alternate_screen() const { return on_alternate_; }
  bool meta_sends_escape() const { return meta_sends_escape_; }
  bool bracketed_paste() const { return bracketed_paste_; }
  int cursor_shape() const { return cursor_shape_; }
  Modes modes() const {
    // Filled by position: the order here must follow the order of the fields in Modes, as most are
    // bool and a swap would still compile.
    return {on_alternate_, cursor_visible_, autowrap_, meta_sends_escape_, bracketed_paste_,
            cursor_shape_, cursor_blinks_};
  }
  int bells() const { return bells_; }
  // Every SGR parameter received, and how many bytes above 0x7F.
  const std::set<int>& sgr_parameters() const { return sgr_parameters_; }
  int high_bytes() const { return high_bytes_; }
  // The colours the next glyph would be printed in, not those of a cell on the screen.
  int attribute() const { return Attribute(); }
  // Control bytes other than CR, LF, BS, BEL and ESC, and sequences not understood.
  const std::vector<std::string>& unknown() const { return unknown_; }

 private:
  // What the next byte belongs to: text, the byte after ESC, the body of a CSI sequence, or the
  // character set named after ESC (.
  enum class State { kText, kEscape, kCsi, kCharset };

  std::vector<Cell> Blank() const { return std::vector<Cell>(columns_ * rows_); }
  // Turns a 1-based position into an offset, row after row: column 1 of row 2 on 80 columns is 80.
  // It checks no range, so callers must pass positions on the screen.
  std::size_t Index(int column, int row) const {
    return static_cast<std::size_t>((row - 1) * columns_ + (column - 1));
  }
  std::vector<Cell>& Grid() { return on_alternate_ ? alternate_ : main_; }
  const std::vector<Cell>& Grid() const { return on_alternate_ ? alternate_ : main_; }

  static int Clamp(int value, int low, int high) {
    return value < low ? low : value > high ? high : value;
  }

  // The colours as a PC attribute. ANSI colour order is red-green-blue from bit 0, the PC's is
  // blue-green-red; the mapping is its own inverse.
  int Attribute() const {
    // Swaps bits 0 and 2 of the colour number: ANSI red 1 becomes PC red 4, and ANSI yellow 3
    // becomes 6.
    static constexpr int kAnsiToPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    // Bold and a bright colour both light the same bit. After SGR 1;33;44 the result is 0x10 +
    // 0x08 + 0x06 = 0x1E. Reverse is kept apart in the cell and does not swap the colours here.
    return (blink_ ? 0x80 : 0) | (kAnsiToPc[background_] << 4) |
           (bright_ || bold_ ? 0x08 : 0) | kAnsiToPc[foreground_];
  }

  // The DEC special graphics characters, '_' to '~', as the glyphs they draw.
  static char32_t LineDrawing(unsigned char byte) {
    static constexpr char32_t kGlyphs[32] = {
        U' ',      U'\u25C6', U'\u2592', U'\u2409', U'\u240C', U'\u240D', U'\u240A', U'\u00B0',
        U'\u00B1', U'\u2424', U'\u240B', U'\u2518', U'\u2510', U'\u250C', U'\u2514', U'\u253C',
        U'\u23BA', U'\u23BB', U'\u2500', U'\u23BC', U'\u23BD', U'\u251C', U'\u2524', U'\u2534',
        U'\u252C', U'\u2502', U'\u2264', U'\u2265', U'\u03C0', U'\u2260', U'\u00A3', U'\u00B7'};
    // The table starts at 0x5F, so 'q' (0x71) takes entry 18, the horizontal line. Bytes outside
    // the range stand for themselves.
    return byte >= 0x5F && byte <= 0x7E ? kGlyphs[byte - 0x5F] : byte;
  }

  void FeedByte(unsigned char byte) {
    // Counted before the state is looked at, so high bytes inside an escape sequence count as
    // well.
    if (byte >= 0x80) ++high_bytes_;
    switch (state_) {
      case State::kText:
        Text(byte);
        break;
      case State::kEscape:
        if (byte == '[') {
          state_ = State::kCsi;
          // The two opening bytes are kept, so that an unknown sequence is recorded whole; Csi
          // cuts them off again.
          sequence_ = "\x1b[";
        } else if (byte == '(') {
          state_ = State::kCharset;
        } else {
          unknown_.push_back(std::string("\x1b") + static_cast<char>(byte));
          state_ = State::kText;
        }
        break;
      case State::kCharset:
        // ESC ( 0 turns line drawing on and ESC ( B turns it off; another set is recorded and
        // leaves the present one in force.
        if (byte == '0' || byte == 'B') {
          line_drawing_ = byte == '0';
        } else {
          unknown_.push_back(std::string("\x1b(") + static_cast<char>(byte));
        }
        state_ = State::kText;
        break;
      case State::kCsi:
        sequence_ += static_cast<char>(byte);
        // A byte from 0x40 to 0x7E ends the sequence. Digits, ';', '?' and the space of a cursor
        // shape lie below that and are collected.
        if (byte >= 0x40 && byte <= 0x7E) {
          Csi(sequence_);
          state_ = State::kText;
        } else if (byte < 0x20 || sequence_.size() > 32) {
          unknown_.push_back(sequence_);
          state_ = State::kText;
        }
        break;
    }
  }

  void Text(unsigned char byte) {
    if (utf8_left_ > 0) {
      // Each continuation byte adds six bits: E2 94 80 starts as 2, becomes 0x94 and then 0x2500,
      // which is printed when none is left.
      if ((byte & 0xC0) == 0x80) {
        code_point_ = (code_point_ << 6) | (byte & 0x3F);
        if (--utf8_left_ == 0) Print(code_point_);
        return;
      }
      // The unfinished character is dropped, but the byte that broke it is still handled below, so
      // an ESC or a letter there is not lost.
      utf8_left_ = 0;
      unknown_.push_back("broken UTF-8");
    }
    if (byte >= 0xC0 && byte < 0xF8) {
      utf8_left_ = byte >= 0xF0 ? 3 : byte >= 0xE0 ? 2 : 1;
      // The mask drops the length bits of the lead byte: with two bytes to follow it is 0x0F, so
      // 0xE2 leaves 2.
      code_point_ = byte & (0x3F >> utf8_left_);
      return;
    }
    if (byte >= 0x80) {
      // A continuation byte with no lead before it, or a byte from 0xF8 up, which starts no
      // character.
      unknown_.push_back("broken UTF-8");
      return;
    }
    switch (byte) {
      case 0x1B:
        state_ = State::kEscape;
        return;
      case '\r':
        column_ = 1;
        pending_wrap_ = false;
        return;
      case '\n':
        // Moves down without touching the column; a program must send CR as well to reach the left
        // edge.
        LineFeed();
        return;
      case '\b':
        if (column_ > 1) --column_;
        pending_wrap_ = false;
        return;
      case '\a':
        ++bells_;
        return;
      default:
        if (byte < 0x20 || byte == 0x7F) {
          unknown_.push_back(std::string(1, static_cast<char>(byte)));
          return;
        }
        // Line drawing applies to single bytes only; a character that came as UTF-8 goes to Print
        // unchanged.
        Print(line_drawing_ ? LineDrawing(byte) : byte);
    }
  }

  void Print(char32_t glyph) {
    // Control codes can arrive encoded, as C2 85 for U+0085; they must not land in a cell as if
    // they were glyphs.
    if (glyph < 0x20 || (glyph >= 0x7F && glyph < 0xA0)) {
      unknown_.push_back("control character as UTF-8");
      return;
    }
    // The wrap put off at the last column happens now, before the glyph is stored. With autowrap
    // off the glyph overwrites the last column instead.
    if (pending_wrap_ && autowrap_) {
      column_ = 1;
      LineFeed();
    }
    pending_wrap_ = false;
    Grid()[Index(column_, row_)] = Cell{glyph, Attribute(), reverse_, underline_};
    if (column_ < columns_) {
      ++column_;
    } else {
      pending_wrap_ = true;  // deferred wrap, as xterm and the Linux console do
    }
  }

  void LineFeed() {
    // A wrap still waiting is cancelled, or the next glyph would move down a second time.
    pending_wrap_ = false;
    if (row_ < rows_) {
      ++row_;
      return;
    }
    // On the bottom row the picture scrolls: the first row goes and a blank one in the default
    // colours is added below, while the cursor row stays.
    auto& grid = Grid();
    grid.erase(grid.begin(), grid.begin() + columns_);
    grid.resize(columns_ * rows_);
  }

  // Both ends are included and the cells between are taken in reading order, so a range over
  // several rows covers the full rows in the middle. Blanks take the current colours but neither
  // reverse nor underline.
  void Erase(int from_column, int from_row, int to_column, int to_row) {
    for (std::size_t i = Index(from_column, from_row); i <= Index(to_column, to_row); ++i) {
      Grid()[i] = Cell{U' ', Attribute()};
    }
  }

  void Csi(const std::string& sequence) {
    const char final_byte = sequence.back();
    // Drops ESC, '[' and the final byte: ESC[1;31m leaves "1;31". FeedByte passes at least those
    // three bytes, so the length cannot go below zero.
    std::string body = sequence.substr(2, sequence.size() - 3);
    if (final_byte == 'q' && !body.empty() && body.back() == ' ') {
      // DECSCUSR, the cursor shape: one digit 0-6. As in xterm, 0 and the odd shapes blink
      // (0 is a blinking block there, whatever the user's own cursor).
      if (body.size() == 2 && body[0] >= '0' && body[0] <= '6') {
        cursor_shape_ = body[0] - '0';
        cursor_blinks_ = cursor_shape_ % 2 == 1 || (cursor_shape_ == 0 && shape_zero_blinks_);
      } else {
        unknown_.push_back(sequence);
      }
      return;
    }
    const bool is_private = !body.empty() && body[0] == '?';
    // The mark has to go first, as the loop below accepts only digits and semicolons.
    if (is_private) body.erase(0, 1);
    std::vector<int> parameters;
    std::string number;
    // The added ';' closes the last number. An empty place becomes -1, so "5;" gives 5 and -1, and
    // an empty body gives a single -1.
    for (char c : body + ';') {
      if (c == ';') {
        parameters.push_back(number.empty() ? -1 : std::stoi(number));
        number.clear();
      } else if (c >= '0' && c <= '9') {
        number += c;
      } else {
        // One foreign character rejects the whole sequence before any part of it takes effect.
        unknown_.push_back(sequence);
        return;
      }
    }
    // An absent or empty parameter takes the fallback; a 0 that was sent is returned as 0.
    auto parameter = [&](std::size_t i, int fallback) {
      return i < parameters.size() && parameters[i] >= 0 ? parameters[i] : fallback;
    };
    if (is_private) {
      if (final_byte == 's' || final_byte == 'r') {
        // Without mode saves the sequence is dropped silently and not recorded, since such a
        // terminal ignores it by design.
        if (saves_modes_) {
          for (int mode : parameters) SaveOrRestore(mode, final_byte == 's', sequence);
        }
        return;
      }
      if (final_byte != 'h' && final_byte != 'l') {
        unknown_.push_back(sequence);
        return;
      }
      const bool set = final_byte == 'h';
      for (int mode : parameters) PrivateMode(mode, set, sequence);
      return;
    }
    switch (final_byte) {
      case 'H':
      case 'f':
        // The row comes first, then the column. ESC[H alone goes to 1,1, and positions beyond the
        // screen stop at its edge.
        row_ = Clamp(parameter(0, 1), 1, rows_);
        column_ = Clamp(parameter(1, 1), 1, columns_);
        pending_wrap_ = false;
        break;
      case 'A':
        row_ = Clamp(row_ - parameter(0, 1), 1, rows_);
        break;
      case 'B':
        row_ = Clamp(row_ + parameter(0, 1), 1, rows_);
        break;
      case 'C':
        column_ = Clamp(column_ + parameter(0, 1), 1, columns_);
        break;
      case 'D':
        column_ = Clamp(column_ - parameter(0, 1), 1, columns_);
        break;
      case 'J':
        // From the cursor to the end, from the start to the cursor, or everything; the cursor's
        // own cell is included and the cursor does not move.
        switch (parameter(0, 0)) {
          case 0: Erase(column_, row_, columns_, rows_); break;
          case 1: Erase(1, 1, column_, row_); break;
          case 2: Erase(1, 1, columns_, rows_); break;
          default: unknown_.push_back(sequence);
        }
        break;
      case 'K':
        switch (parameter(0, 0)) {
          case 0: Erase(column_, row_, columns_, row_); break;
          case 1: Erase(1, row_, column_, row_); break;
          case 2: Erase(1, row_, columns_, row_); break;
          default: unknown_.push_back(sequence);
        }
        break;
      case 'm':
        // An empty parameter means 0, so ESC[m resets. Parameters apply from left to right, so
        // 0;31 resets first and then sets red.
        for (int value : parameters) Sgr(value < 0 ? 0 : value, sequence);
        break;
      default:
        unknown_.push_back(sequence);
    }
  }

  void Sgr(int value, const std::string& sequence) {
    // Noted before it is understood, so the set also holds values that end up in unknown_.
    sgr_parameters_.insert(value);
    if (value == 0) {
      foreground_ = 7;
      background_ = 0;
      bright_ = bold_ = blink_ = reverse_ = underline_ = false;
    } else if (value == 1) {
      bold_ = true;
    } else if (value == 4) {
      underline_ = true;
    } else if (value == 7) {
      reverse_ = true;
    } else if (value == 24) {
      underline_ = false;
    } else if (value == 27) {
      reverse_ = false;
    } else if (value == 5) {
      blink_ = true;
    } else if (value == 22) {
      // Ends bold only: after 93 and 1, a 22 leaves the bright colour, which a later 30-37, 39 or
      // 0 ends.
      bold_ = false;
    } else if (value == 25) {
      blink_ = false;
    } else if (value >= 30 && value <= 37) {
      foreground_ = value - 30;
      bright_ = false;
    } else if (value == 39) {
      foreground_ = 7;
      bright_ = false;
    } else if (value >= 40 && value <= 47) {
      background_ = value - 40;
    } else if (value == 49) {
      background_ = 0;
    } else if (value >= 90 && value <= 97) {
      foreground_ = value - 90;
      bright_ = true;
    } else {
      unknown_.push_back(sequence);
    }
  }

  // Must know the same modes as PrivateMode, or one could be set but not saved. Null means an
  // unknown mode.
  bool* ModeFlag(int mode) {
    switch (mode) {
      case 7: return &autowrap_;
      case 12: return &cursor_blinks_;
      case 25: return &cursor_visible_;
      case 1036: return &meta_sends_escape_;
      case 1049: return &on_alternate_;
      case 2004: return &bracketed_paste_;
      default: return nullptr;
    }
  }

  // XTSAVE and XTRESTORE: one saved value per mode.
  void SaveOrRestore(int mode, bool save, const std::string& sequence) {
    const bool* flag = ModeFlag(mode);
    if (flag == nullptr) {
      unknown_.push_back(sequence);
      return;
    }
    if (save) {
      // A second save of the same mode replaces the first; there is no stack.
      saved_modes_[mode] = *flag;
    } else if (const auto saved = saved_modes_.find(mode); saved != saved_modes_.end()) {
      // Goes through PrivateMode rather than writing the flag, because mode 1049 also swaps cursor
      // positions and clears the alternate screen. A mode that was not saved is left alone.
      PrivateMode(mode, saved->second, sequence);
    }
  }

  void PrivateMode(int mode, bool set, const std::string& sequence) {
    switch (mode) {
      case 25:
        cursor_visible_ = set;
        break;
      case 7:
        autowrap_ = set;
        break;
      case 1036:
        meta_sends_escape_ = set;
        break;
      case 2004:
        bracketed_paste_ = set;
        break;
      case 12:
        cursor_blinks_ = set;
        break;
      case 1049:
        // Entering twice must not clear the picture or overwrite the saved cursor, and leaving
        // twice must not move it.
        if (set == on_alternate_) break;
        if (set) {
          saved_column_ = column_;
          saved_row_ = row_;
          on_alternate_ = true;
          // The alternate screen starts blank on each entry, while main_ keeps its picture for the
          // return. The cursor stays where it was.
          alternate_ = Blank();
        } else {
          on_alternate_ = false;
          column_ = saved_column_;
          row_ = saved_row_;
        }
        pending_wrap_ = false;
        break;
      default:
        unknown_.push_back(sequence);
    }
  }

  int columns_, rows_;
  std::vector<Cell> main_, alternate_;
  bool on_alternate_ = false;
  int column_ = 1, row_ = 1;
  int saved_column_ = 1, saved_row_ = 1;
  // Set when a glyph fills the last column: the cursor is still there, and the next glyph wraps
  // first.
  bool pending_wrap_ = false;
  bool autowrap_ = true;
  bool cursor_visible_ = true;
  bool meta_sends_escape_ = false;
  bool bracketed_paste_ = false;
  int cursor_shape_ = 0;
  bool cursor_blinks_ = false;
  bool saves_modes_ = true;
  bool shape_zero_blinks_ = true;
  // Keyed by mode number; holds only modes that a program has saved.
  std::map<int, bool> saved_modes_;
  int foreground_ = 7, background_ = 0;  // ANSI colour numbers
  bool bright_ = false, bold_ = false, blink_ = false, reverse_ = false, underline_ = false;
  bool line_drawing_ = false;
  std::set<int> sgr_parameters_;
  int high_bytes_ = 0;
  int bells_ = 0;
  State state_ = State::kText;
  std::string sequence_;
  int utf8_left_ = 0;
  char32_t code_point_ = 0;
  std::vector<std::string> unknown_;
};

}  // namespace terminal_model
