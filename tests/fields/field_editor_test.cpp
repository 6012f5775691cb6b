// The seven field editors: what each kind accepts, how it shows what was typed, how an edit
// ends and what it leaves in the caption, and the date and month/year checks.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "fields/objects.h"
#include "fields_fixture.h"
#include "platform/key_decoder.h"

namespace {

using fields_testing::Attr;
using fields_testing::FieldsTest;
namespace scan = platform::scan;

constexpr int kEnter = 13, kBackspace = 8;
constexpr int kFieldX = 10, kFieldY = 5;

// Edit reads from a scripted backend, so keys must be queued before the call. Once the queue is
// empty the next read throws KeyScriptExhausted; several tests use this to stop an edit halfway
// and look at the screen.
class FieldEditorTest : public FieldsTest {
 protected:
  // The caller owns the field. All fields sit at the same position, so tests that make several
  // draw them over each other.
  std::unique_ptr<Field> MakeField(std::uint8_t kind, std::int16_t width, const char* caption) {
    return std::unique_ptr<Field>(new Field(kFieldX, kFieldY, width, 1, caption, kind));
  }
  // Reads just the columns the field covers, both ends included: a width of 5 gives columns 10 to
  // 14.
  std::string FieldRow(int width) const {
    return session.Row(kFieldY, kFieldX, kFieldX + width - 1);
  }
};

// One complete edit: the starting caption, the keys, and what must be left. The keys have to end
// the edit themselves, with an ending key or by filling the box.
struct EditCase {
  const char* name;
  std::uint8_t kind;
  std::int16_t width;
  const char* old_caption;
  std::vector<int> keys;  // negative: an extended key's scan code
  const char* caption;
  EditKey result;
  // An alert gives one beep and waits for one key.
  bool alert;
};

// Digits enter a template from the right: 1, 5, 7, 5 shows 00.01, 00.15, 01.57 and 15.75, and the
// fourth digit ends the edit without Enter. The old caption is replaced only after an accepted
// character or a Backspace; ignored keys leave it alone. Dates are checked after the shift, so
// 0315 and Enter becomes 00/03/15, fails on month 0 and is reset to the blank date, while the
// ending key is still returned.
const EditCase kEditCases[] = {
    // Decimal templates.
    {"decimal2 fills up by itself", KindDecimal2, 5, "12.34", {'1', '5', '7', '5'}, "15.75",
     KeyFilled, false},
    {"decimal2 two digits and Enter", KindDecimal2, 5, "12.34", {'1', '5', kEnter}, "00.15",
     KeyEnter, false},
    {"Enter with nothing typed keeps the old value", KindDecimal2, 5, "12.34", {kEnter}, "12.34",
     KeyEnter, false},
    {"an arrow with nothing typed keeps the old value", KindDecimal2, 5, "12.34",
     {-scan::kRight}, "12.34", KeyRight, false},
    {"Backspace then Enter leaves the template", KindDecimal2, 5, "12.34", {kBackspace, kEnter},
     "00.00", KeyEnter, false},
    {"Backspace clears what was typed before it", KindDecimal2, 5, "12.34",
     {'1', '2', kBackspace, '3', kEnter}, "00.03", KeyEnter, false},
    {"Backspace starts the count again", KindDecimal2, 5, "12.34",
     {'1', '2', kBackspace, '3', '4', '5', '6'}, "34.56", KeyFilled, false},
    {"decimal2 ignores the point and letters", KindDecimal2, 5, "12.34",
     {'1', '.', 'a', '5', kEnter}, "00.15", KeyEnter, false},
    {"a function key keeps the digits typed", KindDecimal2, 5, "12.34", {'9', -scan::kF10},
     "00.09", KeyF10, false},
    {"decimal1 fills up by itself", KindDecimal1, 4, "00.0", {'1', '2', '3'}, "12.3", KeyFilled,
     false},
    {"decimal1 one digit and Enter", KindDecimal1, 4, "55.5", {'4', kEnter}, "00.4", KeyEnter,
     false},

    // Text kinds.
    {"text in capitals fills a 2-column field", KindText, 2, "  ", {'s', 'a'}, "SA", KeyFilled,
     false},
    {"text takes blanks and asterisks", KindText, 17, "OLD", {'*', ' ', 'a', kEnter}, "* A",
     KeyEnter, false},
    {"text ignores braces, tilde, DEL and codes above z", KindText, 17, "OLD",
     {'{', '~', 127, 128, 200, kEnter}, "OLD", KeyEnter, false},
    {"Tab and Esc are ignored", KindText, 5, "OLD", {9, 27, 'x', kEnter}, "X", KeyEnter, false},
    {"text is not filled up with blanks", KindText, 5, "", {'a', 'b', kEnter}, "AB", KeyEnter,
     false},
    {"Backspace then Enter leaves Width blanks", KindText, 4, "AB", {kBackspace, kEnter}, "    ",
     KeyEnter, false},
    {"digits ignores letters", KindDigits, 3, "   ", {'1', 'a', '2', kEnter}, "12", KeyEnter,
     false},
    {"digits fills up by itself", KindDigits, 3, "   ", {'1', '2', '3'}, "123", KeyFilled, false},
    {"F3 after two digits keeps them", KindDigits, 4, "    ", {'1', '2', -scan::kF3}, "12",
     KeyF3, false},
    {"letters ignores digits", KindLetters, 2, "  ", {'a', '1', 'B'}, "AB", KeyFilled, false},
    {"letters keeps the old value when only digits came", KindLetters, 2, "TX", {'1', kEnter},
     "TX", KeyEnter, false},
    {"an unknown kind edits as text", 7, 3, "", {'a', 'b', kEnter}, "AB", KeyEnter, false},
    {"a kind far past the table edits as text", 200, 3, "", {'a', '{', '9', kEnter}, "A9", KeyEnter,
     false},

    // Keys that end an edit.
    {"Alt+X", KindDecimal2, 5, "12.34", {-scan::kAltX}, "12.34", KeyOther, false},
    {"Insert", KindText, 5, "ABC", {'x', -82}, "X", KeyOther, false},
    {"an extended key with scan code 13 counts as Enter", KindDigits, 3, "", {'7', -13}, "7",
     KeyEnter, false},

    // Dates: MMDDYY, every two-digit year that is a multiple of 4 is a leap year.
    {"02/29/92 is valid", KindDate, 8, "00/00/00", {'0', '2', '2', '9', '9', '2'}, "02/29/92",
     KeyFilled, false},
    {"02/29/00 is valid", KindDate, 8, "00/00/00", {'0', '2', '2', '9', '0', '0'}, "02/29/00",
     KeyFilled, false},
    {"02/29/91 is invalid", KindDate, 8, "00/00/00", {'0', '2', '2', '9', '9', '1'}, "00/00/00",
     KeyFilled, true},
    {"02/30/92 is invalid", KindDate, 8, "00/00/00", {'0', '2', '3', '0', '9', '2'}, "00/00/00",
     KeyFilled, true},
    {"04/31/90 is invalid", KindDate, 8, "00/00/00", {'0', '4', '3', '1', '9', '0'}, "00/00/00",
     KeyFilled, true},
    {"06/30/90 is valid", KindDate, 8, "00/00/00", {'0', '6', '3', '0', '9', '0'}, "06/30/90",
     KeyFilled, false},
    {"12/31/99 is valid", KindDate, 8, "00/00/00", {'1', '2', '3', '1', '9', '9'}, "12/31/99",
     KeyFilled, false},
    {"13/01/90 is invalid", KindDate, 8, "00/00/00", {'1', '3', '0', '1', '9', '0'}, "00/00/00",
     KeyFilled, true},
    {"00/15/90 is invalid", KindDate, 8, "00/00/00", {'0', '0', '1', '5', '9', '0'}, "00/00/00",
     KeyFilled, true},
    {"the blank date is valid", KindDate, 8, "01/02/03", {kBackspace, kEnter}, "00/00/00",
     KeyEnter, false},
    {"0315 and Enter gives 00/03/15, month 0", KindDate, 8, "00/00/00",
     {'0', '3', '1', '5', kEnter}, "00/00/00", KeyEnter, true},
    {"an invalid date still returns its key", KindDate, 8, "00/00/00",
     {'1', '2', '3', '1', -scan::kPgDn}, "00/00/00", KeyPgDn, true},

    // Month and year: MMYY.
    {"13/90 is invalid", KindMonthYear, 5, "00/00", {'1', '3', '9', '0'}, "00/00", KeyFilled,
     true},
    {"00/90 is invalid", KindMonthYear, 5, "00/00", {'0', '0', '9', '0'}, "00/00", KeyFilled,
     true},
    {"12/99 is valid", KindMonthYear, 5, "00/00", {'1', '2', '9', '9'}, "12/99", KeyFilled,
     false},
    {"the blank month/year is valid", KindMonthYear, 5, "03/95", {kBackspace, kEnter}, "00/00",
     KeyEnter, false},
};

TEST_F(FieldEditorTest, EditLeavesTheCaptionAndReturnsTheKeyThatEndedIt) {
  for (const EditCase& c : kEditCases) {
    SCOPED_TRACE(c.name);
    auto field = MakeField(c.kind, c.width, c.old_caption);
    field->Draw();
    Keys(c.keys);
    session.backend.Type("!");  // a spare key: the alert's, or left for whoever reads next
    // The count runs on through all cases, so each one compares the difference.
    const int beeps = Beeps();

    EXPECT_EQ(field->Edit(), c.result);
    EXPECT_EQ(field->GetCaption(), c.caption);
    EXPECT_EQ(Beeps() - beeps, c.alert ? 1 : 0);
    // The spare key tells the two outcomes apart: an alert takes it, while a normal edit must
    // leave it, which shows that Edit reads nothing beyond the key that ended it.
    EXPECT_EQ(session.backend.KeysLeft(), c.alert ? 0u : 1u);
    while (session.backend.KeysLeft() > 0) ReadKey();

    // Deselected: the value right-aligned in the normal colours, cursor hidden.
    const std::string caption = c.caption;
    // "12" in a width of 4 must show as two blanks and 12. An expected caption may not be longer
    // than the width, as the subtraction is unsigned and would wrap to a huge count.
    EXPECT_EQ(FieldRow(c.width), std::string(c.width - caption.size(), ' ') + caption);
    EXPECT_EQ(session.AttrAt(kFieldX + c.width - 1, kFieldY), Attr(7, 1));
    EXPECT_FALSE(field->Selected);
    EXPECT_FALSE(session.console.CursorVisible());
  }
}

// A single field serves all the cases. Nothing is typed, so each key has to end the edit and leave
// 42 untouched for the next one.
TEST_F(FieldEditorTest, EveryExtendedKeyEndsTheEditWithItsCode) {
  struct Case {
    int scan_code;
    EditKey key;
  };
  // Codes without a key of their own give KeyOther. That includes 102, which lies between 101 and
  // 103 although both of those are mapped, so the codes cannot be treated as one unbroken range.
  const Case cases[] = {
      {72, KeyUp},     {80, KeyDown},      {75, KeyLeft},  {77, KeyRight},    {71, KeyHome},
      {79, KeyEnd},    {73, KeyPgUp},      {81, KeyPgDn},  {64, KeyF6},       {68, KeyF10},
      {103, KeyCtrlF10}, {59, KeyF1},      {65, KeyF7},    {60, KeyF2},       {61, KeyF3},
      {62, KeyF4},     {63, KeyF5},        {66, KeyF8},    {67, KeyF9},       {90, KeyShiftF7},
      {101, KeyCtrlF8}, {0, KeyOther},     {45, KeyOther}, {84, KeyOther},    {102, KeyOther},
      {104, KeyOther}, {133, KeyOther},
  };
  auto field = MakeField(KindDigits, 2, "42");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scan_code);
    // Press takes the scan code as a positive number. The negative form used elsewhere could not
    // express code 0.
    session.backend.Press(c.scan_code);
    EXPECT_EQ(field->Edit(), c.key);
    EXPECT_EQ(field->GetCaption(), "42");
    EXPECT_EQ(session.backend.KeysLeft(), 0u);
  }
}

