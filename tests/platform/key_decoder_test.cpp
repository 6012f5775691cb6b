/*
 * Checks that the bytes a terminal sends for a key become the codes a PC keyboard gives: one value
 * for an ordinary key, 0 and a second value for an extended one. A hand-written list of keys,
 * widened with generated modifier combinations, is fed to decoders whole, byte by byte and run
 * together, and is also compared with the decoder's own table. The remaining tests cover what a
 * list cannot: pastes, timeouts, broken or unknown sequences and UTF-8. Time passes only through
 * Elapse, so no test sleeps. A decoder keeps unfinished input between calls, so within a test the
 * order of feeds and elapses matters.
 */
#include "platform/key_decoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace platform {
namespace {

using Codes = std::vector<int>;

// The bytes with control and non-ASCII bytes as \xNN, for failure messages.
std::string Printable(std::string_view bytes) {
  std::string out;
  for (const char c : bytes) {
    // Without the cast a byte from 0x80 up could be negative as a char: it would fail the range
    // test but print sign-extended, with more than two digits.
    const auto b = static_cast<unsigned char>(c);
    if (b >= 0x20 && b < 0x7F) {
      out.push_back(c);
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02x", b);
      out += hex;
    }
  }
  return out;
}

// The result holds only the codes this call produced. Bytes that do not yet make a key stay in the
// decoder, so an empty result together with Pending() means it is still waiting.
Codes FeedAll(KeyDecoder& decoder, std::string_view bytes) {
  Codes codes;
  decoder.Feed(bytes, codes);
  return codes;
}

// Tells the decoder that this much time has passed and returns what that settles. Several calls
// without a feed between them add up, so kTimeout - 1 followed by 1 reaches the timeout exactly.
Codes ElapseFor(KeyDecoder& decoder, int milliseconds) {
  Codes codes;
  decoder.Elapse(milliseconds, codes);
  return codes;
}

// One key as one terminal sends it. The bytes and codes are what is tested; the key name serves
// only failure messages.
struct KeyCase {
  // Also selects the decoder's table through FamilyOf, so the spelling matters for "linux" and
  // "urxvt".
  const char* family;
  std::string key;
  std::string bytes;
  // An extended key is a 0 and its code, as {0, 59} for F1; an ordinary key is its single
  // character code, as {13} for Enter.
  Codes codes;
};

// xterm's modifier parameter, 1 + Shift 1 + Alt 2 + Ctrl 4, and the PC code of F1 that each
// combination gives: the PC has one code per F key for Shift, for Ctrl and for Alt, and where
// several are held Alt goes before Ctrl before Shift.
struct Modifier {
  // The character as it stands in the sequence, a digit from '2' to '8', not a number.
  char parameter;
  const char* name;
  // Relies on the ten codes of a modifier being consecutive: with Ctrl, F1 is 94 and F10 is 103.
  int f1;  // F2 ... F10 follow it
};
// All seven combinations of the three modifiers. Ctrl+Alt is 1 + 4 + 2 = '7' and gives 104 because
// Alt wins; Ctrl+Shift is 1 + 4 + 1 = '6' and gives 94 because Ctrl beats Shift.
constexpr Modifier kModifiers[] = {
    {'2', "Shift", 84},       {'3', "Alt", 104},      {'4', "Shift+Alt", 104},
    {'5', "Ctrl", 94},        {'6', "Ctrl+Shift", 94}, {'7', "Ctrl+Alt", 104},
    {'8', "Ctrl+Shift+Alt", 104},
};

// The sequence `form` with its '%' replaced by the modifier's parameter.
std::string WithModifier(std::string form, const Modifier& modifier) {
  // The form must contain a '%', and only the first one is replaced. It is taken by value, so the
  // caller's table entry is left alone. With Ctrl, the form for F5 becomes ESC [15;5~.
  form[form.find('%')] = modifier.parameter;
  return form;
}

// `cases` and the modified F keys and cursor keys in the forms that carry the modifier parameter.
std::vector<KeyCase> WithModifiedKeys(std::vector<KeyCase> cases) {
  // A key's sequence with a gap for the modifier. F keys change their code with the modifier, so
  // they give a number from which the code is worked out; cursor and paging keys keep their plain
  // code under every modifier.
  struct Form {
    const char* family;
    const char* key;
    const char* bytes;
    int f_key;  // 1 to 10; 0: a cursor or paging key, read unmodified
    // Used only when f_key is 0, so it is left empty for the F keys.
    Codes plain;
  };
  const Form forms[] = {
      // xterm's PC-style function keys (also VTE, konsole and tmux).
      {"xterm", "F1", "\x1b[1;%P", 1, {}},
      {"xterm", "F2", "\x1b[1;%Q", 2, {}},
      {"xterm", "F3", "\x1b[1;%R", 3, {}},
      {"xterm", "F4", "\x1b[1;%S", 4, {}},
      {"xterm", "F5", "\x1b[15;%~", 5, {}},
      {"xterm", "F6", "\x1b[17;%~", 6, {}},
      {"xterm", "F7", "\x1b[18;%~", 7, {}},
      {"xterm", "F8", "\x1b[19;%~", 8, {}},
      {"xterm", "F9", "\x1b[20;%~", 9, {}},
      {"xterm", "F10", "\x1b[21;%~", 10, {}},
      {"xterm", "Up", "\x1b[1;%A", 0, {0, 72}},
      {"xterm", "Down", "\x1b[1;%B", 0, {0, 80}},
      {"xterm", "Right", "\x1b[1;%C", 0, {0, 77}},
      {"xterm", "Left", "\x1b[1;%D", 0, {0, 75}},
      {"xterm", "Home", "\x1b[1;%H", 0, {0, 71}},
      {"xterm", "End", "\x1b[1;%F", 0, {0, 79}},
      {"xterm", "PgUp", "\x1b[5;%~", 0, {0, 73}},
      {"xterm", "PgDn", "\x1b[6;%~", 0, {0, 81}},
      // konsole's F1-F4: SS3 with the parameter alone.
      {"konsole", "F1", "\x1bO%P", 1, {}},
      {"konsole", "F2", "\x1bO%Q", 2, {}},
      {"konsole", "F3", "\x1bO%R", 3, {}},
      {"konsole", "F4", "\x1bO%S", 4, {}},
      // VTE before 0.35: SS3 1;m P-S.
      {"VTE", "F1 (before 0.35)", "\x1bO1;%P", 1, {}},
      {"VTE", "F2 (before 0.35)", "\x1bO1;%Q", 2, {}},
      {"VTE", "F3 (before 0.35)", "\x1bO1;%R", 3, {}},
      {"VTE", "F4 (before 0.35)", "\x1bO1;%S", 4, {}},
      // xterm's Sun function keys: the parameter before the 'z'.
      {"xterm sun", "F1", "\x1b[224;%z", 1, {}},
      {"xterm sun", "F2", "\x1b[225;%z", 2, {}},
      {"xterm sun", "F3", "\x1b[226;%z", 3, {}},
      {"xterm sun", "F4", "\x1b[227;%z", 4, {}},
      {"xterm sun", "F5", "\x1b[228;%z", 5, {}},
      {"xterm sun", "F6", "\x1b[229;%z", 6, {}},
      {"xterm sun", "F7", "\x1b[230;%z", 7, {}},
      {"xterm sun", "F8", "\x1b[231;%z", 8, {}},
      {"xterm sun", "F9", "\x1b[232;%z", 9, {}},
      {"xterm sun", "F10", "\x1b[233;%z", 10, {}},
      {"xterm sun", "Home", "\x1b[214;%z", 0, {0, 71}},
      {"xterm sun", "End", "\x1b[220;%z", 0, {0, 79}},
      {"xterm sun", "PgUp", "\x1b[216;%z", 0, {0, 73}},
      {"xterm sun", "PgDn", "\x1b[222;%z", 0, {0, 81}},
  };
  // Every form is combined with every modifier, and the results are added after the rows passed
  // in. Some repeat a hand-written row, which is harmless: the hand-written codes then check the
  // computed ones independently.
  for (const Form& form : forms) {
    for (const Modifier& modifier : kModifiers) {
      // Ctrl+F8 is 94 + 8 - 1 = 101 and Shift+F7 is 84 + 7 - 1 = 90, the same codes the
      // hand-written rows give for those keys.
      const Codes codes = form.f_key ? Codes{0, modifier.f1 + form.f_key - 1} : form.plain;
      cases.push_back({form.family, std::string(modifier.name) + "+" + form.key,
                       WithModifier(form.bytes, modifier), codes});
    }
  }
  return cases;
}

// Every key the programs use, family by family, as the bytes each terminal sends (its terminfo
// entry, its manual or its keymap source; docs/keys.md has the families side by side) and the
// PC codes the programs read. Written out from those sources, not from the decoder's table.
const std::vector<KeyCase>& KeyCases() {
  // Built on the first call and kept for the whole run. Callers rely on getting the same vector
  // each time: one test compares an iterator from one call with the end from another, and keeps it
  // while it goes on using the row.
  static const std::vector<KeyCase> cases = WithModifiedKeys({
      // xterm
      {"xterm", "F1", "\x1bOP", {0, 59}},
      {"xterm", "F2", "\x1bOQ", {0, 60}},
      {"xterm", "F3", "\x1bOR", {0, 61}},
      {"xterm", "F4", "\x1bOS", {0, 62}},
      {"xterm", "F5", "\x1b[15~", {0, 63}},
      {"xterm", "F6", "\x1b[17~", {0, 64}},
      {"xterm", "F7", "\x1b[18~", {0, 65}},
      {"xterm", "F8", "\x1b[19~", {0, 66}},
      {"xterm", "F9", "\x1b[20~", {0, 67}},
      {"xterm", "F10", "\x1b[21~", {0, 68}},
      {"xterm", "Shift+F7", "\x1b[18;2~", {0, 90}},
      {"xterm", "Ctrl+F8", "\x1b[19;5~", {0, 101}},
      {"xterm", "Ctrl+F10", "\x1b[21;5~", {0, 103}},
      {"xterm", "Shift+F1", "\x1b[1;2P", {0, 84}},
      {"xterm", "Shift+F4", "\x1b[1;2S", {0, 87}},
      {"xterm", "Shift+F5", "\x1b[15;2~", {0, 88}},
      {"xterm", "Shift+F10", "\x1b[21;2~", {0, 93}},
      {"xterm", "Ctrl+F1", "\x1b[1;5P", {0, 94}},
      {"xterm", "Ctrl+F2", "\x1b[1;5Q", {0, 95}},
      {"xterm", "Ctrl+F6", "\x1b[17;5~", {0, 99}},
      {"xterm", "Ctrl+F9", "\x1b[20;5~", {0, 102}},
      {"xterm", "Alt+F1", "\x1b[1;3P", {0, 104}},
      {"xterm", "Alt+F3", "\x1b[1;3R", {0, 106}},
      {"xterm", "Alt+F7", "\x1b[18;3~", {0, 110}},
      {"xterm", "Alt+F10", "\x1b[21;3~", {0, 113}},
      {"xterm", "Ctrl+Shift+F10", "\x1b[21;6~", {0, 103}},
      {"xterm", "Ctrl+Alt+F8", "\x1b[19;7~", {0, 111}},
      {"xterm", "Up n", "\x1b[A", {0, 72}},
      {"xterm", "Down n", "\x1b[B", {0, 80}},
      {"xterm", "Right n", "\x1b[C", {0, 77}},
      {"xterm", "Left n", "\x1b[D", {0, 75}},
      {"xterm", "Up a", "\x1bOA", {0, 72}},
      {"xterm", "Down a", "\x1bOB", {0, 80}},
      {"xterm", "Right a", "\x1bOC", {0, 77}},
      {"xterm", "Left a", "\x1bOD", {0, 75}},
      {"xterm", "Home n", "\x1b[H", {0, 71}},
      {"xterm", "Home a", "\x1bOH", {0, 71}},
      {"xterm", "End n", "\x1b[F", {0, 79}},
      {"xterm", "End a", "\x1bOF", {0, 79}},
      {"xterm", "PgUp", "\x1b[5~", {0, 73}},
      {"xterm", "PgDn", "\x1b[6~", {0, 81}},
      {"xterm", "Ctrl+Up", "\x1b[1;5A", {0, 72}},
      {"xterm", "Shift+Down", "\x1b[1;2B", {0, 80}},
      {"xterm", "Alt+Right", "\x1b[1;3C", {0, 77}},
      {"xterm", "Ctrl+Shift+Left", "\x1b[1;6D", {0, 75}},
      {"xterm", "Shift+Home", "\x1b[1;2H", {0, 71}},
      {"xterm", "Ctrl+End", "\x1b[1;5F", {0, 79}},
      {"xterm", "Ctrl+PgUp", "\x1b[5;5~", {0, 73}},
      {"xterm", "Ctrl+PgDn", "\x1b[6;5~", {0, 81}},
      {"xterm", "Enter", "\r", {13}},
      {"xterm", "Backspace", "\x7f", {8}},
      {"xterm", "Ctrl+Backspace", "\x08", {8}},
      {"xterm", "Tab", "\t", {9}},
      {"xterm", "Alt+X (metaSendsEscape)", "\x1bx", {0, 45}},
      {"xterm", "keypad Enter a", "\x1bOM", {13}},

      // xterm's VT220 keyboard (-kt vt220, or its menu) and its legacy one: Ctrl adds ten to the
      // F key's number, Shift is not sent, nor a modifier with the cursor keys. Read from a real
      // xterm.
      {"xterm vt220", "F1", "\x1bOP", {0, 59}},
      {"xterm vt220", "F7", "\x1b[18~", {0, 65}},
      {"xterm vt220", "Shift+F7 (as F7)", "\x1b[18~", {0, 65}},
      {"xterm vt220", "Ctrl+F7 (F17)", "\x1b[31~", {0, 90}},
      {"xterm vt220", "Ctrl+F8 (F18)", "\x1b[32~", {0, 101}},
      {"xterm vt220", "F10", "\x1b[21~", {0, 68}},
      {"xterm vt220", "Ctrl+F10 (F20)", "\x1b[34~", {0, 103}},
      {"xterm vt220", "Home", "\x1b[1~", {0, 71}},
      {"xterm vt220", "End", "\x1b[4~", {0, 79}},
      {"xterm vt220", "Ctrl+Up", "\x1b[A", {0, 72}},
      {"xterm legacy", "F1", "\x1b[11~", {0, 59}},
      {"xterm legacy", "F4", "\x1b[14~", {0, 62}},
      {"xterm legacy", "Ctrl+F8 (F18)", "\x1b[32~", {0, 101}},
      {"xterm legacy", "Ctrl+F10 (F20)", "\x1b[34~", {0, 103}},
      {"xterm legacy", "Home", "\x1b[H", {0, 71}},
      // xterm's Sun function keys (-kt sun, or its menu).
      {"xterm sun", "F1", "\x1b[224z", {0, 59}},
      {"xterm sun", "F2", "\x1b[225z", {0, 60}},
      {"xterm sun", "F3", "\x1b[226z", {0, 61}},
      {"xterm sun", "F4", "\x1b[227z", {0, 62}},
      {"xterm sun", "F5", "\x1b[228z", {0, 63}},
      {"xterm sun", "F6", "\x1b[229z", {0, 64}},
      {"xterm sun", "F7", "\x1b[230z", {0, 65}},
      {"xterm sun", "F8", "\x1b[231z", {0, 66}},
      {"xterm sun", "F9", "\x1b[232z", {0, 67}},
      {"xterm sun", "F10", "\x1b[233z", {0, 68}},
      {"xterm sun", "Home", "\x1b[214z", {0, 71}},
      {"xterm sun", "End", "\x1b[220z", {0, 79}},
      {"xterm sun", "PgUp", "\x1b[216z", {0, 73}},
      {"xterm sun", "PgDn", "\x1b[222z", {0, 81}},
      {"xterm sun", "Up", "\x1bOA", {0, 72}},

      // VTE (its own entry matches xterm for every key)
      {"VTE", "F1", "\x1bOP", {0, 59}},
      {"VTE", "F4", "\x1bOS", {0, 62}},
      {"VTE", "F5", "\x1b[15~", {0, 63}},
      {"VTE", "F10", "\x1b[21~", {0, 68}},
      {"VTE", "Shift+F7", "\x1b[18;2~", {0, 90}},
      {"VTE", "Ctrl+F8", "\x1b[19;5~", {0, 101}},
      {"VTE", "Ctrl+F10", "\x1b[21;5~", {0, 103}},
      {"VTE", "Ctrl+F1 (before 0.35)", "\x1bO1;5P", {0, 94}},
      {"VTE", "Shift+F2 (before 0.35)", "\x1bO1;2Q", {0, 85}},
      {"VTE", "Alt+F4 (before 0.35)", "\x1bO1;3S", {0, 107}},
      {"VTE", "Ctrl+F3", "\x1b[1;5R", {0, 96}},
      {"VTE", "Up n", "\x1b[A", {0, 72}},
      {"VTE", "Left a", "\x1bOD", {0, 75}},
      {"VTE", "Home n", "\x1b[H", {0, 71}},
      {"VTE", "Home a", "\x1bOH", {0, 71}},
      {"VTE", "End n", "\x1b[F", {0, 79}},
      {"VTE", "End a", "\x1bOF", {0, 79}},
      {"VTE", "PgUp", "\x1b[5~", {0, 73}},
      {"VTE", "PgDn", "\x1b[6~", {0, 81}},
      {"VTE", "Backspace", "\x7f", {8}},
      {"VTE", "Alt+X", "\x1bx", {0, 45}},

      // konsole
      {"konsole", "F1", "\x1bOP", {0, 59}},
      {"konsole", "F3", "\x1bOR", {0, 61}},
      {"konsole", "F6", "\x1b[17~", {0, 64}},
      {"konsole", "F10", "\x1b[21~", {0, 68}},
      {"konsole", "Shift+F7", "\x1b[18;2~", {0, 90}},
      {"konsole", "Ctrl+F8", "\x1b[19;5~", {0, 101}},
      {"konsole", "Ctrl+F10", "\x1b[21;5~", {0, 103}},
      {"konsole", "Ctrl+F1", "\x1bO5P", {0, 94}},
      {"konsole", "Shift+F2", "\x1bO2Q", {0, 85}},
      {"konsole", "Alt+F3", "\x1bO3R", {0, 106}},
      {"konsole", "Ctrl+F4", "\x1bO5S", {0, 97}},
      {"konsole", "Down n", "\x1b[B", {0, 80}},
      {"konsole", "Right a", "\x1bOC", {0, 77}},
      {"konsole", "Home n", "\x1b[H", {0, 71}},
      {"konsole", "Home a", "\x1bOH", {0, 71}},
      {"konsole", "End n", "\x1b[F", {0, 79}},
      {"konsole", "End a", "\x1bOF", {0, 79}},
      {"konsole", "PgUp", "\x1b[5~", {0, 73}},
      {"konsole", "PgDn", "\x1b[6~", {0, 81}},
      {"konsole", "Backspace", "\x7f", {8}},
      {"konsole", "Alt+X", "\x1bx", {0, 45}},

      // rxvt-unicode
      {"urxvt", "F1", "\x1b[11~", {0, 59}},
      {"urxvt", "F2", "\x1b[12~", {0, 60}},
      {"urxvt", "F3", "\x1b[13~", {0, 61}},
      {"urxvt", "F4", "\x1b[14~", {0, 62}},
      {"urxvt", "F5", "\x1b[15~", {0, 63}},
      {"urxvt", "F6", "\x1b[17~", {0, 64}},
      {"urxvt", "F7", "\x1b[18~", {0, 65}},
      {"urxvt", "F8", "\x1b[19~", {0, 66}},
      {"urxvt", "F9", "\x1b[20~", {0, 67}},
      {"urxvt", "F10", "\x1b[21~", {0, 68}},
      {"urxvt", "Shift+F1", "\x1b[23~", {0, 84}},
      {"urxvt", "Shift+F2", "\x1b[24~", {0, 85}},
      {"urxvt", "Shift+F3", "\x1b[25~", {0, 86}},
      {"urxvt", "Shift+F4", "\x1b[26~", {0, 87}},
      {"urxvt", "Shift+F5", "\x1b[28~", {0, 88}},
      {"urxvt", "Shift+F6", "\x1b[29~", {0, 89}},
      {"urxvt", "Shift+F7", "\x1b[31~", {0, 90}},
      {"urxvt", "Shift+F8", "\x1b[32~", {0, 91}},
      {"urxvt", "Shift+F9", "\x1b[33~", {0, 92}},
      {"urxvt", "Shift+F10", "\x1b[34~", {0, 93}},
      {"urxvt", "Ctrl+F1", "\x1b[11^", {0, 94}},
      {"urxvt", "Ctrl+F5", "\x1b[15^", {0, 98}},
      {"urxvt", "Ctrl+F6", "\x1b[17^", {0, 99}},
      {"urxvt", "Ctrl+F8", "\x1b[19^", {0, 101}},
      {"urxvt", "Ctrl+F10", "\x1b[21^", {0, 103}},
      {"urxvt", "Shift+F1 ($)", "\x1b[11$", {0, 84}},
      {"urxvt", "Shift+F7 ($)", "\x1b[18$", {0, 90}},
      {"urxvt", "Shift+F10 ($)", "\x1b[21$", {0, 93}},
      {"urxvt", "Ctrl+F2", "\x1b[12^", {0, 95}},
      {"urxvt", "Ctrl+F3", "\x1b[13^", {0, 96}},
      {"urxvt", "Ctrl+F4", "\x1b[14^", {0, 97}},
      {"urxvt", "Ctrl+F7", "\x1b[18^", {0, 100}},
      {"urxvt", "Ctrl+F9", "\x1b[20^", {0, 102}},
      {"urxvt", "Shift+F2 ($)", "\x1b[12$", {0, 85}},
      {"urxvt", "Shift+F3 ($)", "\x1b[13$", {0, 86}},
      {"urxvt", "Shift+F4 ($)", "\x1b[14$", {0, 87}},
      {"urxvt", "Shift+F5 ($)", "\x1b[15$", {0, 88}},
      {"urxvt", "Shift+F6 ($)", "\x1b[17$", {0, 89}},
      {"urxvt", "Shift+F8 ($)", "\x1b[19$", {0, 91}},
      {"urxvt", "Shift+F9 ($)", "\x1b[20$", {0, 92}},
      {"urxvt", "Up n", "\x1b[A", {0, 72}},
      {"urxvt", "Down n", "\x1b[B", {0, 80}},
      {"urxvt", "Right n", "\x1b[C", {0, 77}},
      {"urxvt", "Left n", "\x1b[D", {0, 75}},
      {"urxvt", "Up a", "\x1bOA", {0, 72}},
      {"urxvt", "Down a", "\x1bOB", {0, 80}},
      {"urxvt", "Right a", "\x1bOC", {0, 77}},
      {"urxvt", "Left a", "\x1bOD", {0, 75}},
      {"urxvt", "Home", "\x1b[7~", {0, 71}},
      {"urxvt", "End", "\x1b[8~", {0, 79}},
      {"urxvt", "Shift+Home", "\x1b[7$", {0, 71}},
      {"urxvt", "Shift+End", "\x1b[8$", {0, 79}},
      {"urxvt", "Shift+PgUp", "\x1b[5$", {0, 73}},
      {"urxvt", "Shift+PgDn", "\x1b[6$", {0, 81}},
      {"urxvt", "Ctrl+Home", "\x1b[7^", {0, 71}},
      {"urxvt", "Ctrl+End", "\x1b[8^", {0, 79}},
      {"urxvt", "Ctrl+PgUp", "\x1b[5^", {0, 73}},
      {"urxvt", "Ctrl+PgDn", "\x1b[6^", {0, 81}},
      {"urxvt", "Ctrl+Shift+Home", "\x1b[7@", {0, 71}},
      {"urxvt", "Ctrl+Shift+End", "\x1b[8@", {0, 79}},
      {"urxvt", "Ctrl+Shift+PgUp", "\x1b[5@", {0, 73}},
      {"urxvt", "Ctrl+Shift+PgDn", "\x1b[6@", {0, 81}},
      {"urxvt", "Shift+Up", "\x1b[a", {0, 72}},
      {"urxvt", "Shift+Down", "\x1b[b", {0, 80}},
      {"urxvt", "Shift+Right", "\x1b[c", {0, 77}},
      {"urxvt", "Shift+Left", "\x1b[d", {0, 75}},
      {"urxvt", "Ctrl+Up", "\x1bOa", {0, 72}},
      {"urxvt", "Ctrl+Down", "\x1bOb", {0, 80}},
      {"urxvt", "Ctrl+Right", "\x1bOc", {0, 77}},
      {"urxvt", "Ctrl+Left", "\x1bOd", {0, 75}},
      {"urxvt", "PgUp", "\x1b[5~", {0, 73}},
      {"urxvt", "PgDn", "\x1b[6~", {0, 81}},
      {"urxvt", "keypad Home", "\x1bOw", {0, 71}},
      {"urxvt", "keypad Up", "\x1bOx", {0, 72}},
      {"urxvt", "keypad PgUp", "\x1bOy", {0, 73}},
      {"urxvt", "keypad Left", "\x1bOt", {0, 75}},
      {"urxvt", "keypad Right", "\x1bOv", {0, 77}},
      {"urxvt", "keypad End", "\x1bOq", {0, 79}},
      {"urxvt", "keypad Down", "\x1bOr", {0, 80}},
      {"urxvt", "keypad PgDn", "\x1bOs", {0, 81}},
      {"urxvt", "keypad Enter", "\x1bOM", {13}},
      {"urxvt", "keypad *", "\x1bOj", {'*'}},
      {"urxvt", "keypad +", "\x1bOk", {'+'}},
      {"urxvt", "keypad -", "\x1bOm", {'-'}},
      {"urxvt", "keypad /", "\x1bOo", {'/'}},
      {"urxvt", "Enter", "\r", {13}},
      {"urxvt", "Backspace", "\x7f", {8}},
      {"urxvt", "Backspace (DECBKM)", "\x08", {8}},
      {"urxvt", "Tab", "\t", {9}},
      {"urxvt", "Alt+X", "\x1bx", {0, 45}},

      // Linux console (kernel keymap)
      {"linux", "F1", "\x1b[[A", {0, 59}},
      {"linux", "F2", "\x1b[[B", {0, 60}},
      {"linux", "F3", "\x1b[[C", {0, 61}},
      {"linux", "F4", "\x1b[[D", {0, 62}},
      {"linux", "F5", "\x1b[[E", {0, 63}},
      {"linux", "F6", "\x1b[17~", {0, 64}},
      {"linux", "F7", "\x1b[18~", {0, 65}},
      {"linux", "F8", "\x1b[19~", {0, 66}},
      {"linux", "F9", "\x1b[20~", {0, 67}},
      {"linux", "F10", "\x1b[21~", {0, 68}},
      {"linux", "Shift+F1", "\x1b[23~", {0, 84}},
      {"linux", "Shift+F2", "\x1b[24~", {0, 85}},
      {"linux", "Shift+F3", "\x1b[25~", {0, 86}},
      {"linux", "Shift+F4", "\x1b[26~", {0, 87}},
      {"linux", "Shift+F5", "\x1b[28~", {0, 88}},
      {"linux", "Shift+F6", "\x1b[29~", {0, 89}},
      {"linux", "Shift+F7", "\x1b[31~", {0, 90}},
      {"linux", "Shift+F8", "\x1b[32~", {0, 91}},
      // kbd's keymaps number Shift+F1 as F13, so Shift+F7 is F19, CSI 33~: on the console it is
      // read as Shift+F7, though the built-in map sends it for Shift+F9 (which no screen uses).
      {"linux", "Shift+F7 (kbd keymaps)", "\x1b[33~", {0, 90}},
      {"linux", "Shift+F10", "\x1b[34~", {0, 93}},
      {"linux", "Shift+F7 (KT_CSI)", "\x1b[18;2~", {0, 90}},
      {"linux", "Up n", "\x1b[A", {0, 72}},
      {"linux", "Down n", "\x1b[B", {0, 80}},
      {"linux", "Right n", "\x1b[C", {0, 77}},
      {"linux", "Left n", "\x1b[D", {0, 75}},
      {"linux", "Up a", "\x1bOA", {0, 72}},
      {"linux", "Down a", "\x1bOB", {0, 80}},
      {"linux", "Right a", "\x1bOC", {0, 77}},
      {"linux", "Left a", "\x1bOD", {0, 75}},
      {"linux", "Home", "\x1b[1~", {0, 71}},
      {"linux", "End", "\x1b[4~", {0, 79}},
      {"linux", "PgUp", "\x1b[5~", {0, 73}},
      {"linux", "PgDn", "\x1b[6~", {0, 81}},
      {"linux", "keypad Home", "\x1bOw", {0, 71}},
      {"linux", "keypad Up", "\x1bOx", {0, 72}},
      {"linux", "keypad PgUp", "\x1bOy", {0, 73}},
      {"linux", "keypad Left", "\x1bOt", {0, 75}},
      {"linux", "keypad Right", "\x1bOv", {0, 77}},
      {"linux", "keypad End", "\x1bOq", {0, 79}},
      {"linux", "keypad Down", "\x1bOr", {0, 80}},
      {"linux", "keypad PgDn", "\x1bOs", {0, 81}},
      {"linux", "keypad Enter", "\x1bOM", {13}},
      {"linux", "Enter", "\r", {13}},
      {"linux", "Backspace", "\x7f", {8}},
      {"linux", "Tab", "\t", {9}},
      {"linux", "Alt+X", "\x1bx", {0, 45}},

      // tmux (xterm style, whatever the outer terminal)
      {"tmux", "F1", "\x1bOP", {0, 59}},
      {"tmux", "F2", "\x1bOQ", {0, 60}},
      {"tmux", "F3", "\x1bOR", {0, 61}},
      {"tmux", "F4", "\x1bOS", {0, 62}},
      {"tmux", "F5", "\x1b[15~", {0, 63}},
      {"tmux", "F6", "\x1b[17~", {0, 64}},
      {"tmux", "F7", "\x1b[18~", {0, 65}},
      {"tmux", "F8", "\x1b[19~", {0, 66}},
      {"tmux", "F9", "\x1b[20~", {0, 67}},
      {"tmux", "F10", "\x1b[21~", {0, 68}},
      {"tmux", "Shift+F7", "\x1b[18;2~", {0, 90}},
      {"tmux", "Ctrl+F8", "\x1b[19;5~", {0, 101}},
      {"tmux", "Ctrl+F10", "\x1b[21;5~", {0, 103}},
      {"tmux", "Up n", "\x1b[A", {0, 72}},
      {"tmux", "Down n", "\x1b[B", {0, 80}},
      {"tmux", "Right n", "\x1b[C", {0, 77}},
      {"tmux", "Left n", "\x1b[D", {0, 75}},
      {"tmux", "Up a", "\x1bOA", {0, 72}},
      {"tmux", "Down a", "\x1bOB", {0, 80}},
      {"tmux", "Right a", "\x1bOC", {0, 77}},
      {"tmux", "Left a", "\x1bOD", {0, 75}},
      {"tmux", "Home", "\x1b[1~", {0, 71}},
      {"tmux", "End", "\x1b[4~", {0, 79}},
      {"tmux", "PgUp", "\x1b[5~", {0, 73}},
      {"tmux", "PgDn", "\x1b[6~", {0, 81}},
      {"tmux", "Ctrl+Up", "\x1b[1;5A", {0, 72}},
      {"tmux", "Enter", "\r", {13}},
      {"tmux", "Backspace", "\x7f", {8}},
      {"tmux", "Tab", "\t", {9}},
      {"tmux", "Alt+X", "\x1bx", {0, 45}},

      // GNU screen
      {"screen", "F1", "\x1bOP", {0, 59}},
      {"screen", "F2", "\x1bOQ", {0, 60}},
      {"screen", "F3", "\x1bOR", {0, 61}},
      {"screen", "F4", "\x1bOS", {0, 62}},
      {"screen", "F5", "\x1b[15~", {0, 63}},
      {"screen", "F6", "\x1b[17~", {0, 64}},
      {"screen", "F7", "\x1b[18~", {0, 65}},
      {"screen", "F8", "\x1b[19~", {0, 66}},
      {"screen", "F9", "\x1b[20~", {0, 67}},
      {"screen", "F10", "\x1b[21~", {0, 68}},
      {"screen", "Up n", "\x1b[A", {0, 72}},
      {"screen", "Down n", "\x1b[B", {0, 80}},
      {"screen", "Right n", "\x1b[C", {0, 77}},
      {"screen", "Left n", "\x1b[D", {0, 75}},
      {"screen", "Up a", "\x1bOA", {0, 72}},
      {"screen", "Down a", "\x1bOB", {0, 80}},
      {"screen", "Right a", "\x1bOC", {0, 77}},
      {"screen", "Left a", "\x1bOD", {0, 75}},
      {"screen", "Home", "\x1b[1~", {0, 71}},
      {"screen", "End", "\x1b[4~", {0, 79}},
      {"screen", "PgUp", "\x1b[5~", {0, 73}},
      {"screen", "PgDn", "\x1b[6~", {0, 81}},
      {"screen", "Enter", "\r", {13}},
      {"screen", "Backspace", "\x7f", {8}},
      {"screen", "Tab", "\t", {9}},
      {"screen", "Alt+X (outer bytes)", "\x1bx", {0, 45}},

      // Any keyboard, every family: the control keys for the past-performance pages' own.
      {"any", "Ctrl+D (Ctrl+F10)", "\x04", {0, 103}},
      {"any", "Ctrl+N (Shift+F7)", "\x0e", {0, 90}},
      {"any", "Ctrl+Y (Ctrl+F8)", "\x19", {0, 101}},
      {"urxvt", "Ctrl+D (Ctrl+F10)", "\x04", {0, 103}},
      {"linux", "Ctrl+N (Shift+F7)", "\x0e", {0, 90}},
      {"linux", "Ctrl+Y (Ctrl+F8)", "\x19", {0, 101}},
  });
  return cases;
}

// Gives the family, the key and the printable bytes, which is needed to tell failures apart
// because many rows share a key name or even the same bytes.
std::string Describe(const KeyCase& c) {
  return std::string(c.family) + " " + c.key + ": \"" + Printable(c.bytes) + "\"";
}

// Chooses the decoder setting under which a row's bytes have the listed meaning. Only the Linux
// console and urxvt have their own; the rest, including "any", "tmux" and "xterm vt220", use the
// common one.
KeyFamily FamilyOf(const KeyCase& c) {
  // The view makes the comparisons below compare text; with the plain pointer they would compare
  // addresses.
  const std::string_view family = c.family;
  if (family == "linux") return KeyFamily::kLinuxConsole;
  if (family == "urxvt") return KeyFamily::kRxvt;
  return KeyFamily::kCommon;
}

constexpr int kTimeout = KeyDecoder::kDefaultEscapeTimeoutMs;

TEST(KeyDecoderTest, EveryFamilyEveryKeyInOneFeed) {
  for (const KeyCase& c : KeyCases()) {
    SCOPED_TRACE(Describe(c));
    // A new decoder for each row keeps unfinished input of one key from spoiling the next.
    KeyDecoder decoder(kTimeout, FamilyOf(c));
    EXPECT_EQ(FeedAll(decoder, c.bytes), c.codes);
    // A complete key must be reported at once, without waiting for the timeout, and nothing may be
    // left that time could later turn into another key.
    EXPECT_FALSE(decoder.Pending());
    EXPECT_EQ(ElapseFor(decoder, 1000), Codes{});
  }
}

// The same keys with each byte in its own feed, so every sequence is cut at every possible place.
// No time passes between the bytes, so the timeout plays no part.
TEST(KeyDecoderTest, EveryFamilyEveryKeyByteByByte) {
  for (const KeyCase& c : KeyCases()) {
    SCOPED_TRACE(Describe(c));
    KeyDecoder decoder(kTimeout, FamilyOf(c));
    Codes codes;
    // The view points at the loop's own copy of the byte, which is gone after the iteration, so a
    // started sequence survives only if the decoder keeps it itself. The codes of all feeds
    // collect in one vector, where a code given too early would show as an extra value.
    for (const char byte : c.bytes) decoder.Feed(std::string_view(&byte, 1), codes);
    EXPECT_EQ(codes, c.codes);
    EXPECT_FALSE(decoder.Pending());
  }
}

TEST(KeyDecoderTest, EveryFamilyEveryKeyBackToBack) {
  // A terminal may deliver several keys in one read: each must end where the next begins.
  for (const KeyFamily family : {KeyFamily::kCommon, KeyFamily::kRxvt, KeyFamily::kLinuxConsole}) {
    // All keys of one family are joined into one input and their codes into one list, so a key
    // that takes a byte too many or too few shifts everything after it.
    std::string bytes;
    Codes expected;
    for (const KeyCase& c : KeyCases()) {
      // Families cannot be mixed here: a decoder has one setting for its lifetime, and the same
      // bytes may mean different keys. ESC [32~ is Ctrl+F8 in the common setting but Shift+F8 for
      // urxvt and the console.
      if (FamilyOf(c) != family) continue;
      bytes += c.bytes;
      expected.insert(expected.end(), c.codes.begin(), c.codes.end());
    }
    KeyDecoder decoder(kTimeout, family);
    EXPECT_EQ(FeedAll(decoder, bytes), expected);
    EXPECT_FALSE(decoder.Pending());
  }
}

// Every sequence of the decoder's table is in the terminals' lists above, and decodes as they
// say: a row no terminal is listed for, or one read as another key, fails here.
TEST(KeyDecoderTest, TheWholeKeyTableIsInTheTerminalsLists) {
  // The tests above go from the list to the decoder; this one goes the other way, from the
  // decoder's table back to the list, so a row added to the table without a matching case is
  // noticed.
  for (const KeyFamily family : {KeyFamily::kCommon, KeyFamily::kRxvt, KeyFamily::kLinuxConsole}) {
    for (const std::string& bytes : KeyTableSequences(family)) {
      SCOPED_TRACE(Printable(bytes));
      // A family's own rows must be listed for it; the common ones may be listed anywhere.
      const auto listed = std::find_if(KeyCases().begin(), KeyCases().end(), [&](const KeyCase& c) {
        // The first match counts. For the common table it may be a row of another family: ESC [33~
        // is listed first under urxvt.
        return c.bytes == bytes && (family == KeyFamily::kCommon || FamilyOf(c) == family);
      });
      // The end iterator must not be dereferenced, so the row is skipped after the failure is
      // noted. The failure is not fatal, and the loop goes on to report the other unlisted rows
      // too.
      if (listed == KeyCases().end()) {
        ADD_FAILURE() << "no terminal of the list sends it";
        continue;
      }
      // The setting comes from the row found rather than from the outer loop, because the expected
      // codes are those of that row's terminal.
      KeyDecoder decoder(kTimeout, FamilyOf(*listed));
      EXPECT_EQ(FeedAll(decoder, bytes), listed->codes) << Describe(*listed);
    }
  }
}

TEST(KeyDecoderTest, OnlyTheConsoleReadsCsi33AsShiftF7) {
  KeyDecoder common;
  // The parentheses around the braces are needed: the macro would otherwise take the comma between
  // 0 and 92 as the start of another argument. A list of one code does without them.
  EXPECT_EQ(FeedAll(common, "\x1b[33~"), (Codes{0, 92}));  // urxvt's Shift+F9
  KeyDecoder console(kTimeout, KeyFamily::kLinuxConsole);
  // The same bytes, but the console reads them as Shift+F7, 84 + 7 - 1 = 90, instead of Shift+F9,
  // 92.
  EXPECT_EQ(FeedAll(console, "\x1b[33~"), (Codes{0, 90}));
  // The rest of the console's table is the common one.
  EXPECT_EQ(FeedAll(console, "\x1b[31~\x1b[34~\x1b[[E"), (Codes{0, 90, 0, 93, 0, 63}));
}

// F18 and F20 are Ctrl+F8 and Ctrl+F10 from xterm's VT220 keyboard, Shift+F8 and Shift+F10
// from urxvt and the console.
TEST(KeyDecoderTest, F18AndF20DependOnTheFamily) {
  // Ctrl+F8 is 94 + 7 = 101 and Ctrl+F10 is 94 + 9 = 103. Under the other two settings the same
  // bytes count from Shift's 84 and give 91 and 93.
  KeyDecoder common;
  EXPECT_EQ(FeedAll(common, "\x1b[32~\x1b[34~"), (Codes{0, 101, 0, 103}));
  for (const KeyFamily family : {KeyFamily::kRxvt, KeyFamily::kLinuxConsole}) {
    KeyDecoder decoder(kTimeout, family);
    EXPECT_EQ(FeedAll(decoder, "\x1b[32~\x1b[34~"), (Codes{0, 91, 0, 93}));
  }
  // ESC [33~ is where these two settings part: urxvt agrees with the common reading, Shift+F9, and
  // only the console differs.
  KeyDecoder rxvt(kTimeout, KeyFamily::kRxvt);
  EXPECT_EQ(FeedAll(rxvt, "\x1b[33~"), (Codes{0, 92})) << "Shift+F7 from kbd's keymaps is the console's only";
}

// A bracketed paste comes out as one unit, its text as code page 437 bytes, however the bytes
// are cut; nothing in it is a key, and what comes around it decodes as always.
TEST(KeyDecoderTest, BracketedPasteIsOneUnitOfText) {
  // A paste is reported as kPasteCode, then the number of text bytes, then the bytes themselves. A
  // reader must take the count first, since the text may hold values that would be keys elsewhere,
  // zeros included.
  constexpr int P = kPasteCode;
  const std::string long_text(300, 'a');
  // The count stops at 255. Of the 300 characters pasted the first 255 are kept and the other 45
  // are dropped, without starting a second unit or turning into keys.
  Codes long_unit = {P, 255};
  long_unit.insert(long_unit.end(), 255, 'a');
  struct Case {
    const char* name;
    std::string bytes;
    Codes codes;
  };
  // The 13 in the first case is the number of bytes, not Enter. In the fourth, ESC [20 begins like
  // the end marker but goes on with an x, so all of it must come back as text. In the UTF-8 case é
  // becomes 0x82, while the euro sign and the invalid byte become 0 each, though outside a paste
  // both are dropped. An empty paste gives no unit at all.
  const Case cases[] = {
      {"line break and tab", "\x1b[200~TIGER\nTALE\r\t1\x1b[201~",
       {P, 13, 'T', 'I', 'G', 'E', 'R', '\n', 'T', 'A', 'L', 'E', '\r', '\t', '1'}},
      {"keys around it", "x\x1b[200~y\x1b[201~\x1b[A", {'x', P, 1, 'y', 0, 72}},
      {"escape sequences inside are text", "\x1b[200~\x1b[A\x1b[20x\x1b[201~",
       {P, 8, 27, '[', 'A', 27, '[', '2', '0', 'x'}},
      {"Ctrl+D inside is text", "\x1b[200~\x04\x1b[201~", {P, 1, 4}},
      {"UTF-8, and what the code page lacks", "\x1b[200~\xc3\xa9\xe2\x82\xac\xff!\x1b[201~",
       {P, 4, 0x82, 0, 0, '!'}},
      {"empty", "\x1b[200~\x1b[201~q", {'q'}},
      {"longer than any box", "\x1b[200~" + long_text + "\x1b[201~", long_unit},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + ": \"" + Printable(c.bytes) + "\"");
    KeyDecoder whole;
    EXPECT_EQ(FeedAll(whole, c.bytes), c.codes);
    EXPECT_FALSE(whole.Pending());
    // Fed one byte at a time, both markers and the UTF-8 characters are cut at every place, and
    // the outcome must still be the same single unit.
    KeyDecoder bytewise;
    Codes codes;
    for (const char byte : c.bytes) bytewise.Feed(std::string_view(&byte, 1), codes);
    EXPECT_EQ(codes, c.codes);
    EXPECT_FALSE(bytewise.Pending());
  }
}

