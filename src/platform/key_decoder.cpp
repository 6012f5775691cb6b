#include "platform/key_decoder.h"

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <iterator>

#include "base/cp437.h"
#include "base/utf8.h"

namespace platform {
namespace {

constexpr unsigned char kEsc = 0x1B;
// What the terminal sends around a paste once bracketed paste is on (CSI ? 2004 h).
constexpr std::string_view kPasteStart = "\x1b[200~";
constexpr std::string_view kPasteEnd = "\x1b[201~";
// A sequence is held back at most this long; past it, the decoder keeps only its start and the
// bytes that decide where it ends (see KeyDecoder::overlong_).
constexpr std::size_t kMaxSequence = 32;

// What a key decodes to: an ordinary key (its code) or an extended key (0, then its scan code).
struct Key {
  int code;
  int scan;
};
constexpr Key Ext(int scan) { return {0, scan}; }
constexpr Key Chr(int code) { return {code, -1}; }

void Emit(Key key, std::vector<int>& codes) {
  codes.push_back(key.code);
  if (key.code == 0) codes.push_back(key.scan);
}

// ---------------------------------------------------------------------------------------------
// The key table: what each terminal family sends for the keys the programs use (docs/keys.md
// lists them by family, with where each one comes from). '%' stands for the xterm modifier parameter
// (1 + Shift 1 + Alt 2 + Ctrl 4, so 2..8); each such row is expanded into its seven variants at
// start-up. A modified F key becomes its Alt, Ctrl or Shift code, in the BIOS's order of
// precedence (Alt over Ctrl over Shift); a modified cursor or paging key is delivered as the
// unmodified key.
struct KeyRow {
  std::string_view bytes;
  Key key;
};

using namespace scan;

constexpr KeyRow kKeyRows[] = {
    // F1-F4: xterm, VTE, konsole, tmux, screen (SS3 P-S); urxvt (CSI 11~-14~).
    {"\x1bOP", Ext(kF1)},
    {"\x1bOQ", Ext(kF2)},
    {"\x1bOR", Ext(kF3)},
    {"\x1bOS", Ext(kF4)},
    {"\x1b[11~", Ext(kF1)},
    {"\x1b[12~", Ext(kF2)},
    {"\x1b[13~", Ext(kF3)},
    {"\x1b[14~", Ext(kF4)},
    // F1-F5 on the Linux console.
    {"\x1b[[A", Ext(kF1)},
    {"\x1b[[B", Ext(kF2)},
    {"\x1b[[C", Ext(kF3)},
    {"\x1b[[D", Ext(kF4)},
    {"\x1b[[E", Ext(kF5)},
    // F5-F10: every family (the Linux console from F6).
    {"\x1b[15~", Ext(kF5)},
    {"\x1b[17~", Ext(kF6)},
    {"\x1b[18~", Ext(kF7)},
    {"\x1b[19~", Ext(kF8)},
    {"\x1b[20~", Ext(kF9)},
    {"\x1b[21~", Ext(kF10)},

    // Modified F keys, xterm style (xterm, VTE, konsole, tmux): CSI 1;mP-S and CSI n;m~.
    {"\x1b[1;%P", Ext(kF1)},
    {"\x1b[1;%Q", Ext(kF2)},
    {"\x1b[1;%R", Ext(kF3)},
    {"\x1b[1;%S", Ext(kF4)},
    {"\x1b[15;%~", Ext(kF5)},
    {"\x1b[17;%~", Ext(kF6)},
    {"\x1b[18;%~", Ext(kF7)},
    {"\x1b[19;%~", Ext(kF8)},
    {"\x1b[20;%~", Ext(kF9)},
    {"\x1b[21;%~", Ext(kF10)},
    // konsole: SS3 mP-S.
    {"\x1bO%P", Ext(kF1)},
    {"\x1bO%Q", Ext(kF2)},
    {"\x1bO%R", Ext(kF3)},
    {"\x1bO%S", Ext(kF4)},
    // VTE before 0.35: SS3 1;mP-S.
    {"\x1bO1;%P", Ext(kF1)},
    {"\x1bO1;%Q", Ext(kF2)},
    {"\x1bO1;%R", Ext(kF3)},
    {"\x1bO1;%S", Ext(kF4)},
    // urxvt: Ctrl+Fn is CSI n^.
    {"\x1b[11^", Ext(kCtrlF1 + 0)},
    {"\x1b[12^", Ext(kCtrlF1 + 1)},
    {"\x1b[13^", Ext(kCtrlF1 + 2)},
    {"\x1b[14^", Ext(kCtrlF1 + 3)},
    {"\x1b[15^", Ext(kCtrlF1 + 4)},
    {"\x1b[17^", Ext(kCtrlF1 + 5)},
    {"\x1b[18^", Ext(kCtrlF1 + 6)},
    {"\x1b[19^", Ext(kCtrlF1 + 7)},
    {"\x1b[20^", Ext(kCtrlF1 + 8)},
    {"\x1b[21^", Ext(kCtrlF1 + 9)},
    // rxvt: the $ suffix is Shift.
    {"\x1b[11$", Ext(kShiftF1 + 0)},
    {"\x1b[12$", Ext(kShiftF1 + 1)},
    {"\x1b[13$", Ext(kShiftF1 + 2)},
    {"\x1b[14$", Ext(kShiftF1 + 3)},
    {"\x1b[15$", Ext(kShiftF1 + 4)},
    {"\x1b[17$", Ext(kShiftF1 + 5)},
    {"\x1b[18$", Ext(kShiftF1 + 6)},
    {"\x1b[19$", Ext(kShiftF1 + 7)},
    {"\x1b[20$", Ext(kShiftF1 + 8)},
    {"\x1b[21$", Ext(kShiftF1 + 9)},
    // urxvt and the Linux console (kernel keymap): Shift+F1-F10 = F11-F20. xterm's VT220 and
    // legacy keyboards send F11-F20 for Ctrl+F1-F10 instead (and Shift+F7 as plain F7): F18 and
    // F20 are its Ctrl+F8 and Ctrl+F10, here and under tmux and screen; urxvt and the console
    // keep them as Shift+F8 and Shift+F10 (kFamilyRows). F17 stays Shift+F7 everywhere, so
    // Ctrl+F7 inserts a line on those keyboards.
    {"\x1b[23~", Ext(kShiftF1 + 0)},
    {"\x1b[24~", Ext(kShiftF1 + 1)},
    {"\x1b[25~", Ext(kShiftF1 + 2)},
    {"\x1b[26~", Ext(kShiftF1 + 3)},
    {"\x1b[28~", Ext(kShiftF1 + 4)},
    {"\x1b[29~", Ext(kShiftF1 + 5)},
    {"\x1b[31~", Ext(kShiftF1 + 6)},
    {"\x1b[32~", Ext(kCtrlF8)},
    {"\x1b[33~", Ext(kShiftF1 + 8)},
    {"\x1b[34~", Ext(kCtrlF10)},
    // xterm's Sun function keys: CSI 224z-233z, modifiers as a second parameter.
    {"\x1b[224z", Ext(kF1)},
    {"\x1b[225z", Ext(kF2)},
    {"\x1b[226z", Ext(kF3)},
    {"\x1b[227z", Ext(kF4)},
    {"\x1b[228z", Ext(kF5)},
    {"\x1b[229z", Ext(kF6)},
    {"\x1b[230z", Ext(kF7)},
    {"\x1b[231z", Ext(kF8)},
    {"\x1b[232z", Ext(kF9)},
    {"\x1b[233z", Ext(kF10)},
    {"\x1b[224;%z", Ext(kF1)},
    {"\x1b[225;%z", Ext(kF2)},
    {"\x1b[226;%z", Ext(kF3)},
    {"\x1b[227;%z", Ext(kF4)},
    {"\x1b[228;%z", Ext(kF5)},
    {"\x1b[229;%z", Ext(kF6)},
    {"\x1b[230;%z", Ext(kF7)},
    {"\x1b[231;%z", Ext(kF8)},
    {"\x1b[232;%z", Ext(kF9)},
    {"\x1b[233;%z", Ext(kF10)},

    // Arrows: normal (CSI) and application (SS3) mode, every family.
    {"\x1b[A", Ext(kUp)},
    {"\x1b[B", Ext(kDown)},
    {"\x1b[C", Ext(kRight)},
    {"\x1b[D", Ext(kLeft)},
    {"\x1bOA", Ext(kUp)},
    {"\x1bOB", Ext(kDown)},
    {"\x1bOC", Ext(kRight)},
    {"\x1bOD", Ext(kLeft)},
    // Home and End: xterm, VTE, konsole (CSI H/F, SS3 H/F); Linux console, tmux, screen
    // (CSI 1~/4~); urxvt (CSI 7~/8~).
    {"\x1b[H", Ext(kHome)},
    {"\x1bOH", Ext(kHome)},
    {"\x1b[1~", Ext(kHome)},
    {"\x1b[7~", Ext(kHome)},
    {"\x1b[F", Ext(kEnd)},
    {"\x1bOF", Ext(kEnd)},
    {"\x1b[4~", Ext(kEnd)},
    {"\x1b[8~", Ext(kEnd)},
    // PgUp and PgDn: every family.
    {"\x1b[5~", Ext(kPgUp)},
    {"\x1b[6~", Ext(kPgDn)},
    // Home, End, PgUp and PgDn as xterm's Sun function keys send them.
    {"\x1b[214z", Ext(kHome)},
    {"\x1b[220z", Ext(kEnd)},
    {"\x1b[216z", Ext(kPgUp)},
    {"\x1b[222z", Ext(kPgDn)},
    {"\x1b[214;%z", Ext(kHome)},
    {"\x1b[220;%z", Ext(kEnd)},
    {"\x1b[216;%z", Ext(kPgUp)},
    {"\x1b[222;%z", Ext(kPgDn)},
    // Modified arrows, Home, End, PgUp, PgDn, xterm style: delivered unmodified.
    {"\x1b[1;%A", Ext(kUp)},
    {"\x1b[1;%B", Ext(kDown)},
    {"\x1b[1;%C", Ext(kRight)},
    {"\x1b[1;%D", Ext(kLeft)},
    {"\x1b[1;%H", Ext(kHome)},
    {"\x1b[1;%F", Ext(kEnd)},
    {"\x1b[5;%~", Ext(kPgUp)},
    {"\x1b[6;%~", Ext(kPgDn)},
    // The same in urxvt (urxvt(7) "Key Codes"): $ Shift, ^ Ctrl, @ Ctrl+Shift on the paging
    // keys; CSI a-d Shift and SS3 a-d Ctrl on the arrows. Delivered unmodified.
    {"\x1b[5$", Ext(kPgUp)},
    {"\x1b[6$", Ext(kPgDn)},
    {"\x1b[7$", Ext(kHome)},
    {"\x1b[8$", Ext(kEnd)},
    {"\x1b[5^", Ext(kPgUp)},
    {"\x1b[6^", Ext(kPgDn)},
    {"\x1b[7^", Ext(kHome)},
    {"\x1b[8^", Ext(kEnd)},
    {"\x1b[5@", Ext(kPgUp)},
    {"\x1b[6@", Ext(kPgDn)},
    {"\x1b[7@", Ext(kHome)},
    {"\x1b[8@", Ext(kEnd)},
    {"\x1b[a", Ext(kUp)},
    {"\x1b[b", Ext(kDown)},
    {"\x1b[c", Ext(kRight)},
    {"\x1b[d", Ext(kLeft)},
    {"\x1bOa", Ext(kUp)},
    {"\x1bOb", Ext(kDown)},
    {"\x1bOc", Ext(kRight)},
    {"\x1bOd", Ext(kLeft)},

    // Keypad in application keypad mode (urxvt, Linux console): Home, Up, PgUp, Left, Right,
    // End, Down, PgDn; Enter; and the operators * + - / (VT220 keypad, xterm ctlseqs).
    {"\x1bOw", Ext(kHome)},
    {"\x1bOx", Ext(kUp)},
    {"\x1bOy", Ext(kPgUp)},
    {"\x1bOt", Ext(kLeft)},
    {"\x1bOv", Ext(kRight)},
    {"\x1bOq", Ext(kEnd)},
    {"\x1bOr", Ext(kDown)},
    {"\x1bOs", Ext(kPgDn)},
    {"\x1bOM", Chr(13)},
    {"\x1bOj", Chr('*')},
    {"\x1bOk", Chr('+')},
    {"\x1bOm", Chr('-')},
    {"\x1bOo", Chr('/')},
};

// Where a family parts from the common table; looked up before it, on that family only.
struct FamilyRow {
  KeyFamily family;
  KeyRow row;
};
constexpr FamilyRow kFamilyRows[] = {
    // F18 and F20 are Shift+F8 and Shift+F10 in urxvt and the console's built-in keymap.
    {KeyFamily::kRxvt, {"\x1b[32~", Ext(kShiftF1 + 7)}},
    {KeyFamily::kRxvt, {"\x1b[34~", Ext(kShiftF1 + 9)}},
    {KeyFamily::kLinuxConsole, {"\x1b[32~", Ext(kShiftF1 + 7)}},
    {KeyFamily::kLinuxConsole, {"\x1b[34~", Ext(kShiftF1 + 9)}},
    // kbd's keymaps: Shift+F1 is F13 there, so Shift+F7 is F19, CSI 33~ (which the built-in
    // map and urxvt send for Shift+F9, a key no screen uses).
    {KeyFamily::kLinuxConsole, {"\x1b[33~", Ext(kShiftF7)}},
};

// Keys any keyboard can type, for the past-performance pages' own where a keyboard cannot send
// those (xterm's VT220 keyboard sends Shift+F7 as plain F7, the Linux console has no Ctrl+F8):
// Ctrl+D (done) is Ctrl+F10, Ctrl+N (a new line) Shift+F7 and Ctrl+Y Ctrl+F8 (delete the
// line). Those control characters mean nothing in a box.
struct ControlRow {
  unsigned char byte;
  Key key;
};
constexpr ControlRow kControlRows[] = {
    {0x04, Ext(kCtrlF10)},
    {0x0E, Ext(kShiftF7)},
    {0x19, Ext(kCtrlF8)},
};

// Alt+letter: the scan code of each letter key, a to z.
constexpr int kLetterScan[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                 49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};
constexpr int kAltDigit1 = 120;  // Alt+1 .. Alt+9, Alt+0 = 120 .. 129

bool IsControl(unsigned char b) { return b < 0x20 || b >= 0x7F; }
bool IsFinal(unsigned char b) { return b >= 0x40 && b <= 0x7E; }
bool IsDigit(unsigned char b) { return b >= '0' && b <= '9'; }

// Where an escape sequence (`s` starts with ESC [ or ESC O) ends, by ECMA-48 5.4 and the
// exceptions some terminals need: the console's ESC [ [ A-E, rxvt's '$' suffix.
enum class Frame {
  kComplete,  // s[0, length) is the whole sequence
  kNeedMore,  // s is the start of a sequence
  kAborted,   // s[length] is a control byte or ESC: drop s[0, length), restart at s[length]
  kBroken,    // s[length] cannot continue an SS3: s[0, length) is settled as if it timed out
};
struct Framing {
  Frame frame;
  std::size_t length;
};

Framing FrameSequence(std::string_view s) {
  const std::size_t n = s.size();
  if (s[1] == '[') {
    // Linux console F1-F5, ESC [ [ A-E: the second '[' is formally a final byte.
    if (n > 2 && s[2] == '[') {
      if (n == 3) return {Frame::kNeedMore, n};
      const auto b = static_cast<unsigned char>(s[3]);
      if (IsControl(b)) return {Frame::kAborted, 3};
      return {Frame::kComplete, IsFinal(b) ? std::size_t{4} : std::size_t{3}};
    }
    for (std::size_t i = 2; i < n; ++i) {
      const auto b = static_cast<unsigned char>(s[i]);
      if (IsControl(b)) return {Frame::kAborted, i};
      if (IsFinal(b)) return {Frame::kComplete, i + 1};
      // rxvt's Shift suffix: '$' after a digit ends the sequence, though it is an intermediate.
      if (b == '$' && IsDigit(static_cast<unsigned char>(s[i - 1]))) {
        return {Frame::kComplete, i + 1};
      }
      // Otherwise a parameter byte (0x30-0x3F) or an intermediate byte (0x20-0x2F).
    }
    return {Frame::kNeedMore, n};
  }
  // SS3: one final byte, after digits and ';' (konsole's SS3 5P, old VTE's SS3 1;5P).
  for (std::size_t i = 2; i < n; ++i) {
    const auto b = static_cast<unsigned char>(s[i]);
    if (IsControl(b)) return {Frame::kAborted, i};
    if (IsFinal(b)) return {Frame::kComplete, i + 1};
    if (!IsDigit(b) && b != ';') return {Frame::kBroken, i};
  }
  return {Frame::kNeedMore, n};
}

struct TableEntry {
  std::string bytes;
  Key key;
};

Key Modified(Key key, int parameter) {
  const int mods = parameter - 1;  // Shift 1, Alt 2, Ctrl 4
  if (key.code != 0 || key.scan < kF1 || key.scan > kF10) return key;
  const int n = key.scan - kF1;
  if (mods & 2) return Ext(kAltF1 + n);
  if (mods & 4) return Ext(kCtrlF1 + n);
  if (mods & 1) return Ext(kShiftF1 + n);
  return key;
}

// kKeyRows with the modifier placeholders expanded, sorted by bytes.
std::vector<TableEntry> ExpandTable() {
  std::vector<TableEntry> table;
  for (const KeyRow& row : kKeyRows) {
    const std::size_t at = row.bytes.find('%');
    if (at == std::string_view::npos) {
      table.push_back({std::string(row.bytes), row.key});
      continue;
    }
    for (int parameter = 2; parameter <= 8; ++parameter) {
      std::string bytes(row.bytes);
      bytes[at] = static_cast<char>('0' + parameter);
      table.push_back({bytes, Modified(row.key, parameter)});
    }
  }
  std::sort(table.begin(), table.end(),
            [](const TableEntry& a, const TableEntry& b) { return a.bytes < b.bytes; });
  for ([[maybe_unused]] const TableEntry& entry : table) {
    // Every row is one whole sequence as the framing sees it, so looking up the framed
    // sequence is the longest-prefix match over the table.
    assert(FrameSequence(entry.bytes).frame == Frame::kComplete &&
           FrameSequence(entry.bytes).length == entry.bytes.size());
  }
  assert(std::adjacent_find(table.begin(), table.end(),
                            [](const TableEntry& a, const TableEntry& b) {
                              return a.bytes == b.bytes;
                            }) == table.end());
  return table;
}

const std::vector<TableEntry>& Table() {
  static const std::vector<TableEntry> table = ExpandTable();
  return table;
}

// The key of a complete sequence; one it does not know is 0, 0.
Key LookUp(std::string_view sequence, KeyFamily family) {
  for (const FamilyRow& entry : kFamilyRows) {
    if (entry.family == family && entry.row.bytes == sequence) return entry.row.key;
  }
  const std::vector<TableEntry>& table = Table();
  const auto it = std::lower_bound(
      table.begin(), table.end(), sequence,
      [](const TableEntry& entry, std::string_view value) { return entry.bytes < value; });
  if (it != table.end() && it->bytes == sequence) return it->key;
  return Ext(kUnknown);
}

// Settles the start of a sequence that got no further: ESC [ is Esc and then '[' (returns 1, so
// the '[' is decoded next), ESC O is Alt+O, anything longer is an unknown key.
std::size_t SettleIncomplete(std::string_view s, std::vector<int>& codes) {
  if (s.size() == 2 && s[1] == '[') {
    codes.push_back(kEsc);
    return 1;
  }
  if (s.size() == 2) {
    Emit(Ext(kLetterScan['o' - 'a']), codes);
    return 2;
  }
  Emit(Ext(kUnknown), codes);
  return s.size();
}

// Decodes `s`, which starts with ESC. Returns the bytes used, or 0 to wait for more.
std::size_t DecodeEscape(std::string_view s, bool settle, bool overlong, KeyFamily family,
                         std::vector<int>& codes) {
  if (s.size() == 1) {
    if (!settle) return 0;
    codes.push_back(kEsc);
    return 1;
  }
  const auto second = static_cast<unsigned char>(s[1]);
  if (second == '[' || second == 'O') {
    const Framing framing = FrameSequence(s);
    switch (framing.frame) {
      case Frame::kComplete:
        Emit(overlong ? Ext(kUnknown) : LookUp(s.substr(0, framing.length), family), codes);
        return framing.length;
      case Frame::kAborted:
        return framing.length;
      case Frame::kBroken:
        return SettleIncomplete(s.substr(0, framing.length), codes);
      case Frame::kNeedMore:
        return settle ? SettleIncomplete(s, codes) : 0;
    }
  }
  if (second >= 'a' && second <= 'z') {
    Emit(Ext(kLetterScan[second - 'a']), codes);
    return 2;
  }
  if (second >= 'A' && second <= 'Z') {
    Emit(Ext(kLetterScan[second - 'A']), codes);
    return 2;
  }
  if (second >= '1' && second <= '9') {
    Emit(Ext(kAltDigit1 + (second - '1')), codes);
    return 2;
  }
  if (second == '0') {
    Emit(Ext(kAltDigit1 + 9), codes);
    return 2;
  }
  // ESC ESC, ESC and a control byte, ESC and any other character: Esc, then that byte anew.
  codes.push_back(kEsc);
  return 1;
}

// Decodes `s`, which starts with a byte 0x80-0xFF, as UTF-8: a character becomes its code page
// 437 byte, or nothing where it has none. Returns the bytes used, or 0 to wait for more.
std::size_t DecodeUtf8(std::string_view s, bool settle, std::vector<int>& codes) {
  const Utf8Character read = FirstUtf8Character(s);
  switch (read.kind) {
    case Utf8Character::Kind::kCharacter:
      if (const int byte = UnicodeToCp437(read.character); byte > 0) codes.push_back(byte);
      return read.length;
    case Utf8Character::Kind::kInvalid:
      return read.length;  // dropped; decoding goes on at the byte that broke it off
    case Utf8Character::Kind::kIncomplete:
      return settle ? read.length : 0;  // cut short: wait, or drop it once settled
  }
  return read.length;
}

// Decodes the key at the start of `s`. Returns the bytes used, or 0 to wait for more.
std::size_t DecodeOne(std::string_view s, bool settle, bool overlong, KeyFamily family,
                      std::vector<int>& codes) {
  const auto b = static_cast<unsigned char>(s[0]);
  if (b == kEsc) return DecodeEscape(s, settle, overlong, family, codes);
  if (b >= 0x80) return DecodeUtf8(s, settle, codes);
  switch (b) {
    case 0x00:
      break;  // dropped
    case '\r':
    case '\n':
      codes.push_back(13);
      break;
    case 0x7F:
    case 0x08:
      codes.push_back(8);
      break;
    default: {
      const auto* control = std::find_if(std::begin(kControlRows), std::end(kControlRows),
                                         [b](const ControlRow& row) { return row.byte == b; });
      Emit(control != std::end(kControlRows) ? control->key : Chr(b), codes);
      break;
    }
  }
  return 1;
}

}  // namespace

std::vector<std::string> KeyTableSequences(KeyFamily family) {
  std::vector<std::string> sequences;
  if (family != KeyFamily::kCommon) {
    for (const FamilyRow& entry : kFamilyRows) {
      if (entry.family == family) sequences.emplace_back(entry.row.bytes);
    }
    return sequences;
  }
  for (const TableEntry& entry : Table()) sequences.push_back(entry.bytes);
  for (const ControlRow& row : kControlRows) sequences.emplace_back(1, static_cast<char>(row.byte));
  return sequences;
}

KeyDecoder::KeyDecoder(int escape_timeout_ms, KeyFamily family)
    : escape_timeout_ms_(escape_timeout_ms), family_(family) {
  Table();
  pending_.reserve(64);
  paste_.reserve(kLongestPaste);
}

void KeyDecoder::Drain(bool settle, std::vector<int>& codes) {
  while (!pending_.empty()) {
    if (!pasting_ && pending_.starts_with(kPasteStart)) {
      pasting_ = true;
      pending_.erase(0, kPasteStart.size());
      continue;
    }
    const std::size_t used = pasting_ ? TakePaste(settle, codes)
                                      : DecodeOne(pending_, settle, overlong_, family_, codes);
    if (used == 0) {
      if (pending_.size() >= kMaxSequence) overlong_ = true;
      return;
    }
    pending_.erase(0, used);
    overlong_ = false;
  }
}

std::size_t KeyDecoder::TakePaste(bool settle, std::vector<int>& codes) {
  const std::string_view s = pending_;
  const auto b = static_cast<unsigned char>(s[0]);
  if (b == kEsc) {
    if (s.starts_with(kPasteEnd)) {
      EndPaste(codes);
      return kPasteEnd.size();
    }
    if (kPasteEnd.starts_with(s)) return settle ? s.size() : 0;  // perhaps the end, cut short
  }
  if (b < 0x80) {
    AddToPaste(b);
    return 1;
  }
  const Utf8Character read = FirstUtf8Character(s);
  if (read.kind == Utf8Character::Kind::kIncomplete && !settle) return 0;
  // A character the code page lacks, and bytes that are not UTF-8, are a character no box takes.
  const int byte =
      read.kind == Utf8Character::Kind::kCharacter ? UnicodeToCp437(read.character) : 0;
  AddToPaste(byte > 0 ? byte : 0);
  return read.length;
}

void KeyDecoder::AddToPaste(int byte) {
  if (paste_.size() < kLongestPaste) paste_.push_back(static_cast<char>(byte));
}

void KeyDecoder::EndPaste(std::vector<int>& codes) {
  pasting_ = false;
  if (paste_.empty()) return;
  codes.push_back(kPasteCode);
  codes.push_back(static_cast<int>(paste_.size()));
  for (const char c : paste_) codes.push_back(static_cast<unsigned char>(c));
  paste_.clear();
}

void KeyDecoder::Feed(std::string_view bytes, std::vector<int>& codes) {
  for (const char byte : bytes) {
    // Past the cap, drop the oldest parameter byte (keeping ESC, the introducer and the first
    // byte after it) so that the held bytes stay bounded and the last two still tell the end.
    if (overlong_) pending_.erase(3, 1);
    pending_.push_back(byte);
    Drain(false, codes);
  }
  if (!bytes.empty()) quiet_ms_ = 0;
}

void KeyDecoder::Elapse(int milliseconds, std::vector<int>& codes) {
  if (!Pending()) {
    quiet_ms_ = 0;
    return;
  }
  if (milliseconds > 0) {
    const int step = std::min(milliseconds, escape_timeout_ms_);  // no overflow
    quiet_ms_ = std::min(quiet_ms_ + step, escape_timeout_ms_);
  }
  if (quiet_ms_ >= escape_timeout_ms_) {
    Drain(true, codes);
    if (pasting_) EndPaste(codes);  // its end never came
    quiet_ms_ = 0;
  }
}

int KeyDecoder::MillisecondsUntilSettled() const {
  if (!Pending()) return -1;
  return std::max(0, escape_timeout_ms_ - quiet_ms_);
}

}  // namespace platform