// Looks at the field in mid-edit, before an ending key can redraw it in its normal colours.
TEST_F(FieldEditorTest, WhatTheFieldShowsAfterEachKeyWhileEditing) {
  struct Case {
    std::uint8_t kind;
    std::int16_t width;
    const char* old_caption;
    std::vector<int> keys;
    const char* shown;
  };
  // No case may fill its field: a date stops at five digits, 01/23/45, because a sixth would end
  // the edit. Templates always show every position, while text shows only what was typed, pushed
  // against the right edge.
  const Case cases[] = {
      // The old value stays, highlighted, until the first accepted key or Backspace.
      {KindDecimal2, 5, "12.34", {}, "12.34"},
      {KindDecimal2, 5, "12.34", {'x', 9}, "12.34"},
      {KindDecimal2, 5, "12.34", {'1'}, "00.01"},
      {KindDecimal2, 5, "12.34", {'1', '5'}, "00.15"},
      {KindDecimal2, 5, "12.34", {'1', '5', '7'}, "01.57"},
      {KindDecimal1, 4, "99.9", {'1'}, "00.1"},
      {KindDecimal1, 4, "99.9", {'1', '2'}, "01.2"},
      {KindDate, 8, "00/00/00", {'1'}, "00/00/01"},
      {KindDate, 8, "00/00/00", {'1', '2'}, "00/00/12"},
      {KindDate, 8, "00/00/00", {'1', '2', '3'}, "00/01/23"},
      {KindDate, 8, "00/00/00", {'1', '2', '3', '4'}, "00/12/34"},
      {KindDate, 8, "00/00/00", {'1', '2', '3', '4', '5'}, "01/23/45"},
      {KindMonthYear, 5, "00/00", {'1'}, "00/01"},
      {KindMonthYear, 5, "00/00", {'1', '2'}, "00/12"},
      {KindMonthYear, 5, "00/00", {'1', '2', '3'}, "01/23"},
      {KindDecimal2, 5, "12.34", {'1', '2', kBackspace}, "00.00"},
      // Text grows from the right edge.
      {KindText, 5, "XYZ", {}, "  XYZ"},
      {KindText, 5, "XYZ", {'a'}, "    A"},
      {KindText, 5, "XYZ", {'a', 'b'}, "   AB"},
      {KindLetters, 5, "XYZ", {'a', '1', 'b'}, "   AB"},
      {KindText, 4, "AB", {kBackspace}, "    "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << int(c.kind) << " after " << c.keys.size() << " keys");
    auto field = MakeField(c.kind, c.width, c.old_caption);
    Keys(c.keys);
    // If Edit returned instead, the deselected field would be on screen and the checks below would
    // look at the wrong state.
    EXPECT_THROW(field->Edit(), platform::KeyScriptExhausted);  // caught waiting for more
    EXPECT_EQ(FieldRow(c.width), c.shown);
    // The highlight, black on light grey, must cover the whole width, including the blanks to the
    // left of short text.
    for (int column = kFieldX; column < kFieldX + c.width; ++column) {
      EXPECT_EQ(session.AttrAt(column, kFieldY), Attr(0, 7)) << "column " << column;
    }
    EXPECT_TRUE(session.console.CursorVisible());
  }
}