// A paste whose end never comes is taken as it stands once the escape timeout passes; the
// keys after it are keys again.
TEST(KeyDecoderTest, PasteWithoutItsEndSettlesAtTheTimeout) {
  KeyDecoder decoder;
  // The input stops inside the end marker. Nothing is reported yet, not even the text, because the
  // count has to come before it.
  EXPECT_EQ(FeedAll(decoder, "\x1b[200~ab\x1b[20"), Codes{});
  EXPECT_TRUE(decoder.Pending());
  EXPECT_EQ(ElapseFor(decoder, kTimeout - 1), Codes{});
  // At the timeout the paste is given out with the two characters it has; the unfinished marker,
  // ESC [20, is not counted as text.
  EXPECT_EQ(ElapseFor(decoder, 1), (Codes{kPasteCode, 2, 'a', 'b'}));
  EXPECT_FALSE(decoder.Pending());
  // Outside a paste the control byte is a key again and gives Ctrl+F10, 103, where inside one it
  // would be the text byte 4.
  EXPECT_EQ(FeedAll(decoder, "c\x04"), (Codes{'c', 0, 103}));
}

TEST(KeyDecoderTest, LoneEscIsSettledByElapse) {
  KeyDecoder decoder;
  // The value -1 means there is nothing to wait for; otherwise it is the time left until pending
  // input is settled.
  EXPECT_EQ(decoder.MillisecondsUntilSettled(), -1);
  // An ESC alone may be the Esc key or the start of a sequence, so it is held back until another
  // byte or the timeout decides.
  EXPECT_EQ(FeedAll(decoder, "\x1b"), Codes{});
  EXPECT_TRUE(decoder.Pending());
  EXPECT_EQ(decoder.MillisecondsUntilSettled(), kTimeout);
  EXPECT_EQ(ElapseFor(decoder, kTimeout - 1), Codes{});  // 299 ms: nothing yet
  EXPECT_EQ(decoder.MillisecondsUntilSettled(), 1);
  EXPECT_EQ(ElapseFor(decoder, 1), Codes{27});  // 300 ms: 27
  EXPECT_FALSE(decoder.Pending());
  EXPECT_EQ(decoder.MillisecondsUntilSettled(), -1);
  // The settled ESC must leave nothing behind: the next ESC starts a sequence of its own and
  // decodes as Up.
  EXPECT_EQ(FeedAll(decoder, "\x1b[A"), (Codes{0, 72}));
}

