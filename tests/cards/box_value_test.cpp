/*
 * Table-driven tests of how a card's UTF-8 text becomes the contents of an entry-screen box, or a
 * refusal with its reason. The constants describe sample boxes, and the first three tests list
 * inputs with the expected outcome and pass them one by one to Check, which runs CardValue and
 * compares the result. The last two tests call BlankValue and DecodeCardText directly, the one for
 * a box's empty contents, the other for decoding without a box's limits. The tests share only
 * constants, so they can run in any order.
 */
#include "cards/box_value.h"

#include <gtest/gtest.h>

#include <string>

#include "base/dates.h"
#include "base/cp437.h"

namespace cards {
namespace {

// Pairs a validity function with the refusal text reported when it fails. The date shapes below
// keep a pointer to these objects, so they need static storage for those shapes to be constexpr.
constexpr BoxCheck kDateCheck{IsValidDate, "INVALID date."};
constexpr BoxCheck kMonthYearCheck{IsValidMonthYear, "INVALID date. Enter mo/yr only."};

// Boxes of the entry screens, as their kinds make them.
constexpr BoxShape kName{BoxChars::Printable, true, 17, "", nullptr};
// The flag after the character class goes with upper-casing: "aa" in this box is expected to come
// back as "AA".
constexpr BoxShape kGrade{BoxChars::Printable, true, 2, "", nullptr};
constexpr BoxShape kKennel{BoxChars::Digits, false, 2, "", nullptr};
constexpr BoxShape kTrack{BoxChars::Letters, true, 2, "", nullptr};
// The capacity counts the template's punctuation too: "00.00" is 5 characters but has room for
// only 4 digits.
constexpr BoxShape kRecord{BoxChars::Digits, false, 5, "00.00", nullptr};
constexpr BoxShape kWeight{BoxChars::Digits, false, 4, "00.0", nullptr};
constexpr BoxShape kDate{BoxChars::Digits, false, 8, "00/00/00", &kDateCheck};
// Shares the "INVALID date" wording with the full date but has its own check, as there is no day
// to validate.
constexpr BoxShape kWhelp{BoxChars::Digits, false, 5, "00/00", &kMonthYearCheck};

// One row of a table. The meaning of expected depends on accepted: box contents when true, the
// exact refusal text when false.
struct Case {
  const char* box_name;
  const BoxShape* box;
  std::string value;      // as in the card (UTF-8)
  std::string expected;   // what the box holds, or the refusal
  bool accepted;
};

void Check(const Case& c) {
  // Adds the box and the input to a failure message, since the expectations below are reached from
  // many rows and their line alone would not tell which one failed.
  SCOPED_TRACE(std::string(c.box_name) + " <- '" + c.value + "'");
  const BoxValue value = CardValue(*c.box, c.value, UnicodeToCp437);
  if (c.accepted) {
    // An empty refusal is what marks success, so it is compared before the text.
    EXPECT_EQ(value.refusal, "");
    EXPECT_EQ(value.text, c.expected);
  } else {
    EXPECT_FALSE(value.accepted());
    EXPECT_EQ(value.refusal, c.expected);
    EXPECT_EQ(value.text, "") << "a refused value holds nothing";
  }
}

// Upper-casing is the only change made to accepted text. Leading blanks stay, and "*" is not
// padded to 17, whereas an empty value becomes a full box of blanks. Trailing blanks count towards
// the length, so "CJ " is refused by a box of 2. An accented letter is refused for its range even
// though code page 437 has it; a character that page lacks gets a different message.
TEST(BoxValueTest, TextBoxesHoldTheCharactersAsTyped) {
  const Case cases[] = {
      {"name", &kName, "Rapid Rex", "RAPID REX", true},
      {"name", &kName, "", std::string(17, ' '), true},
      {"name", &kName, "*", "*", true},
      {"name", &kName, "  a", "  A", true},
      {"name", &kName, "SEVENTEEN LETTERS", "SEVENTEEN LETTERS", true},
      {"name", &kName, "EIGHTEEN LETTERS X", "longer than the box's 17 characters", false},
      {"name", &kName, "BRACE{", "the box takes only the characters from blank to z", false},
      {"name", &kName, "TILDE~", "the box takes only the characters from blank to z", false},
      {"name", &kName, "Caf\xC3\xA9", "the box takes only the characters from blank to z", false},
      {"name", &kName, "TAB\tX", "a control character", false},
      {"name", &kName, "DEL\x7F", "a control character", false},
      {"name", &kName, "C1 \xC2\x9B", "a control character", false},
      {"name", &kName, "\xE6\x97\xA5", "a character outside code page 437", false},
      {"name", &kName, "BAD\xFF", "not UTF-8 text", false},
      {"name", &kName, "OVERLONG \xC0\xAF", "not UTF-8 text", false},
      {"name", &kName, "SURROGATE \xED\xA0\x80", "not UTF-8 text", false},
      {"name", &kName, "CUT \xE2\x82", "not UTF-8 text", false},
      {"grade", &kGrade, "aa", "AA", true},
      {"grade", &kGrade, "CJ ", "longer than the box's 2 characters", false},
      {"kennel", &kKennel, "07", "07", true},
      {"kennel", &kKennel, "7", "7", true},
      {"kennel", &kKennel, "", "  ", true},
      {"kennel", &kKennel, "7a", "the box takes digits only", false},
      {"kennel", &kKennel, " 7", "the box takes digits only", false},
      {"kennel", &kKennel, "-1", "the box takes digits only", false},
      {"kennel", &kKennel, "123", "longer than the box's 2 characters", false},
      {"track", &kTrack, "wo", "WO", true},
      {"track", &kTrack, "W1", "the box takes letters only", false},
  };
  // Check uses EXPECT rather than ASSERT, so a failing row does not stop the later ones.
  for (const Case& c : cases) Check(c);
}

// Without a point, digits fill the template from the right: "625" gives 06.25 in 00.00 but 62.5 in
// 00.0. With a point, the number is aligned on it and zero-filled on both sides, so "9.8" gives
// 09.80. Surplus digits are refused, not rounded or dropped, even a trailing zero as in "29.850".
TEST(BoxValueTest, NumberTemplatesShiftDigitsInOrTakeANumber) {
  const Case cases[] = {
      {"record", &kRecord, "2985", "29.85", true},
      {"record", &kRecord, "625", "06.25", true},
      {"record", &kRecord, "5", "00.05", true},
      {"record", &kRecord, "0", "00.00", true},
      {"record", &kRecord, "", "00.00", true},
      {"record", &kRecord, "9.8", "09.80", true},
      {"record", &kRecord, "29.85", "29.85", true},
      {"record", &kRecord, "30.", "30.00", true},
      {"record", &kRecord, ".5", "00.50", true},
      {"record", &kRecord, "29.850", "more digits than 00.00 holds", false},
      {"record", &kRecord, "129.8", "more digits than 00.00 holds", false},
      {"record", &kRecord, "29850", "more digits than 00.00 holds", false},
      {"record", &kRecord, ".", "not a number for 00.00", false},
      {"record", &kRecord, "1.2.3", "not a number for 00.00", false},
      {"record", &kRecord, "-1.5", "not a number for 00.00", false},
      {"record", &kRecord, "29,85", "not a number for 00.00", false},
      {"record", &kRecord, " 29.85", "not a number for 00.00", false},
      {"record", &kRecord, "1e1", "not a number for 00.00", false},
      {"weight", &kWeight, "625", "62.5", true},
      {"weight", &kWeight, "65", "06.5", true},
      {"weight", &kWeight, "62.5", "62.5", true},
      {"weight", &kWeight, "6", "00.6", true},
      {"weight", &kWeight, "7.", "07.0", true},
      {"weight", &kWeight, "6250", "more digits than 00.0 holds", false},
      {"weight", &kWeight, "62.55", "more digits than 00.0 holds", false},
  };
  for (const Case& c : cases) Check(c);
}

// Form comes first, then the calendar. "1/2/26" is padded to 01/02/26, while a one-digit or
// four-digit year is refused for its form. The all-zero date stands for an empty box and is
// accepted, but a zero month with a real day, as in "00/15/90", is not. Year 00 counts as a leap
// year, so 02/29/00 passes.
TEST(BoxValueTest, DatesAreWrittenWithSlashesOrAsTheirDigitsAndCheckedAsTheBoxDoes) {
  // Refusals for a badly written date; a well-formed but impossible one gets the message of the
  // box's check instead.
  const std::string how = "a date is MM/DD/YY, M/D/YY or six digits";
  const std::string whelp_how = "a month and year is MM/YY, M/YY or four digits";
  const Case cases[] = {
      {"date", &kDate, "12/22/26", "12/22/26", true},
      {"date", &kDate, "1/2/26", "01/02/26", true},
      {"date", &kDate, "1/22/26", "01/22/26", true},
      {"date", &kDate, "122226", "12/22/26", true},
      {"date", &kDate, "", "00/00/00", true},
      {"date", &kDate, "00/00/00", "00/00/00", true},
      {"date", &kDate, "000000", "00/00/00", true},
      {"date", &kDate, "02/29/92", "02/29/92", true},
      {"date", &kDate, "02/29/00", "02/29/00", true},
      {"date", &kDate, "02/29/91", "INVALID date.", false},
      {"date", &kDate, "02/30/92", "INVALID date.", false},
      {"date", &kDate, "04/31/90", "INVALID date.", false},
      {"date", &kDate, "13/01/90", "INVALID date.", false},
      {"date", &kDate, "00/15/90", "INVALID date.", false},
      {"date", &kDate, "000315", "INVALID date.", false},
      {"date", &kDate, "12/22/2026", how, false},
      {"date", &kDate, "12/22/6", how, false},
      {"date", &kDate, "12/22", how, false},
      {"date", &kDate, "123/1/26", how, false},
      {"date", &kDate, "12//26", how, false},
      {"date", &kDate, "12-22-26", how, false},
      {"date", &kDate, "12222", how, false},
      {"date", &kDate, "1222260", how, false},
      {"date", &kDate, "2026-12-22", how, false},
      {"whelp", &kWhelp, "03/24", "03/24", true},
      {"whelp", &kWhelp, "3/24", "03/24", true},
      {"whelp", &kWhelp, "0324", "03/24", true},
      {"whelp", &kWhelp, "", "00/00", true},
      {"whelp", &kWhelp, "12/99", "12/99", true},
      {"whelp", &kWhelp, "13/90", "INVALID date. Enter mo/yr only.", false},
      {"whelp", &kWhelp, "00/90", "INVALID date. Enter mo/yr only.", false},
      {"whelp", &kWhelp, "3/2024", whelp_how, false},
      {"whelp", &kWhelp, "324", whelp_how, false},
      {"whelp", &kWhelp, "1/2/24", whelp_how, false},
  };
  for (const Case& c : cases) Check(c);
}

// These are the same contents that the tables above expect from CardValue for an empty input.
TEST(BoxValueTest, TheBlankValueIsTheTemplateOrBlanksOfTheCapacity) {
  EXPECT_EQ(BlankValue(kRecord), "00.00");
  EXPECT_EQ(BlankValue(kWeight), "00.0");
  EXPECT_EQ(BlankValue(kDate), "00/00/00");
  EXPECT_EQ(BlankValue(kWhelp), "00/00");
  EXPECT_EQ(BlankValue(kName), std::string(17, ' '));
  EXPECT_EQ(BlankValue(kTrack), "  ");
}

TEST(BoxValueTest, CodePage437LettersReachTheBoxAsTheirBytes) {
  // Decoding is apart from the box: an export may hold a character no box could type.
  const CardText text = DecodeCardText("Caf\xC3\xA9 \xE2\x96\x91", UnicodeToCp437);
  EXPECT_EQ(text.refusal, "");
  // The accented letter shrinks from two UTF-8 bytes to the single byte 82 hex, and the shade
  // character from three to B0 hex. CardValue would refuse this accented letter for a name box.
  EXPECT_EQ(text.cp437, "Caf\x82 \xB0");
}

}  // namespace
}  // namespace cards