// No key is queued for the alert, so it is still on the screen when its text is read.
TEST_F(FieldEditorTest, AnImpossibleValueIsReportedInAnAlert) {
  struct Case {
    std::uint8_t kind;
    std::int16_t width;
    std::vector<int> keys;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {KindDate, 8, {'0', '2', '2', '9', '9', '1'},
       {"INVALID date.", "ANY KEY to continue...", "*****"}},
      {KindMonthYear, 5, {'1', '3', '9', '0'},
       {"INVALID date.", "Enter mo/yr only.", "ANY KEY to continue..."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.kind));
    auto field = MakeField(c.kind, c.width, "");
    Keys(c.keys);
    EXPECT_THROW(field->Edit(), platform::KeyScriptExhausted);  // the alert waits for its key
    for (std::size_t i = 0; i < c.lines.size(); ++i) {
      // The lines start at row 12, and columns 25 to 55 give a row of 31 characters.
      const std::string row = session.Row(12 + static_cast<int>(i), 25, 55);
      // "INVALID date." has 13 characters, so it starts at offset (31 - 13) / 2 - 1 = 8, which is
      // screen column 33. An odd remainder rounds down: the 22 characters of "ANY KEY to
      // continue..." give 4 - 1 = 3.
      const std::size_t column = (31 - c.lines[i].size()) / 2 - 1;  // centred in the box
      EXPECT_EQ(row.substr(column, c.lines[i].size()), c.lines[i]);
    }
  }
}