TEST(KeyDecoderTest, EscTimeoutIsConfigurableAndRestartsWithEachByte) {
  KeyDecoder decoder(100);
  EXPECT_EQ(FeedAll(decoder, "\x1b"), Codes{});
  EXPECT_EQ(ElapseFor(decoder, 99), Codes{});
  EXPECT_EQ(FeedAll(decoder, "["), Codes{});  // a byte within the timeout: wait afresh
  EXPECT_EQ(decoder.MillisecondsUntilSettled(), 100);
  // The two waits of 60 add up to 120, more than the timeout of 100, but the "1" between them
  // starts the count again. The sequence therefore survives and the final "~" completes Home, 71.
  EXPECT_EQ(ElapseFor(decoder, 60), Codes{});
  EXPECT_EQ(FeedAll(decoder, "1"), Codes{});
  EXPECT_EQ(ElapseFor(decoder, 60), Codes{});
  EXPECT_EQ(FeedAll(decoder, "~"), (Codes{0, 71}));
  EXPECT_EQ(ElapseFor(decoder, 1000), Codes{});
}

// Over a slow link a sequence can arrive in two parts a round trip apart.
TEST(KeyDecoderTest, SequenceSplitByARoundTripDecodesWithTheDefaultTimeout) {
  KeyDecoder decoder;
  EXPECT_EQ(FeedAll(decoder, "\x1b"), Codes{});
  // A pause of 100 is shorter than the default timeout, so the ESC is still held when the rest
  // arrives.
  EXPECT_EQ(ElapseFor(decoder, 100), Codes{});
  EXPECT_EQ(FeedAll(decoder, "[15~"), (Codes{0, 63}));  // F5, not Esc and "[15~"
  // The second cut falls after the bracket instead of after the ESC, since the wait has to hold in
  // the middle of a sequence too.
  EXPECT_EQ(FeedAll(decoder, "\x1b["), Codes{});
  EXPECT_EQ(ElapseFor(decoder, 100), Codes{});
  EXPECT_EQ(FeedAll(decoder, "21;5~"), (Codes{0, 103}));
  EXPECT_FALSE(decoder.Pending());
}

