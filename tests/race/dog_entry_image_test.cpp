// The 565-byte storage image of a dog and the blank values the clearing stores.
#include <gtest/gtest.h>

#include <array>
#include <bitset>
#include <cstdint>
#include <string>
#include <vector>

#include "race/dog_entry_image.h"
#include "race/race.h"

namespace {

using Image = std::array<std::uint8_t, 565>;

// One identity text: where the image keeps it, its capacity, a filled value and its blank.
struct IdentityText {
  const char* name;
  // The place of the length byte; the characters start one byte later.
  std::size_t offset;
  // Characters only. With its length byte a text takes capacity + 1 bytes: Name covers bytes 0 to
  // 17, and Kennel starts at 18.
  std::size_t capacity;
  std::string filled;
  std::string blank;
  // A plain function pointer is enough because the lambdas in the table capture nothing. It lets
  // one loop fill members that have different names.
  void (*set)(race::DogEntry&, const std::string&);
};

// One past-performance column: where its six values start, the capacity of each, six filled
// values (rows 1..6) and the blank.
struct ColumnText {
  const char* name;
  // Row 1's length byte. The six values of a column lie one after another, so row k + 1 starts at
  // offset + k * (capacity + 1). RaceDate takes 6 * 9 bytes from 79, which ends just where
  // TimeCode starts, at 133.
  std::size_t offset;
  std::size_t capacity;
  std::array<std::string, 6> filled;
  std::string blank;
  // It takes a single line instead of the whole dog, so the same setter serves all six rows.
  void (*set)(race::PPLine&, const std::string&);
};

// The digits in each name give the number of blanks. The tables below copy these strings when a
// test first asks for them, by which time they have been built.
const std::string S1 = " ", S2 = "  ", S4 = "    ", S12(12, ' '), S17(17, ' ');

// Offsets and blanks as the layout table gives them; every filled value differs from every
// other, so a text written to a neighbour's place shows.
const std::vector<IdentityText>& Identity() {
  // Built once, on the first call, and kept to the end of the program, so the returned reference
  // stays good.
  static const std::vector<IdentityText> texts = {
      {"Name", 0, 17, "BLUE RIBBON RALPH", S17,
       [](race::DogEntry& d, const std::string& v) { d.Name = v; }},
      {"Kennel", 18, 2, "17", S2, [](race::DogEntry& d, const std::string& v) { d.Kennel = v; }},
      {"Starts", 21, 2, "42", S2, [](race::DogEntry& d, const std::string& v) { d.Starts = v; }},
      {"Wins", 24, 2, "9", S2, [](race::DogEntry& d, const std::string& v) { d.Wins = v; }},
      {"Places", 27, 2, "11", S2, [](race::DogEntry& d, const std::string& v) { d.Places = v; }},
      {"Shows", 30, 2, "13", S2, [](race::DogEntry& d, const std::string& v) { d.Shows = v; }},
      {"Sex", 33, 1, "F", S1, [](race::DogEntry& d, const std::string& v) { d.Sex = v; }},
      {"Whelp", 35, 5, "04/97", "00/00",
       [](race::DogEntry& d, const std::string& v) { d.Whelp = v; }},
      {"Sire", 41, 17, "SIRE OF THE NIGHT", S17,
       [](race::DogEntry& d, const std::string& v) { d.Sire = v; }},
      {"Dam", 59, 17, "DAM", S17, [](race::DogEntry& d, const std::string& v) { d.Dam = v; }},
      {"Post", 77, 1, "3", S1, [](race::DogEntry& d, const std::string& v) { d.Post = v; }},
  };
  return texts;
}

const std::vector<ColumnText>& Columns() {
  static const std::vector<ColumnText> columns = {
      {"RaceDate",
       79,
       8,
       {"01/11/99", "02/12/99", "03/13/99", "04/14/99", "05/15/99", "06/16/99"},
       "00/00/00",
       [](race::PPLine& p, const std::string& v) { p.RaceDate = v; }},
      {"TimeCode",
       133,
       1,
       {"A", "E", "S", "M", "a", "e"},
       S1,
       [](race::PPLine& p, const std::string& v) { p.TimeCode = v; }},
      {"TrackCode",
       145,
       2,
       {"PI", "RT", "ME", "LA", "LD", "NL"},
       S2,
       [](race::PPLine& p, const std::string& v) { p.TrackCode = v; }},
      {"Distance",
       163,
       4,
       {"1650", " 800", "2010", "550", "3500", "1980"},
       S4,
       [](race::PPLine& p, const std::string& v) { p.Distance = v; }},
      {"WinnerTime",
       193,
       5,
       {"30.11", "30.12", "30.13", "30.14", "30.15", "30.16"},
       "00.00",
       [](race::PPLine& p, const std::string& v) { p.WinnerTime = v; }},
      {"Weight",
       229,
       4,
       {"61.1", "61.2", "61.3", "61.4", "61.5", "61.6"},
       "00.0",
       [](race::PPLine& p, const std::string& v) { p.Weight = v; }},
      {"PostPosition",
       259,
       1,
       {"1", "2", "3", "4", "5", "6"},
       S1,
       [](race::PPLine& p, const std::string& v) { p.PostPosition = v; }},
      {"OffCall",
       271,
       1,
       {"7", "8", "9", "0", "b", "c"},
       S1,
       [](race::PPLine& p, const std::string& v) { p.OffCall = v; }},
      {"EighthCall",
       283,
       1,
       {"d", "f", "g", "h", "i", "j"},
       S1,
       [](race::PPLine& p, const std::string& v) { p.EighthCall = v; }},
      {"EighthLengths",
       295,
       2,
       {"21", "22", "23", "24", "25", "26"},
       S2,
       [](race::PPLine& p, const std::string& v) { p.EighthLengths = v; }},
      {"StretchCall",
       313,
       1,
       {"k", "l", "m", "n", "o", "p"},
       S1,
       [](race::PPLine& p, const std::string& v) { p.StretchCall = v; }},
      {"StretchLengths",
       325,
       2,
       {"31", "32", "33", "34", "35", "36"},
       S2,
       [](race::PPLine& p, const std::string& v) { p.StretchLengths = v; }},
      {"FinishPosition",
       343,
       1,
       {"q", "r", "s", "t", "u", "v"},
       S1,
       [](race::PPLine& p, const std::string& v) { p.FinishPosition = v; }},
      {"FinishLengths",
       355,
       4,
       {"01.1", "01.2", "01.3", "01.4", "01.5", "01.6"},
       "00.0",
       [](race::PPLine& p, const std::string& v) { p.FinishLengths = v; }},
      {"ActualTime",
       385,
       5,
       {"31.11", "31.12", "31.13", "31.14", "31.15", "31.16"},
       "00.00",
       [](race::PPLine& p, const std::string& v) { p.ActualTime = v; }},
      {"Odds",
       421,
       5,
       {"02.10", "03.20", "04.30", "05.40", "06.50", "07.60"},
       "00.00",
       [](race::PPLine& p, const std::string& v) { p.Odds = v; }},
      {"Grade",
       457,
       2,
       {"SA", "AA", "A", "TM", "E", "7"},
       S2,
       [](race::PPLine& p, const std::string& v) { p.Grade = v; }},
      {"Comment",
       475,
       12,
       {"BUMPED 1ST", "LATE GAIN ", "WIDE", "EVEN EFFORT!", "X", "CLEAR"},
       S12,
       [](race::PPLine& p, const std::string& v) { p.Comment = v; }},
      {"TrackPosition",
       553,
       1,
       {"I", "O", "M", "w", "x", "y"},
       S1,
       [](race::PPLine& p, const std::string& v) { p.TrackPosition = v; }},
  };
  return columns;
}

// Filling from the same tables that the checks read keeps the two in step: a new text needs only a
// table entry to be both set and checked.
race::DogEntry FilledEntry() {
  race::DogEntry dog;
  for (const IdentityText& text : Identity()) text.set(dog, text.filled);
  for (const ColumnText& column : Columns()) {
    for (int k = 0; k < 6; ++k) column.set(dog.PP[k], column.filled[k]);
  }
  return dog;
}

// A text's length byte, its characters and, up to its capacity, the bytes after them.
::testing::AssertionResult TextAt(const Image& image, std::size_t offset, std::size_t capacity,
                                  const std::string& value, std::uint8_t after) {
  // The length is checked first, because the loop below looks only at the bytes after it.
  if (image[offset] != value.size()) {
    return ::testing::AssertionFailure() << "length " << int(image[offset]) << " at " << offset;
  }
  for (std::size_t i = 0; i < capacity; ++i) {
    // For "DAM" at offset 59 the length byte is 3, bytes 60 to 62 must hold the letters, and bytes
    // 63 to 76 must hold `after`. The cast keeps a character above 127 from turning negative where
    // char is signed.
    const std::uint8_t want = i < value.size() ? static_cast<std::uint8_t>(value[i]) : after;
    if (image[offset + 1 + i] != want) {
      return ::testing::AssertionFailure() << "byte " << offset + 1 + i << " holds "
                                           << int(image[offset + 1 + i]) << ", not " << int(want);
    }
  }
  return ::testing::AssertionSuccess();
}

Image Encode(const race::DogEntry& dog) {
  Image image;
  image.fill(0xEE);  // a byte the encoder leaves alone shows
  race::EncodeDogEntry(dog, image);
  return image;
}

TEST(DogEntryImageTest, EveryTextOfAFilledEntryLiesAtItsOffset) {
  const Image image = Encode(FilledEntry());
  // One bit for each byte of the image. Together the two checks on it prove that the table offsets
  // neither overlap nor leave a byte unused, whatever the encoder does.
  std::bitset<565> covered;
  const auto cover = [&](std::size_t offset, std::size_t capacity) {
    // The end is included because the length byte comes on top of the capacity.
    for (std::size_t i = offset; i <= offset + capacity; ++i) {
      // A failed ASSERT leaves only this lambda, so the test goes on with the next text.
      ASSERT_FALSE(covered[i]) << "byte " << i << " in two texts";
      covered[i] = true;
    }
  };
  for (const IdentityText& text : Identity()) {
    SCOPED_TRACE(text.name);
    // Texts shorter than their capacity keep the zero bytes of a fresh text after them.
    EXPECT_TRUE(TextAt(image, text.offset, text.capacity, text.filled, 0));
    cover(text.offset, text.capacity);
  }
  for (const ColumnText& column : Columns()) {
    for (std::size_t k = 0; k < 6; ++k) {
      SCOPED_TRACE(std::string(column.name) + " row " + std::to_string(k + 1));
      // For row 5 of Comment, k is 4 and the offset is 475 + 4 * 13 = 527.
      const std::size_t offset = column.offset + k * (column.capacity + 1);
      EXPECT_TRUE(TextAt(image, offset, column.capacity, column.filled[k], 0));
      cover(offset, column.capacity);
    }
  }
  EXPECT_TRUE(covered.all()) << "the layout leaves a gap";
}

TEST(DogEntryImageTest, AFilledEntryDecodesBackToItself) {
  const race::DogEntry dog = FilledEntry();
  // A mistake that encoder and decoder share, such as two swapped offsets, would cancel out here;
  // the offset test above is the one that catches it.
  EXPECT_EQ(race::DecodeDogEntry(Encode(dog)), dog);
}

TEST(DogEntryImageTest, BytesAfterTheLengthsComeBackAsTheyWereStored) {
  // A record read and written back unchanged, whatever lies after each text's characters.
  Image stored = Encode(FilledEntry());
  // Byte 63 is the first one after the three letters.
  stored[59 + 4] = 'x';               // after "DAM"
  // Row 4 starts at 178 and "550" fills 179 to 181, so this is byte 182, the last of its capacity.
  stored[163 + 3 * 5 + 4] = '?';      // after row 4's "550"
  // Byte 539, the last one that belongs to row 5's comment.
  stored[475 + 4 * 13 + 12] = 0xB0;   // after row 5's "X"
  // The decoded entry has to carry the bytes beyond each length, or the second encoding would lose
  // these three.
  EXPECT_EQ(Encode(race::DecodeDogEntry(stored)), stored);
  // Equality looks only at the characters within each length, so this entry equals one with zeros
  // there. To tell whether two records are stored alike, compare their images.
  EXPECT_EQ(race::DecodeDogEntry(stored), FilledEntry());
}

TEST(DogEntryImageTest, ABlankEntryHoldsTheBlankValues) {
  const Image image = Encode(race::BlankDogEntry());
  for (const IdentityText& text : Identity()) {
    SCOPED_TRACE(text.name);
    // A blank text is not an empty one: each blank in the tables is as long as its capacity, so
    // the length byte is 17 for Name and not 0.
    EXPECT_TRUE(TextAt(image, text.offset, text.capacity, text.blank, 0));
  }
  for (const ColumnText& column : Columns()) {
    for (std::size_t k = 0; k < 6; ++k) {
      SCOPED_TRACE(std::string(column.name) + " row " + std::to_string(k + 1));
      EXPECT_TRUE(TextAt(image, column.offset + k * (column.capacity + 1), column.capacity,
                         column.blank, 0));
    }
  }
}

TEST(DogEntryImageTest, ALengthAboveTheCapacityIsCutToTheCapacity) {
  Image image = Encode(FilledEntry());
  // Taken at its word, this length would run on through the texts that follow Name.
  image[0] = 200;              // Name, 17 characters
  // From byte 540, a length of 200 would reach past the end of the 565-byte image.
  image[475 + 5 * 13] = 200;   // Comment of row 6, 12 characters ("CLEAR" and zeros)
  // The smallest length that is too long: a sixth character would be byte 41, the length byte of
  // Sire.
  image[35] = 6;               // Whelp, one above its 5
  const race::DogEntry dog = race::DecodeDogEntry(image);
  EXPECT_EQ(dog.Name.size(), 17u);
  EXPECT_EQ(dog.Name, "BLUE RIBBON RALPH");
  // The cut goes to the capacity, not back to the five letters, so seven zero bytes become part of
  // the text. They are added as a counted string because a literal would end at the first zero.
  EXPECT_EQ(dog.PP[5].Comment, std::string("CLEAR") + std::string(7, '\0'));
  EXPECT_EQ(dog.Whelp, "04/97");
  // Encoding stores the cut length, so a record with too large a length does not come back byte
  // for byte.
  EXPECT_EQ(Encode(dog)[0], 17);
}

TEST(RaceDataTest, ABlankRaceHeaderHoldsTemplatesAndSpaces) {
  // Like the blank dog, the blank header has no empty strings: dates and times get a zero
  // template, and the other texts get one space per character.
  const race::RaceHeader race = race::BlankRaceInfo();
  EXPECT_EQ(race.Date, "00/00/00");
  EXPECT_EQ(race.TimeCode, " ");
  EXPECT_EQ(race.RaceNumber, "  ");
  EXPECT_EQ(race.TrackCode, "  ");
  EXPECT_EQ(race.Distance, "    ");
  EXPECT_EQ(race.TrackRecord, "00.00");
  EXPECT_EQ(race.Grade, "  ");
  EXPECT_EQ(race.DogCountText, "  ");
}

}  // namespace