// A paste goes into the box it lands in as text: the box ends as typing the characters it takes
// would leave it (caption, picture, cursor, the key that ended the edit), with one beep when
// anything was left out: a line break, a tab, a character the box refuses, or more than fits.
// Nothing of a paste ever acts as a key, and what does not fit goes nowhere.
TEST_F(FieldEditorTest, APasteIsTypedTextForThisBoxAlone) {
  // Each case runs twice, once typing the taken characters and once pasting the full text, and
  // both runs must end alike. Only the beeps may differ.
  struct Case {
    const char* name;
    std::uint8_t kind;
    std::int16_t width;
    std::string before;  // typed before the paste
    std::string pasted;
    std::string taken;   // what typing the same would have been
    std::vector<int> after;  // keys after the paste; none: the edit goes on
    bool beep;
  };
  // Several characters left out still make one beep, as with both slashes of 12/22/26. Two
  // literals need care: "a\x04" "b" is split because the hex escape would otherwise take in the b,
  // and the text with a zero byte is given its length of 3 because a plain C string would end
  // after the a.
  const Case cases[] = {
      {"a line break is left out", KindText, 17, "", "tiger\ntale", "tigertale", {kEnter}, true},
      {"a tab and a carriage return too", KindText, 17, "", "a\tb\rc", "abc", {}, true},
      {"Ctrl+D in a paste is no key", KindText, 17, "", "a\x04" "b", "ab", {}, true},
      {"longer than the box stops at its end", KindText, 5, "", "supercali 12 30", "super", {},
       true},
      {"exactly the box", KindDigits, 4, "", "1650", "1650", {}, false},
      {"after typed characters", KindText, 17, "ab", "cd", "cd", {kEnter}, false},
      {"a letter the box refuses", KindLetters, 2, "", "s1", "s", {}, true},
      {"a character the code page lacks", KindText, 5, "", std::string("a\0b", 3), "ab", {}, true},
      {"nothing the box takes keeps the old value", KindDigits, 3, "", "abc", "", {kEnter}, true},
      {"a date's slashes are left out", KindDate, 8, "", "12/22/26", "122226", {}, true},
      {"a number's point too", KindDecimal2, 5, "", "29.85", "2985", {}, true},
  };
  // The defaults describe an edit that never ended, so two runs that both stop waiting for keys
  // compare equal on result and ended.
  struct Outcome {
    std::string caption;
    EditKey result = KeyOther;
    bool ended = false;
    std::vector<std::uint8_t> screen;
    int cursor_x = 0, cursor_y = 0;
    int beeps = 0;
  };
  // Runs one case from a fresh screen and a new field, so that nothing from the typed run can show
  // up in the picture of the pasted one.
  const auto run = [&](const Case& c, bool paste) {
    NormalScreen();
    // Every kind starts from OLD, even the digit and date boxes. It makes a kept value visible:
    // pasting abc into a digits box and pressing Enter must leave it there.
    auto field = MakeField(c.kind, c.width, "OLD");
    field->Draw();
    const int beeps = Beeps();
    session.backend.Type(c.before);
    if (paste) {
      session.backend.Paste(c.pasted);
    } else {
      session.backend.Type(c.taken);
    }
    Keys(c.after);
    Outcome outcome;
    // Running out of keys is an expected outcome here, for a box that is not yet full and has no
    // ending key, so the exception is caught and the state is recorded as it stands.
    try {
      outcome.result = field->Edit();
      outcome.ended = true;
    } catch (const platform::KeyScriptExhausted&) {
    }
    outcome.caption = std::string(field->GetCaption());
    outcome.screen = Screen();
    // The cursor is compared separately from the screen contents, since a paste could draw the
    // right text and still leave it in the wrong column.
    outcome.cursor_x = session.console.WhereX();
    outcome.cursor_y = session.console.WhereY();
    outcome.beeps = Beeps() - beeps;
    return outcome;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Outcome typed = run(c, false);
    const Outcome pasted = run(c, true);
    EXPECT_EQ(pasted.ended, typed.ended);
    EXPECT_EQ(pasted.result, typed.result);
    EXPECT_EQ(pasted.caption, typed.caption);
    EXPECT_TRUE(pasted.screen == typed.screen) << "the picture differs";
    EXPECT_EQ(pasted.cursor_x, typed.cursor_x);
    EXPECT_EQ(pasted.cursor_y, typed.cursor_y);
    // Typing the taken characters must be silent, so any beep in the other run comes from the
    // paste itself.
    EXPECT_EQ(typed.beeps, 0);
    EXPECT_EQ(pasted.beeps, c.beep ? 1 : 0);
    // The overflow must not wait in the queue: after "super" fills the box, the remaining "cali 12
    // 30" is dropped and cannot reach the next field.
    EXPECT_EQ(session.backend.KeysLeft(), 0u);
  }
  // Spot checks that the oracle itself types what it should.
  auto box = MakeField(KindText, 5, "OLD");
  // The loop only compares two runs with each other, so a fault common to both would pass. This
  // one has fixed answers: five letters, in capitals, and KeyFilled.
  session.backend.Paste("supercali 12 30");
  EXPECT_EQ(box->Edit(), KeyFilled);
  EXPECT_EQ(box->GetCaption(), "SUPER");
}

}  // namespace