TEST(KeyDecoderTest, ShortEscapeDelaySplitsTheSameSequenceIntoTwoKeys) {
  KeyDecoder decoder(10);  // ESCDELAY=10
  EXPECT_EQ(FeedAll(decoder, "\x1b"), Codes{});
  // Once the ESC has been given out as a key it cannot be taken back, so the bytes that follow are
  // read as four typed characters instead of as F5.
  EXPECT_EQ(ElapseFor(decoder, 100), Codes{27});
  EXPECT_EQ(FeedAll(decoder, "[15~"), (Codes{'[', '1', '5', '~'}));
  EXPECT_FALSE(decoder.Pending());
}

TEST(KeyDecoderTest, ElapseWithNothingPendingDoesNothing) {
  KeyDecoder decoder;
  EXPECT_EQ(ElapseFor(decoder, 1000), Codes{});
  EXPECT_EQ(FeedAll(decoder, "\x1b"), Codes{});
  // Even a very long wait settles the ESC only once, and a wait that large must not overflow the
  // decoder's reckoning of time.
  EXPECT_EQ(ElapseFor(decoder, 1000000000), Codes{27});
}

TEST(KeyDecoderTest, AltLetterIsTheLetterScanCode) {
  // The letters stand in keyboard order because scan codes follow the key's position: the rows run
  // from 16 to 25, 30 to 38 and 44 to 50. The two lists are matched by index and must stay the
  // same length.
  const std::string_view letters = "qwertyuiopasdfghjklzxcvbnm";
  const int scans[] = {16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 30, 31, 32,
                       33, 34, 35, 36, 37, 38, 44, 45, 46, 47, 48, 49, 50};
  for (std::size_t i = 0; i < letters.size(); ++i) {
    // Both the small and the capital letter are tried, as Shift makes no difference to the code:
    // Alt+x and Alt+X both give 45.
    for (const char letter : {letters[i], static_cast<char>(letters[i] - 'a' + 'A')}) {
      // The ESC has to be a std::string before the letter is added; adding a char to the bare
      // literal would move a pointer instead of joining text.
      const std::string bytes = std::string("\x1b") + letter;
      SCOPED_TRACE("Alt+" + std::string(1, letter) + ": \"" + Printable(bytes) + "\"");
      KeyDecoder decoder;
      Codes codes = FeedAll(decoder, bytes);
      // ESC O may begin an SS3 sequence, so Alt+Shift+O waits for the timeout.
      if (letter == 'O') {
        EXPECT_EQ(codes, Codes{});
      }
      // The codes from before and after the timeout are joined, so one check serves all letters:
      // the capital O gives its code only now, and the others must add nothing.
      const Codes later = ElapseFor(decoder, kTimeout);
      codes.insert(codes.end(), later.begin(), later.end());
      EXPECT_EQ(codes, (Codes{0, scans[i]}));
      EXPECT_FALSE(decoder.Pending());
    }
  }
}

TEST(KeyDecoderTest, AltDigitIs120To129) {
  // The zero comes last, as on the keyboard's top row: Alt+1 is 120, Alt+9 is 128 and Alt+0 is
  // 129.
  const std::string_view digits = "1234567890";
  for (std::size_t i = 0; i < digits.size(); ++i) {
    const std::string bytes = std::string("\x1b") + digits[i];
    SCOPED_TRACE("Alt+" + std::string(1, digits[i]));
    KeyDecoder decoder;
    EXPECT_EQ(FeedAll(decoder, bytes), (Codes{0, 120 + static_cast<int>(i)}));
  }
}

TEST(KeyDecoderTest, EscAndAnotherCharacterIsEscThenTheCharacter) {
  KeyDecoder decoder;
  // These characters have no Alt code, so the ESC counts as a key by itself and is reported
  // without waiting. The second byte is then decoded as usual, which is why 0x7F below comes out
  // as 8.
  EXPECT_EQ(FeedAll(decoder, "\x1b-"), (Codes{27, '-'}));
  EXPECT_EQ(FeedAll(decoder, "\x1b "), (Codes{27, ' '}));
  EXPECT_EQ(FeedAll(decoder, "\x1b\r"), (Codes{27, 13}));
  EXPECT_EQ(FeedAll(decoder, "\x1b\x7f"), (Codes{27, 8}));
  EXPECT_FALSE(decoder.Pending());
}

TEST(KeyDecoderTest, EscEscIsEscThenANewStart) {
  KeyDecoder decoder;
  // The second ESC proves that the first started nothing, so the first is reported at once. The
  // second is held in turn, since it may itself begin a sequence.
  EXPECT_EQ(FeedAll(decoder, "\x1b\x1b"), Codes{27});
  EXPECT_TRUE(decoder.Pending());
  EXPECT_EQ(ElapseFor(decoder, kTimeout), Codes{27});
  // The held ESC must still work as an introducer: here it begins Up, and in the next line it
  // makes Alt+X.
  EXPECT_EQ(FeedAll(decoder, "\x1b\x1b[A"), (Codes{27, 0, 72}));
  EXPECT_EQ(FeedAll(decoder, "\x1b\x1bx"), (Codes{27, 0, 45}));
  EXPECT_FALSE(decoder.Pending());
}

TEST(KeyDecoderTest, IncompleteIntroducersSettle) {
  KeyDecoder decoder;
  EXPECT_EQ(FeedAll(decoder, "\x1b["), Codes{});
  // Only the introducer arrived, and ESC with a bracket is no Alt key, so the timeout gives the
  // two characters back as typed.
  EXPECT_EQ(ElapseFor(decoder, kTimeout), (Codes{27, '['}));
  EXPECT_EQ(FeedAll(decoder, "\x1bO"), Codes{});
  EXPECT_EQ(ElapseFor(decoder, kTimeout), (Codes{0, 24}));  // ESC O alone is Alt+Shift+O
  EXPECT_EQ(FeedAll(decoder, "\x1b[1;"), Codes{});
  // Once something follows the introducer, the input is taken for a broken sequence. The timeout
  // reports it as one unknown key, 0 and 0, and not as separate characters.
  EXPECT_EQ(ElapseFor(decoder, kTimeout), (Codes{0, 0}));
  EXPECT_EQ(FeedAll(decoder, "\x1bO5"), Codes{});
  EXPECT_EQ(ElapseFor(decoder, kTimeout), (Codes{0, 0}));
  EXPECT_EQ(FeedAll(decoder, "\x1b[["), Codes{});
  EXPECT_EQ(ElapseFor(decoder, kTimeout), (Codes{0, 0}));
  EXPECT_FALSE(decoder.Pending());
}

// A sequence without a known key must give exactly one unknown key, 0 and 0, and take all its
// bytes with it, so that no part of it reaches a screen as typed text.
TEST(KeyDecoderTest, UnknownSequenceIsConsumedWhole) {
  struct Case {
    const char* name;
    std::string_view bytes;
  };
  // The cases differ in how the end has to be found: after many parameters, after a private mark
  // such as > or <, after a space before the final letter, in the SS3 and double-bracket forms,
  // and at a $. The last has parameter 9, outside the 2 to 8 the tests list as modifiers, so F1 is
  // not recognised.
  const Case cases[] = {
      {"Insert", "\x1b[2~"},
      {"Delete", "\x1b[3~"},
      {"F11 with many parameters", "\x1b[23;5;9;1~"},
      {"private parameters and an intermediate", "\x1b[>1;2 c"},
      {"mouse report prefix", "\x1b[<0;12;7M"},
      {"SS3 unknown final", "\x1bOZ"},
      {"SS3 with parameters", "\x1bO12;3Z"},
      {"linux unknown", "\x1b[[Z"},
      {"rxvt Shift+Insert", "\x1b[2$"},
      {"Meta+F1 (no PC code)", "\x1b[1;9P"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + ": \"" + Printable(c.bytes) + "\"");
    KeyDecoder decoder;
    // Down and an "a" follow directly. If the decoder stopped too early, leftover bytes would
    // appear as characters before them; if it read on too far, the Down key would be damaged or
    // missing.
    EXPECT_EQ(FeedAll(decoder, std::string(c.bytes) + "\x1b[Ba"), (Codes{0, 0, 0, 80, 'a'}));
    EXPECT_FALSE(decoder.Pending());
  }
}

TEST(KeyDecoderTest, DollarAfterDigitsEndsTheSequence) {
  KeyDecoder decoder;
  // In the general grammar $ is not a final byte, so a decoder that kept waiting for one would
  // swallow the x. Here it ends the sequence after digits, giving Home and then the x.
  EXPECT_EQ(FeedAll(decoder, "\x1b[7$x"), (Codes{0, 71, 'x'}));
  // The byte after the $ is an ESC this time, which must begin the next key.
  EXPECT_EQ(FeedAll(decoder, "\x1b[8$\x1b[A"), (Codes{0, 79, 0, 72}));
}

TEST(KeyDecoderTest, OverlongSequenceIsConsumedWhole) {
  KeyDecoder decoder;
  // A sequence of 105 bytes that is well formed but far longer than any real key. However much of
  // it the decoder stores, it has to go on to the final ~ and give one unknown key.
  const std::string sequence = "\x1b[" + std::string(100, '1') + ";5~";
  EXPECT_EQ(FeedAll(decoder, sequence + "a"), (Codes{0, 0, 'a'}));
  EXPECT_FALSE(decoder.Pending());
  // Also when it is cut short: held at most until the timeout.
  EXPECT_EQ(FeedAll(decoder, "\x1b[" + std::string(40, ';')), Codes{});
  EXPECT_TRUE(decoder.Pending());
  // The unfinished run of 40 semicolons is reported as a single unknown key, and the "b" below
  // shows that the decoder is no longer inside the sequence.
  EXPECT_EQ(ElapseFor(decoder, kTimeout), (Codes{0, 0}));
  EXPECT_EQ(FeedAll(decoder, "b"), Codes{'b'});
}

TEST(KeyDecoderTest, ControlByteAbortsASequence) {
  KeyDecoder decoder;
  // A control byte cannot belong to a sequence, so the started one is dropped without even an
  // unknown key, and the byte counts as the key it is. The same rule gives Enter, Tab and
  // Backspace in the next lines.
  EXPECT_EQ(FeedAll(decoder, "\x1b[1;5\x03"), Codes{3});
  EXPECT_EQ(FeedAll(decoder, "\x1b[12\r"), Codes{13});
  EXPECT_EQ(FeedAll(decoder, "\x1bO5\t"), Codes{9});
  EXPECT_EQ(FeedAll(decoder, "\x1b[[\x7f"), Codes{8});
  // An ESC also breaks off the sequence but begins a new one, so only Up comes out.
  EXPECT_EQ(FeedAll(decoder, "\x1b[12\x1b[A"), (Codes{0, 72}));
  EXPECT_EQ(FeedAll(decoder, "\x1b[1\x1b"), Codes{});
  // Only the second ESC is still pending at this point; the sequence it interrupted left nothing
  // to report, so the timeout gives a single 27.
  EXPECT_EQ(ElapseFor(decoder, kTimeout), Codes{27});
  EXPECT_FALSE(decoder.Pending());
}

TEST(KeyDecoderTest, SequenceSplitAcrossFeeds) {
  const std::string_view bytes = "\x1b[21;5~";
  // The sequence has seven bytes, so the cuts run from after the first to after the sixth and both
  // parts always hold something.
  for (std::size_t split = 1; split < bytes.size(); ++split) {
    SCOPED_TRACE("split after " + std::to_string(split) + " bytes");
    KeyDecoder decoder;
    EXPECT_EQ(FeedAll(decoder, bytes.substr(0, split)), Codes{});
    EXPECT_TRUE(decoder.Pending());
    // The longest wait that may not settle anything, one millisecond short of the timeout, after
    // which the second part must still complete Ctrl+F10.
    EXPECT_EQ(ElapseFor(decoder, kTimeout - 1), Codes{});
    EXPECT_EQ(FeedAll(decoder, bytes.substr(split)), (Codes{0, 103}));
    EXPECT_FALSE(decoder.Pending());
  }
  KeyDecoder decoder;
  // The same for an SS3 key: the O and P arriving after the ESC make F1, not Alt+Shift+O followed
  // by a P.
  EXPECT_EQ(FeedAll(decoder, "\x1b"), Codes{});
  EXPECT_EQ(FeedAll(decoder, "OP"), (Codes{0, 59}));
}

TEST(KeyDecoderTest, Utf8InputBecomesCp437) {
  KeyDecoder decoder;
  EXPECT_EQ(FeedAll(decoder, "\xc3\xa9"), Codes{0x82});           // é
  EXPECT_EQ(FeedAll(decoder, "\xe2\x94\x80"), Codes{0xC4});       // ─
  EXPECT_EQ(FeedAll(decoder, "\xc3\x9c\xc2\xa3"), (Codes{0x9A, 0x9C}));  // Ü£
  // A character the code page lacks gives nothing at all, not a question mark or an unknown key,
  // and leaves nothing pending. Inside a paste it would take a place as 0.
  EXPECT_EQ(FeedAll(decoder, "\xe2\x82\xac"), Codes{});           // € has no CP437 byte
  EXPECT_EQ(FeedAll(decoder, "\xf0\x9f\x98\x80"), Codes{});       // nor has 😀
  // The literal is split because b is a hexadecimal digit: written together, it would be read as
  // part of the escape before it.
  EXPECT_EQ(FeedAll(decoder, "a\xe2\x82\xac" "b"), (Codes{'a', 'b'}));
  EXPECT_FALSE(decoder.Pending());
}

TEST(KeyDecoderTest, Utf8CharacterSplitAcrossFeeds) {
  KeyDecoder decoder;
  EXPECT_EQ(FeedAll(decoder, "\xc3"), Codes{});
  // An unfinished character counts as pending just as an ESC does, so a caller that waits on
  // Pending or MillisecondsUntilSettled covers both.
  EXPECT_TRUE(decoder.Pending());
  EXPECT_EQ(FeedAll(decoder, "\xa9"), Codes{0x82});
  EXPECT_EQ(FeedAll(decoder, "\xe2"), Codes{});
  EXPECT_EQ(FeedAll(decoder, "\x95"), Codes{});
  EXPECT_EQ(FeedAll(decoder, "\x90"), Codes{0xCD});  // ═
  EXPECT_FALSE(decoder.Pending());
  // Cut short: dropped once the timeout passes.
  EXPECT_EQ(FeedAll(decoder, "\xe2\x95"), Codes{});
  // Unlike an unfinished key sequence, an unfinished character settles to nothing, since its bytes
  // alone stand for no key.
  EXPECT_EQ(ElapseFor(decoder, kTimeout), Codes{});
  EXPECT_FALSE(decoder.Pending());
}

TEST(KeyDecoderTest, InvalidUtf8IsDropped) {
  KeyDecoder decoder;
  EXPECT_EQ(FeedAll(decoder, "\x80" "a"), Codes{'a'});        // lone continuation byte
  EXPECT_EQ(FeedAll(decoder, "\xff\xfe" "b"), Codes{'b'});    // never valid
  // The c shows that the lead byte has no continuation. Only the lead byte is dropped; the byte
  // that revealed the error is still read as a key.
  EXPECT_EQ(FeedAll(decoder, "\xc3" "c"), Codes{'c'});        // lead byte without continuation
  // Decoded without a check for the shortest form, C0 AF would give 0x2F, a slash. Neither the
  // slash nor any stray byte may come out.
  EXPECT_EQ(FeedAll(decoder, "\xc0\xaf" "d"), Codes{'d'});    // overlong '/'
  EXPECT_EQ(FeedAll(decoder, "\xe0\x80\xaf" "e"), Codes{'e'});  // overlong '/'
  // ED A0 80 would be U+D800, half of a surrogate pair, which UTF-8 does not allow.
  EXPECT_EQ(FeedAll(decoder, "\xed\xa0\x80" "f"), Codes{'f'});  // surrogate
  // The ESC interrupts the character after two of its three bytes and must keep its own meaning,
  // so the arrow key is not lost.
  EXPECT_EQ(FeedAll(decoder, "\xe2\x94\x1b[A"), (Codes{0, 72}));
  EXPECT_FALSE(decoder.Pending());
}

// Terminals differ in which of the two bytes their Backspace key sends, so both become 8 and
// programs need to test for one code only.
TEST(KeyDecoderTest, DelAndBsAreBothBackspace) {
  KeyDecoder decoder;
  EXPECT_EQ(FeedAll(decoder, "\x7f"), Codes{8});
  EXPECT_EQ(FeedAll(decoder, "\x08"), Codes{8});
}

TEST(KeyDecoderTest, CrAndLfAreBothEnter) {
  KeyDecoder decoder;
  EXPECT_EQ(FeedAll(decoder, "\r"), Codes{13});
  // A line feed typed as a key becomes 13, while in a paste it stays 10, so there the kind of line
  // break can still be told.
  EXPECT_EQ(FeedAll(decoder, "\n"), Codes{13});
}

TEST(KeyDecoderTest, OrdinaryBytes) {
  KeyDecoder decoder;
  EXPECT_EQ(FeedAll(decoder, "aZ9 ~"), (Codes{'a', 'Z', '9', ' ', '~'}));
  // Most control bytes keep their value as the key code. Those for D, N and Y are exceptions in
  // the key list, where they stand for Ctrl+F10, Shift+F7 and Ctrl+F8.
  EXPECT_EQ(FeedAll(decoder, "\x01\x1a\x1f\t"), (Codes{1, 26, 31, 9}));  // Ctrl+A, Ctrl+Z, ...
  // The explicit length keeps the zero byte in the input. It must be dropped because a 0 in the
  // codes announces an extended key, and the y after it would be taken for that key's second code.
  EXPECT_EQ(FeedAll(decoder, std::string_view("x\0y", 3)), (Codes{'x', 'y'}));  // NUL dropped
  EXPECT_FALSE(decoder.Pending());
}

}  // namespace
}  // namespace platform
