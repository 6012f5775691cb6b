// The past-performance form, the transfers between the entry forms and the race data, and the
// dog database on real files: the index codec, the binary search, loads, the save's sorted
// merge, a damaged index, and a save failing at each of its steps.
#include <gtest/gtest.h>

#include <sys/types.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "dogdb/dog_database.h"
#include "entry/form_tables.h"
#include "entry/form_transfers.h"
#include "entry/pp_form.h"
#include "entry/race_in_memory.h"
#include "entry/run_state.h"
#include "fields/edit_keys.h"
#include "fields/objects.h"
#include "files/file_system.h"
#include "platform/platform.h"
#include "files/runtime_error.h"
#include "race/dog_entry_image.h"
#include "screen/console_calls.h"
#include "screen/image_store.h"
#include "screen/placement.h"
#include "support/entry_objects.h"
#include "support/headless_session.h"
#include "support/started_toolkit.h"
#include "support/temp_dir.h"
#include "support/run_time_error.h"

using namespace dogdb;

namespace {

using Bytes = std::vector<std::uint8_t>;

// ---- The layouts, written out here apart from the program's own tables -----------------------

struct RaceBox {
  // Each blank in the table below has this many characters, so a cleared box is still filled
  // across its whole width.
  std::int16_t width;
  FieldKind kind;
  const char* blank;
};
// Entry i describes item i + 1 of the race form. The order is the header's: date, time code, race
// number, track code, distance, track record, grade and the number of dogs as text.
const RaceBox kRaceBoxes[8] = {
    {8, KindDate, "00/00/00"}, {1, KindLetters, " "}, {2, KindDigits, "  "},
    {2, KindLetters, "  "},    {4, KindDigits, "    "}, {5, KindDecimal2, "00.00"},
    {2, KindText, "  "},       {2, KindDigits, "  "},
};

// The dog form's columns and where each identity text lies in the 565-byte image.
struct DogColumn {
  std::int16_t width;
  FieldKind kind;
  // Where the text's length byte lies; the characters start one byte later, so a column takes
  // width + 1 bytes of the image.
  std::size_t offset;
  const char* blank;
};
// The offsets follow from the widths, each being the one before plus its width plus 1 for the
// length byte: 0 + 17 + 1 = 18 for the second column, 35 + 5 + 1 = 41 for the ninth. A changed
// width moves everything after it, the post and the past-performance rows included.
const DogColumn kDogColumns[10] = {
    {17, KindText, 0, "                 "}, {2, KindDigits, 18, "  "}, {2, KindDigits, 21, "  "},
    {2, KindDigits, 24, "  "},                {2, KindDigits, 27, "  "}, {2, KindDigits, 30, "  "},
    {1, KindLetters, 33, " "},                {5, KindMonthYear, 35, "00/00"},
    {17, KindText, 41, "                 "}, {17, KindText, 59, "                 "},
};
// The post follows the last column, 59 + 17 + 1 = 77, and is one character long, since the
// past-performance rows begin at 79. It has no box on the dog form: storing the form fills it from
// the slot's number.
constexpr std::size_t kPostOffset = 77;

// The past-performance columns: heading, box, blank value, and the column's first row in the
// image (row k at offset + (k - 1) x (width + 1)).
struct PPColumnLayout {
  const char* heading;
  // The column where both the heading and the boxes start. One blank column separates neighbours,
  // so each x is the previous x + width + 1: 1 + 8 + 1 = 10, and so on up to the last at 80.
  std::int16_t x;
  std::int16_t width;
  FieldKind kind;
  const char* blank;
  std::size_t offset;
};
// The image stores these texts column by column: all six rows of a column lie together before the
// next column starts. The dates take 6 x 9 = 54 bytes from 79, which puts the second column at
// 133; the last takes 6 x 2 bytes from 553 and ends the image at 565.
const PPColumnLayout kPPColumnLayouts[19] = {
    {"  DATE  ", 1, 8, KindDate, "00/00/00", 79},
    {"T", 10, 1, KindLetters, " ", 133},
    {"TK", 12, 2, KindLetters, "  ", 145},
    {"DIST", 15, 4, KindDigits, "    ", 163},
    {"WTIME", 20, 5, KindDecimal2, "00.00", 193},
    {" WGT", 26, 4, KindDecimal1, "00.0", 229},
    {"P", 31, 1, KindDigits, " ", 259},
    {"O", 33, 1, KindDigits, " ", 271},
    {"8", 35, 1, KindDigits, " ", 283},
    {"ab", 37, 2, KindDigits, "  ", 295},
    {"S", 40, 1, KindDigits, " ", 313},
    {"ab", 42, 2, KindDigits, "  ", 325},
    {"F", 45, 1, KindDigits, " ", 343},
    {"LA/B", 47, 4, KindDecimal1, "00.0", 355},
    {" ART ", 52, 5, KindDecimal2, "00.00", 385},
    {" ODDS", 58, 5, KindDecimal2, "00.00", 421},
    {"GD", 64, 2, KindText, "  ", 457},
    {"    COMM    ", 67, 12, KindText, "            ", 475},
    {"P", 80, 1, KindLetters, " ", 553},
};

// Rows and columns count from 1 here, while the table is indexed from 0. Row 3 of column 4 (DIST,
// four characters) lies at 163 + 2 x 5 = 173.
std::size_t PPOffset(int row, int column) {
  const PPColumnLayout& layout = kPPColumnLayouts[column - 1];
  return layout.offset + static_cast<std::size_t>((row - 1) * (layout.width + 1));
}

// Goes through the program's own encoder, so the tests that check single offsets read the result
// with the tables above instead of a matching decoder.
Bytes Image(const race::DogEntry& dog) {
  std::array<std::uint8_t, race::kDogEntryBytes> image{};
  race::EncodeDogEntry(dog, image);
  return {image.begin(), image.end()};
}

// The text whose length byte is at `offset`.
std::string TextAt(const Bytes& image, std::size_t offset) {
  // The byte at the offset is the length, so the text runs from offset + 1 for that many bytes and
  // the filler after a short text is left out.
  return std::string(image.begin() + static_cast<long>(offset) + 1,
                     image.begin() + static_cast<long>(offset) + 1 + image[offset]);
}

// A caption that fits `width` and differs from its neighbours', even in one-character boxes.
std::string Sample(int seed, int width) {
  // The seed gives the first letter and then follows in digits: seed 27 at width 4 gives "B27Q".
  // In a one-character box only the letter is left, which repeats every 26 seeds but differs
  // between seeds that follow one another. The tail is long enough to fill the widest box, 17
  // characters.
  const std::string text =
      std::string(1, static_cast<char>('A' + seed % 26)) + std::to_string(seed) + "QRSTUVWXYZQRSTUVW";
  return text.substr(0, static_cast<std::size_t>(width));
}

// `prefix` followed by `number` in decimal.
std::string Numbered(std::string prefix, int number) {
  // The prefix is a copy, so appending to it leaves the caller's text alone. Numbered("31.0", 3)
  // gives "31.03".
  prefix.append(std::to_string(number));
  return prefix;
}

// The same name and seed give the same dog, so a test can build the expected record again instead
// of keeping it. The seed goes into the kennel, sire, dam, post and every comment, and so two dogs
// of one name but different seeds have different images.
race::DogEntry MakeDog(const std::string& name, int seed) {
  static constexpr const char* kDates[race::kPPRows] = {"06/15/93", "05/15/93", "04/15/93",
                                                        "03/15/93", "02/15/93", "01/15/93"};
  race::DogEntry dog = race::BlankDogEntry();
  dog.Name = name;
  // The kennel holds two characters, so only the seed's last two digits fit: seed 5099 gives "99".
  dog.Kennel = std::to_string(seed % 100);
  dog.Starts = "12";
  dog.Wins = "3";
  dog.Sex = "F";
  dog.Whelp = "04/90";
  dog.Sire = Numbered("SIRE ", seed);
  dog.Dam = Numbered("DAM ", seed);
  // Keeps the post to one digit from 1 to 9: seed 7 gives "8" and seed 100 gives "2", values that
  // later tests check before they rely on them.
  dog.Post = std::to_string(seed % 9 + 1);
  for (int k = 0; k < race::kPPRows; ++k) {
    race::PPLine& line = dog.PP[static_cast<std::size_t>(k)];
    line.RaceDate = kDates[k];
    line.TrackCode = "SO";
    line.ActualTime = Numbered("31.0", k);
    // Names both the dog and the row, so rows swapped within a dog or between dogs show up. The
    // longest built here, "RUN 5099/5", is ten of the twelve characters a comment may have.
    line.Comment = Numbered(Numbered("RUN ", seed) + "/", k);
  }
  return dog;
}

using testing_support::ErrorOf;

// ---- The forms, built as the screens build them ----------------------------------------------

class EntryFormsTest : public ::testing::Test {
 protected:
  // The order of these members matters: the session takes the directory's path when it is built,
  // and members are destroyed in reverse, so the directory outlives the session.
  testing_support::TempDir dir;
  testing_support::HeadlessSession session{dir.path().string()};
  testing_support::StartedToolkit toolkit;

  // The race and dog boxes are made here from this file's tables. Only the past-performance form
  // comes from the program's own builder, which is why its places and headings have a test of
  // their own.
  void SetUp() override {
    for (int item = 1; item <= 8; ++item) {
      const RaceBox& box = kRaceBoxes[item - 1];
      RaceFields[item] = std::make_unique<Field>(1, 1, box.width, 1, box.blank, box.kind);
    }
    for (int row = 1; row <= 9; ++row) {
      for (int column = 1; column <= 10; ++column) {
        const DogColumn& box = kDogColumns[column - 1];
        // The box goes under the program's own item number for this row and column, so the
        // transfers find it where they look. Its row on the screen is 2 x row + 5, from 7 to 23;
        // the tests read only the captions of these boxes.
        DogFields[DogFieldItem(row, column)] =
            std::make_unique<Field>(1, static_cast<std::int16_t>(2 * row + 5), box.width, 1, box.blank, box.kind);
      }
    }
    BuildPPForm();
  }

  // The boxes, the race and the run state are globals that outlive the fixture, so what one test
  // leaves would reach the next. This runs before the fixture's members are destroyed, so the
  // boxes go while the session and the toolkit still exist.
  void TearDown() override {
    testing_support::DestroyEntryObjects();
    TheRace.Header = race::RaceHeader{};
    TheRace.Dogs = race::DogSlots{};
    TheRace.DogCount = 0;
    TheRace.CurrentDog = 0;
    TheRace.TrackRecordValue = 0;
    ResetRunState();
  }

  static std::string Caption(const std::unique_ptr<Field>& box) {
    return box->GetCaption().str();
  }
  static std::string DogCaption(int row, int column) {
    return Caption(DogFields[DogFieldItem(row, column)]);
  }
  static std::string PPCaption(int row, int column) {
    return Caption(PPFields[PPFieldItem(row, column)]);
  }
  static void FillPPForm(int seed) {
    for (int row = 1; row <= 6; ++row) {
      for (int column = 1; column <= 19; ++column) {
        // The item number is part of the seed, so neighbouring items get different captions and a
        // transfer that mixes two boxes is noticed.
        const int item = PPFieldItem(row, column);
        PPFields[item]->SetCaption(Sample(seed + item, kPPColumnLayouts[column - 1].width));
      }
    }
  }
  static std::vector<std::string> PPCaptions() {
    std::vector<std::string> captions;
    // 114 items are 6 rows of 19 columns. The captions are copied out in item order, so two
    // snapshots of the form can be compared whole.
    for (int item = 1; item <= 114; ++item) captions.push_back(Caption(PPFields[item]));
    return captions;
  }
};

// ---- The past-performance form -----------------------------------------------------------

TEST_F(EntryFormsTest, PastPerformanceFormHasItsColumnsOnRows12To22AndHeadingsOnRow10) {
  for (int column = 1; column <= 19; ++column) {
    const PPColumnLayout& layout = kPPColumnLayouts[column - 1];
    SCOPED_TRACE("column " + std::to_string(column));
    // The labels are counted from 0 and the boxes from 1, hence the column - 1 here and the bare
    // item number below.
    const Label* label = PPLabels[static_cast<std::size_t>(column - 1)].get();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->X, layout.x);
    EXPECT_EQ(label->Y, 10);
    EXPECT_EQ(label->Width, layout.width);
    EXPECT_EQ(label->Height, 1);
    EXPECT_EQ(label->GetCaption().str(), layout.heading);
    for (int row = 1; row <= 6; ++row) {
      const Field* box = PPFields[PPFieldItem(row, column)].get();
      ASSERT_NE(box, nullptr);
      EXPECT_EQ(box->X, layout.x);
      EXPECT_EQ(box->Y, 2 * row + 10);
      EXPECT_EQ(box->Width, layout.width);
      EXPECT_EQ(box->Height, 1);
      EXPECT_EQ(box->Kind, layout.kind);
      EXPECT_EQ(box->GetCaption().str(), layout.blank);
    }
  }
  // Destroying must also empty the global pointers. TearDown destroys the same objects once more
  // after this, so a second call has to cope with forms that are already gone.
  testing_support::DestroyEntryObjects();
  for (const auto& label : PPLabels) EXPECT_EQ(label, nullptr);
  for (int item = 1; item <= 114; ++item) EXPECT_EQ(PPFields[item], nullptr);
}

// ---- Transfers and clearing ----------------------------------------------------------------

TEST_F(EntryFormsTest, RaceInfoFormIsStoredInTheHeadersOrder) {
  // The eight captions are all different, so two items stored in each other's place would fail.
  // The blank in " 8" must come through: storing does not trim.
  const char* typed[8] = {"12/31/93", "E", "12", "SO", "1650", "30.10", "AA", " 8"};
  for (int item = 1; item <= 8; ++item) RaceFields[item]->SetCaption(typed[item - 1]);
  StoreRaceInfoForm();
  EXPECT_EQ(TheRace.Header.Date, "12/31/93");
  EXPECT_EQ(TheRace.Header.TimeCode, "E");
  EXPECT_EQ(TheRace.Header.RaceNumber, "12");
  EXPECT_EQ(TheRace.Header.TrackCode, "SO");
  EXPECT_EQ(TheRace.Header.Distance, "1650");
  EXPECT_EQ(TheRace.Header.TrackRecord, "30.10");
  EXPECT_EQ(TheRace.Header.Grade, "AA");
  EXPECT_EQ(TheRace.Header.DogCountText, " 8");
}

TEST_F(EntryFormsTest, DogFormStoresRowsUpToDogCountAndWritesEachSlotsPost) {
  // Every slot holds a dog as if loaded from the database, with another post and its rows.
  for (int slot = 1; slot <= 9; ++slot) {
    // Seed 7 gives post "8", which differs from the posts 1 to 4 that the transfer must write into
    // the first four slots.
    TheRace.Dogs[slot] = MakeDog("STORED", 7);
    ASSERT_EQ(TheRace.Dogs[slot].Post, "8");
  }
  // All nine slots hold the same dog, so this one copy serves both for the rows that must survive
  // in slots 1 to 4 and for the whole of slots 5 to 9.
  const race::DogEntry stored = TheRace.Dogs[1];
  for (int row = 1; row <= 9; ++row) {
    for (int column = 1; column <= 10; ++column) {
      // The seeds run from 11 for row 1, column 1 to 100 for row 9, column 10, so the columns of a
      // row get different texts.
      DogFields[DogFieldItem(row, column)]->SetCaption(
          Sample(row * 10 + column, kDogColumns[column - 1].width));
    }
  }
  // All nine rows of the form are filled but only four count, so a transfer that ran past DogCount
  // would change slots 5 to 9 and fail at the end of the test.
  TheRace.DogCount = 4;
  StoreDogForm();

  for (int slot = 1; slot <= 4; ++slot) {
    SCOPED_TRACE("slot " + std::to_string(slot));
    const Bytes image = Image(TheRace.Dogs[slot]);
    for (int column = 1; column <= 10; ++column) {
      EXPECT_EQ(TextAt(image, kDogColumns[column - 1].offset), DogCaption(slot, column))
          << "column " << column;
    }
    EXPECT_EQ(TextAt(image, kPostOffset), std::to_string(slot));
    EXPECT_EQ(TheRace.Dogs[slot].PP, stored.PP);
  }
  for (int slot = 5; slot <= 9; ++slot) EXPECT_EQ(TheRace.Dogs[slot], stored) << "slot " << slot;
}

TEST_F(EntryFormsTest, PagingBetweenDogsStoresAndReloadsEachDogsRowsExactly) {
  TheRace.DogCount = 2;
  TheRace.Dogs[1] = race::BlankDogEntry();
  TheRace.Dogs[2] = MakeDog("SECOND", 2);
  const race::DogEntry second = TheRace.Dogs[2];

  TheRace.CurrentDog = 1;
  FillPPForm(0);
  // Taken before the rows are stored, to be compared with what the form shows after dog 2 has been
  // on it.
  const std::vector<std::string> first_rows = PPCaptions();
  StorePPForm();
  const Bytes image = Image(TheRace.Dogs[1]);
  for (int row = 1; row <= 6; ++row) {
    for (int column = 1; column <= 19; ++column) {
      EXPECT_EQ(TextAt(image, PPOffset(row, column)), PPCaption(row, column))
          << "row " << row << " column " << column;
    }
  }
  // The boxes are emptied between the store and the load, so anything they show afterwards came
  // from the race data and is not left over from the previous dog.
  ClearPPForm();

  // To dog 2, which shows its own rows; a change there stays with dog 2.
  TheRace.CurrentDog = 2;
  LoadPPForm();
  for (int row = 1; row <= 6; ++row) {
    EXPECT_EQ(PPCaption(row, 18), second.PP[static_cast<std::size_t>(row - 1)].Comment.str());
  }
  // Row 3, column 4 is the distance of the dog's third line, PP[2] counted from 0. Below, dog 1's
  // rows must come back without this change.
  PPFields[PPFieldItem(3, 4)]->SetCaption("1980");
  StorePPForm();
  ClearPPForm();

  TheRace.CurrentDog = 1;
  LoadPPForm();
  EXPECT_EQ(PPCaptions(), first_rows);
  EXPECT_EQ(TheRace.Dogs[2].PP[2].Distance, "1980");
  EXPECT_EQ(TheRace.Dogs[2].PP[0], second.PP[0]);
}

TEST_F(EntryFormsTest, ClearingLeavesFormsAndRaceDataBlankWhateverDogCountIs) {
  for (int item = 1; item <= 8; ++item) RaceFields[item]->SetCaption("9");
  for (int item = 1; item <= 90; ++item) DogFields[item]->SetCaption("9");
  FillPPForm(5);
  TheRace.Header.Date = "01/01/93";
  TheRace.Header.Grade = "AA";
  for (int slot = 1; slot <= 9; ++slot) TheRace.Dogs[slot] = MakeDog("OLD", slot);
  // All nine slots are filled while only two count: clearing must reach the seven beyond DogCount
  // as well.
  TheRace.DogCount = 2;
  TheRace.CurrentDog = 2;
  TheRace.TrackRecordValue = 30.1;

  ClearRaceData();
  ClearEntryForms();

  for (int item = 1; item <= 8; ++item) {
    EXPECT_EQ(Caption(RaceFields[item]), kRaceBoxes[item - 1].blank) << "item " << item;
  }
  for (int row = 1; row <= 9; ++row) {
    for (int column = 1; column <= 10; ++column) {
      EXPECT_EQ(DogCaption(row, column), kDogColumns[column - 1].blank)
          << "row " << row << " column " << column;
    }
  }
  for (int row = 1; row <= 6; ++row) {
    for (int column = 1; column <= 19; ++column) {
      EXPECT_EQ(PPCaption(row, column), kPPColumnLayouts[column - 1].blank)
          << "row " << row << " column " << column;
    }
  }
  EXPECT_EQ(TheRace.Header, race::BlankRaceInfo());
  for (int slot = 1; slot <= 9; ++slot)
    EXPECT_EQ(TheRace.Dogs[slot], race::BlankDogEntry()) << slot;
  // Clearing does not touch the number of dogs, the current dog or the track record's value, so a
  // caller that wants them reset must do so itself.
  EXPECT_EQ(TheRace.DogCount, 2);
  EXPECT_EQ(TheRace.CurrentDog, 2);
  EXPECT_EQ(TheRace.TrackRecordValue, 30.1);

  // The forms and the race data now agree.
  StoreRaceInfoForm();
  // A blank form stored must give the blank header again. If a box's blank differed from the
  // header's, a form nobody typed in would change the race data.
  EXPECT_EQ(TheRace.Header, race::BlankRaceInfo());
}

// ---- The index entry -------------------------------------------------------------------------

TEST(DogIndexEntryTest, NameAtZeroAndRecordNumberLittleEndianAtEighteen) {
  std::array<std::uint8_t, kDogIndexEntryBytes> image{};
  EncodeDogIndexEntry({"RAPID", 0x01020304}, image);
  // One length byte, 17 bytes for the name and 4 for the record number make 22. The five letters
  // of RAPID leave twelve zeros, and 0x01020304 goes out lowest byte first.
  const Bytes expected = {5, 'R', 'A', 'P', 'I', 'D', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                          0x04, 0x03, 0x02, 0x01};
  EXPECT_EQ(Bytes(image.begin(), image.end()), expected);

  // A negative number, and a length byte past the capacity cut to 17.
  std::fill(image.begin(), image.end(), static_cast<std::uint8_t>('N'));
  image[0] = 40;
  // The bytes FE FF FF FF, lowest first, are 0xFFFFFFFE, which is -2 as a signed number. The
  // decoder hands it on as it is; whether a record of that number exists is checked by loads and
  // saves.
  image[18] = 0xFE;
  image[19] = 0xFF;
  image[20] = 0xFF;
  image[21] = 0xFF;
  const DogIndexEntry entry = DecodeDogIndexEntry(image);
  EXPECT_EQ(entry.Name, std::string(17, 'N'));
  EXPECT_EQ(entry.RecordNumber, -2);
}

TEST(DogIndexEntryTest, NamesCompareAsUnsignedBytesWithAPrefixFirst) {
  EXPECT_LT(CompareDogNames("BO", "BOB"), 0);
  EXPECT_LT(CompareDogNames("BOB", "BOBBY"), 0);
  // Compared as signed characters, 0x80 would be negative and come before Z. The index must be
  // sorted by the same rule the search uses, or names with such letters could not be found.
  EXPECT_LT(CompareDogNames("ZED", "\x80RIC"), 0);
  EXPECT_LT(CompareDogNames("RAPID", "RAPID "), 0);
  // Capitals come before small letters in their codes, Z being 0x5A and d 0x64. That is why the
  // "dupe" entries of a save stand after names in capitals.
  EXPECT_LT(CompareDogNames("Zz", "dupe"), 0);
  EXPECT_LT(CompareDogNames("RAPID", "rapid"), 0);
  EXPECT_EQ(CompareDogNames("RAPID", "RAPID"), 0);
}

// ---- The database on files -----------------------------------------------------------------

struct StoredEntry {
  std::string name;
  std::int32_t record;
  // Lets whole indexes be compared with EXPECT_EQ; both the name and the record number must match.
  bool operator==(const StoredEntry&) const = default;
};

// GoogleTest finds this function by the type's namespace and uses it to show an entry in a failure
// message, in place of raw bytes.
void PrintTo(const StoredEntry& entry, std::ostream* out) {
  *out << "{" << entry.name << ", " << entry.record << "}";
}

// An index entry as stored: the name's bytes after its length are filled with '~', which means
// nothing and must come through a save unchanged.
Bytes IndexBytes(const std::vector<StoredEntry>& entries) {
  Bytes bytes;
  for (const StoredEntry& entry : entries) {
    bytes.push_back(static_cast<std::uint8_t>(entry.name.size()));
    for (std::size_t i = 0; i < 17; ++i) {
      // The codec test above shows zeros after a name, so the '~' here tells an entry copied from
      // the old index from one written afresh.
      bytes.push_back(i < entry.name.size() ? static_cast<std::uint8_t>(entry.name[i]) : '~');
    }
    const auto bits = static_cast<std::uint32_t>(entry.record);
    // Lowest byte first: record 5000 is 0x1388 and is stored as 88 13 00 00.
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<std::uint8_t>(bits >> (8 * i)));
  }
  return bytes;
}

std::vector<StoredEntry> ParseIndex(const Bytes& bytes) {
  // This expectation does not end the function. With a size that is no multiple of 22 the test
  // fails, but the loop below still reads the whole entries and stays within the bytes.
  EXPECT_EQ(bytes.size() % 22, 0u);
  std::vector<StoredEntry> entries;
  for (std::size_t at = 0; at + 22 <= bytes.size(); at += 22) {
    std::uint32_t bits = 0;
    for (int i = 0; i < 4; ++i) bits |= static_cast<std::uint32_t>(bytes[at + 18 + i]) << (8 * i);
    entries.push_back({std::string(bytes.begin() + static_cast<long>(at) + 1,
                                   bytes.begin() + static_cast<long>(at) + 1 + bytes[at]),
                       static_cast<std::int32_t>(bits)});
  }
  return entries;
}

// The race's dog in slot s is MakeDog(its name, s).
std::vector<race::DogEntry> RaceDogs(const std::vector<std::string>& names) {
  std::vector<race::DogEntry> dogs;
  // Slots count from 1, so the first name gets seed 1. A test can thus build the dog of any slot
  // from its name and place.
  for (std::size_t i = 0; i < names.size(); ++i) dogs.push_back(MakeDog(names[i], static_cast<int>(i) + 1));
  return dogs;
}

// A stored dog is MakeDog(its name, 100 + its record).
race::DogEntry StoredDog(const StoredEntry& entry) {
  // Adding 100 keeps these seeds apart from those of a race, which are slot numbers from 1 to 9. A
  // stored dog and the race's version of it therefore differ, and a save that wrote nothing would
  // be seen.
  return MakeDog(entry.name, 100 + entry.record);
}

class DogDatabaseTest : public EntryFormsTest {
 protected:
  std::filesystem::path PathOf(const std::string& name) const { return dir.path() / name; }

  void WriteFile(const std::string& name, const Bytes& bytes) const {
    // The stream opens with truncation, so a longer file from an earlier case leaves nothing
    // behind. It is a temporary, closed and flushed at the end of the statement, before the
    // program under test opens the file.
    std::ofstream(PathOf(name), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  Bytes ReadFile(const std::string& name) const {
    // Opened at its end, the stream's position is the file's size; it must go back to 0 before the
    // read.
    std::ifstream in(PathOf(name), std::ios::binary | std::ios::ate);
    Bytes bytes(static_cast<std::size_t>(in.tellg()));
    in.seekg(0);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return bytes;
  }
  std::vector<std::string> FilesInDirectory() const {
    std::vector<std::string> names;
    for (const auto& file : std::filesystem::directory_iterator(dir.path())) {
      names.push_back(file.path().filename().string());
    }
    // A directory is listed in no particular order, so the names are sorted to be compared with a
    // fixed list.
    std::sort(names.begin(), names.end());
    return names;
  }

  // DOGINFO.DAT for `index`: each stored dog in the record its entry names.
  static Bytes RecordsFor(const std::vector<StoredEntry>& index) {
    // The size comes from the number of entries, so their record numbers must be 0 to size - 1,
    // each used once. A higher number would copy past the end, and a gap would leave a record of
    // zeros.
    Bytes records(index.size() * race::kDogEntryBytes);
    for (const StoredEntry& entry : index) {
      const Bytes image = Image(StoredDog(entry));
      std::copy(image.begin(), image.end(),
                records.begin() +
                    static_cast<long>(entry.record) * static_cast<long>(race::kDogEntryBytes));
    }
    return records;
  }
  // The database of `index` (in index order), under the capitalised names the start-up check
  // looks for.
  void LayOut(const std::vector<StoredEntry>& index) const {
    WriteFile("DOGINFO.DAT", RecordsFor(index));
    WriteFile("DOGINDEX.DAT", IndexBytes(index));
  }
  static void SetRace(const std::vector<race::DogEntry>& dogs) {
    // The race's slots count from 1. Slots beyond the new race keep what they held, so DogCount
    // alone says where the race ends.
    TheRace.DogCount = static_cast<std::int16_t>(dogs.size());
    for (std::size_t i = 0; i < dogs.size(); ++i) TheRace.Dogs[static_cast<int>(i) + 1] = dogs[i];
  }

  std::vector<StoredEntry> Index() const { return ParseIndex(ReadFile("DOGINDEX.DAT")); }
  // Record `position` of `records`, the bytes of DOGINFO.DAT.
  static Bytes RecordIn(const Bytes& records, std::int32_t position) {
    const auto at =
        records.begin() + static_cast<long>(position) * static_cast<long>(race::kDogEntryBytes);
    return {at, at + static_cast<long>(race::kDogEntryBytes)};
  }
  Bytes Record(std::int32_t position) const { return RecordIn(ReadFile("DOGINFO.DAT"), position); }
  std::size_t RecordCount() const {
    const auto size = std::filesystem::file_size(PathOf("DOGINFO.DAT"));
    // A remainder would mean that a save left part of a record at the end of the file.
    EXPECT_EQ(size % race::kDogEntryBytes, 0u);
    return static_cast<std::size_t>(size / race::kDogEntryBytes);
  }
  int Beeps() const { return session.Beeps(); }
  bool LastFrameShows(const std::string& text) const {
    const auto& cells = session.backend.LastFrame();
    std::string screen;
    // A frame has two bytes for each cell, the character first, so every second byte is skipped.
    // The rows are joined without a break between them.
    for (std::size_t i = 0; i < cells.size(); i += 2) screen.push_back(static_cast<char>(cells[i]));
    return screen.find(text) != std::string::npos;
  }
  std::vector<std::uint8_t> Screen() const { return session.Screen(); }
};

// One save: the database before, the race, the index after, and what each record holds after
// (the slot of the race's dog written there, or 0 for the stored dog left as it was).
struct SaveCase {
  const char* title;
  std::vector<StoredEntry> stored;
  std::vector<std::string> race;
  std::vector<StoredEntry> index_after;
  // One element per record, so its length is also the number of records DOGINFO.DAT must have
  // after the save.
  std::vector<int> records_hold;
};

// In the third case REX is in slots 1 and 3. The names sort as BOLT, REX and dupe, and get records
// 1, 2 and 3 after MIKE's 0; record 2 holds slot 3's dog and record 3 slot 1's. With the asterisk
// already stored as record 1, slots 2 and 1 both go to that record. Slot 1 is written last and
// stays, and the dupe entry names the same record.
const SaveCase kSaveCases[] = {
    {"every dog known: records kept, entries rewritten",
     {{"ALPHA", 2}, {"BRAVO", 0}, {"CHARLIE", 1}},
     {"CHARLIE", "ALPHA", "BRAVO"},
     {{"ALPHA", 2}, {"BRAVO", 0}, {"CHARLIE", 1}},
     {3, 1, 2}},
    {"three new dogs appended in name order, not slot order",
     {{"MIKE", 0}},
     {"ZULU", "ALPHA", "KILO"},
     {{"ALPHA", 1}, {"KILO", 2}, {"MIKE", 0}, {"ZULU", 3}},
     {0, 2, 3, 1}},
    {"one new name in two slots: the higher slot keeps it, the other is dupe",
     {{"MIKE", 0}},
     {"REX", "BOLT", "REX"},
     {{"BOLT", 1}, {"MIKE", 0}, {"REX", 2}, {"dupe", 3}},
     {0, 2, 3, 1}},
    {"scratched dogs, asterisk not stored: each appended",
     {{"BRAVO", 0}},
     {"*", "ALPHA", "*", "*"},
     {{"*", 1}, {"ALPHA", 2}, {"BRAVO", 0}, {"dupe", 3}, {"dupe", 4}},
     {0, 4, 2, 3, 1}},
    {"scratched dogs, asterisk stored: all written over its one record",
     {{"*", 1}, {"BRAVO", 0}},
     {"*", "*", "BRAVO"},
     {{"*", 1}, {"BRAVO", 0}, {"dupe", 1}},
     {3, 1}},
    {"empty index",
     {},
     {"DELTA", "ALPHA"},
     {{"ALPHA", 0}, {"DELTA", 1}},
     {2, 1}},
    {"one stored entry before every race name",
     {{"AARON", 0}},
     {"MIKE", "BOB"},
     {{"AARON", 0}, {"BOB", 1}, {"MIKE", 2}},
     {0, 2, 1}},
    {"one stored entry equal to a race name",
     {{"BOB", 0}},
     {"MIKE", "BOB"},
     {{"BOB", 0}, {"MIKE", 1}},
     {2, 1}},
    {"one stored entry after every race name",
     {{"ZORRO", 0}},
     {"MIKE", "BOB"},
     {{"BOB", 1}, {"MIKE", 2}, {"ZORRO", 0}},
     {0, 2, 1}},
    {"a name before the longer ones it begins; code 128 after Z",
     {{"BO", 0}, {"BOBBY", 1}, {"ZED", 2}},
     {"\x80RIC", "BOB"},
     {{"BO", 0}, {"BOB", 3}, {"BOBBY", 1}, {"ZED", 2}, {"\x80RIC", 4}},
     {0, 0, 0, 2, 1}},
};

TEST_F(DogDatabaseTest, SaveOverwritesKnownDogsAppendsNewOnesAndMergesTheIndex) {
  for (const SaveCase& c : kSaveCases) {
    SCOPED_TRACE(c.title);
    LayOut(c.stored);
    const std::vector<race::DogEntry> race = RaceDogs(c.race);
    SetRace(race);
    // Cleared before each case, so the check below proves that this save set it.
    TheRunFlags.DataSaved = false;

    SaveRaceDogs();

    EXPECT_TRUE(TheRunFlags.DataSaved);
    // Neither the journal nor dogindex.tmp may be left over: a save that worked ends with just the
    // two files.
    EXPECT_EQ(FilesInDirectory(), (std::vector<std::string>{"DOGINDEX.DAT", "DOGINFO.DAT"}));
    EXPECT_EQ(Index(), c.index_after);
    ASSERT_EQ(RecordCount(), c.records_hold.size());
    std::map<std::int32_t, Bytes> expected_records;
    for (std::size_t r = 0; r < c.records_hold.size(); ++r) {
      const auto position = static_cast<std::int32_t>(r);
      const int slot = c.records_hold[r];
      // Looks the old dog up by its record number. The result is used only where the case says 0,
      // so a case may put 0 only for a record that a stored entry names.
      const auto stored = std::find_if(c.stored.begin(), c.stored.end(),
                                       [&](const StoredEntry& e) { return e.record == position; });
      // The race's dog is compared as it was given, name included. A dog indexed as dupe still has
      // its own name inside its record; only the index entry differs.
      expected_records[position] =
          slot > 0 ? Image(race[static_cast<std::size_t>(slot - 1)]) : Image(StoredDog(*stored));
      EXPECT_EQ(Record(position), expected_records[position]) << "record " << r;
    }
    // Every named entry loads its record byte for byte.
    for (const StoredEntry& entry : c.index_after) {
      // There may be several dupe entries with different records, and a search by name promises no
      // particular one of them.
      if (entry.name == "dupe") continue;
      // Slot 9 is free in every case, as the races here have at most four dogs, so loading does
      // not disturb the race being checked.
      ASSERT_TRUE(LoadDogByName(entry.name, 9)) << entry.name;
      EXPECT_EQ(Image(TheRace.Dogs[9]), expected_records[entry.record]) << entry.name;
    }
    EXPECT_EQ(Beeps(), 0);
  }
}

TEST_F(DogDatabaseTest, LoadReplacesTheWholeSlotAndSetsTheRowsTenBoxesWithoutDrawing) {
  LayOut({{"BOLT", 1}, {"RAPID", 0}});
  const race::DogEntry stored = StoredDog({"RAPID", 0});
  // Record 0 means seed 100, hence post 2. It differs from slot 4, so the change of post at the
  // end of the test can be seen.
  ASSERT_EQ(stored.Post, "2");
  TheRace.Dogs[4] = MakeDog("TYPED", 4);
  for (int item = 1; item <= 90; ++item) DogFields[item]->SetCaption("7");
  const std::vector<std::uint8_t> screen = Screen();

  ASSERT_TRUE(LoadDogByName("RAPID", 4));

  EXPECT_EQ(Image(TheRace.Dogs[4]), Image(stored));
  const Bytes image = Image(stored);
  for (int row = 1; row <= 9; ++row) {
    for (int column = 1; column <= 10; ++column) {
      // Every box was set to "7" first, so a load that reached another row, or skipped a box of
      // row 4, would fail here.
      EXPECT_EQ(DogCaption(row, column),
                row == 4 ? TextAt(image, kDogColumns[column - 1].offset) : "7")
          << "row " << row << " column " << column;
    }
  }
  // The captions have changed but the screen has not: a load leaves the drawing to its caller.
  EXPECT_EQ(Screen(), screen);
  EXPECT_EQ(Beeps(), 0);

  // The dog form's transfer then gives the loaded dog its post in this race.
  TheRace.DogCount = 4;
  // Loading copies the record as it is, with its old post 2. Only this transfer, which writes the
  // slot's number, makes it 4, and it leaves the past-performance rows alone.
  StoreDogForm();
  EXPECT_EQ(TheRace.Dogs[4].Post, "4");
  EXPECT_EQ(TheRace.Dogs[4].PP, stored.PP);
}

TEST_F(DogDatabaseTest, OnlyTheExactNameIsFound) {
  LayOut({{"BOLT", 1}, {"RAPID", 0}});
  TheRace.Dogs[2] = MakeDog("TYPED", 2);
  const race::DogEntry before = TheRace.Dogs[2];
  for (int column = 1; column <= 10; ++column) DogFields[DogFieldItem(2, column)]->SetCaption("5");

  // A blank added behind or in front, a prefix, small letters, a name beyond the last entry and a
  // box of blanks: the search neither trims, folds case nor accepts a part.
  for (const char* name : {"RAPID ", "RAPI", "rapid", " RAPID", "ZEBRA", "                 "}) {
    SCOPED_TRACE(std::string("\"") + name + "\"");
    // Taken afresh for each name, so every failed lookup must beep exactly once.
    const int beeps = Beeps();
    EXPECT_FALSE(LoadDogByName(name, 2));
    EXPECT_EQ(Beeps(), beeps + 1);
    EXPECT_TRUE(LastFrameShows("Not found..."));
    EXPECT_EQ(TheRace.Dogs[2], before);
    for (int column = 1; column <= 10; ++column) EXPECT_EQ(DogCaption(2, column), "5");
  }
}

// ---- A file system that logs and fails chosen calls ------------------------------------------

enum class Call { kWrite, kFSync, kRename, kSyncDirectory };

const char* CallName(Call call) {
  switch (call) {
    case Call::kWrite: return "write";
    case Call::kFSync: return "fsync";
    case Call::kRename: return "rename";
    case Call::kSyncDirectory: return "directory fsync";
  }
  return "";
}

// Passes every call on to the real file system and logs four kinds that change the disk, besides
// the reads. One chosen call can be made to fail. A test first counts the calls of a clean save
// and then fails each of them in turn.
class FaultyFileSystem : public files::PosixFileSystem {
 public:
  // Writes, flushes and renames are logged under a bare file name, but a directory flush under the
  // whole path it was given; comparisons must use the matching form.
  struct Logged {
    Call call;
    std::string file;  // for a rename, the target
  };
  // Only reads made through PRead come here. Bytes looked at through a mapping leave no trace,
  // which is how a test tells the two apart.
  struct Read {
    std::string file;
    std::size_t size;
    off_t offset;
  };

  // Fails the nth call (from 1) of the kind with `error`.
  void FailAt(Call call, int nth, int error) {
    fail_call_ = call;
    fail_nth_ = nth;
    fail_errno_ = error;
  }
  int Calls(Call call) const {
    // Counts from the log, so a call that was made to fail is counted like any other.
    return static_cast<int>(std::count_if(log.begin(), log.end(),
                                          [call](const Logged& l) { return l.call == call; }));
  }
  // How many failures were handed out. A test checks for 1, since a fault placed beyond the last
  // call would otherwise prove nothing.
  int injected = 0;
  std::vector<Logged> log;
  std::vector<Read> reads;

  int Open(const std::string& path, int flags, int mode) override {
    const int fd = PosixFileSystem::Open(path, flags, mode);
    // Later calls carry only the descriptor, so the name is kept from the opening. It stays the
    // name the file was opened under: after the rename the new index is still logged as
    // dogindex.tmp.
    if (fd >= 0) files_[fd] = std::filesystem::path(path).filename().string();
    return fd;
  }
  int Close(int fd) override {
    // The system gives a closed descriptor's number to the next file opened, so the old name must
    // not stay under it.
    files_.erase(fd);
    return PosixFileSystem::Close(fd);
  }
  ssize_t PRead(int fd, void* buffer, std::size_t size, off_t offset) override {
    reads.push_back({files_[fd], size, offset});
    return PosixFileSystem::PRead(fd, buffer, size, offset);
  }
  ssize_t PWrite(int fd, const void* buffer, std::size_t size, off_t offset) override {
    // The call is refused before it reaches the file, so a failed write leaves no bytes behind.
    // Torn writes are not part of this fault.
    if (Fails(Call::kWrite, files_[fd])) return -1;
    return PosixFileSystem::PWrite(fd, buffer, size, offset);
  }
  int FSync(int fd) override {
    if (Fails(Call::kFSync, files_[fd])) return -1;
    return PosixFileSystem::FSync(fd);
  }
  int Rename(const std::string& from, const std::string& to) override {
    if (Fails(Call::kRename, std::filesystem::path(to).filename().string())) return -1;
    return PosixFileSystem::Rename(from, to);
  }
  int SyncDirectory(const std::string& path) override {
    if (Fails(Call::kSyncDirectory, path)) return -1;
    return PosixFileSystem::SyncDirectory(path);
  }

 private:
  bool Fails(Call call, const std::string& file) {
    // Logged before it is counted, so Calls includes the call at hand. With FailAt(kWrite, 2, ...)
    // the first write counts 1 and passes, the second counts 2 and fails, and the third counts 3
    // and passes again.
    log.push_back({call, file});
    if (call != fail_call_ || Calls(call) != fail_nth_) return false;
    ++injected;
    // Set last before returning, as callers read errno after a -1 and any library call in between
    // could change it.
    errno = fail_errno_;
    return true;
  }

  std::map<int, std::string> files_;
  Call fail_call_ = Call::kWrite;
  // At 0 nothing fails, since the first call of a kind already counts as 1. A file system without
  // FailAt therefore only logs.
  int fail_nth_ = 0;
  int fail_errno_ = 0;
};

// The test's file system installed over the session's console for as long as it lives.
struct FaultyPlatform {
  FaultyPlatform(platform::Console& console, const std::filesystem::path& dir)
      : files(file_system, dir.string()), machine{console, files}, scope(machine) {}
  // The order of these members is needed: the data directory uses the file system, the platform
  // uses the directory, and the scope installs the platform. They are destroyed in reverse, so the
  // platform is withdrawn before anything it uses goes.
  FaultyFileSystem file_system;
  files::DataDirectory files;
  platform::Platform machine;
  platform::PlatformScope scope;
};

TEST_F(DogDatabaseTest, SearchReadsOneEntryPerProbeOfTheBinarySearch) {
  struct Probe {
    std::vector<StoredEntry> index;
    const char* name;
    bool found;
    std::vector<int> entries_read;  // positions from 0, in order
  };
  const std::vector<StoredEntry> seven = {{"B", 0}, {"D", 1}, {"F", 2}, {"H", 3},
                                          {"J", 4}, {"L", 5}, {"N", 6}};
  // For C the search halves positions 0 to 6: H at 3 is too high, D at 1 is too high, B at 0 is
  // too low, and nothing is left. Seven entries take at most three probes, and an empty index
  // none.
  const Probe probes[] = {
      {seven, "H", true, {3}},        {seven, "B", true, {3, 1, 0}},
      {seven, "N", true, {3, 5, 6}},  {seven, "F", true, {3, 1, 2}},
      {seven, "A", false, {3, 1, 0}}, {seven, "C", false, {3, 1, 0}},
      {seven, "O", false, {3, 5, 6}}, {{}, "B", false, {}},
  };
  for (const Probe& probe : probes) {
    SCOPED_TRACE(std::string(probe.name) + " in " + std::to_string(probe.index.size()));
    const Bytes bytes = IndexBytes(probe.index);
    std::vector<int> read;
    const std::optional<DogIndexEntry> entry = SearchDogIndex(
        static_cast<std::int64_t>(probe.index.size()),
        [&](std::int64_t position) {
          read.push_back(static_cast<int>(position));
          // A view into `bytes`, not a copy, so `bytes` must live until the search returns. Its
          // length of 22 is part of the type.
          return std::span(bytes).subspan(static_cast<std::size_t>(position) * 22).first<22>();
        },
        probe.name);
    ASSERT_EQ(entry.has_value(), probe.found);
    if (probe.found) {
      EXPECT_EQ(entry->Name, probe.name);
    }
    EXPECT_EQ(read, probe.entries_read);

    // The same search over DOGINDEX.DAT, mapped: no read goes to the file.
    LayOut(probe.index);
    // Installed anew for each probe, so `reads` starts empty. Laying out the files goes through
    // ordinary streams and is not logged.
    FaultyPlatform faulty(session.console, dir.path());
    const std::optional<DogIndexEntry> in_file =
        FindDogIndexEntry(platform::Current().files, probe.name);
    ASSERT_EQ(in_file.has_value(), probe.found);
    if (probe.found) {
      EXPECT_EQ(in_file->Name, probe.name);
      EXPECT_EQ(in_file->RecordNumber, entry->RecordNumber);
    }
    EXPECT_TRUE(faulty.file_system.reads.empty());
  }

  // A load adds one read of the whole record.
  LayOut(seven);
  FaultyPlatform faulty(session.console, dir.path());
  ASSERT_TRUE(LoadDogByName("J", 1));
  // The lookup itself reads nothing through PRead, so the one read counted is that of the record.
  ASSERT_EQ(faulty.file_system.reads.size(), 1u);
  EXPECT_EQ(faulty.file_system.reads.back().file, "DOGINFO.DAT");
  EXPECT_EQ(faulty.file_system.reads.back().size, 565u);
  // J is the fifth entry and names record 4, which starts at byte 4 x 565 = 2260.
  EXPECT_EQ(faulty.file_system.reads.back().offset, 4 * 565);
}

// ---- A large database --------------------------------------------------------------------

// "D" and i in `digits` digits for i = 0 .. count - 1, in ascending order, D<i> in record
// count - 1 - i.
std::vector<StoredEntry> NumberedDogs(int count, int digits) {
  std::vector<StoredEntry> dogs;
  for (int i = 0; i < count; ++i) {
    char name[16];
    // The zeros in front make the order of the names the order of the numbers; without them D10
    // would come before D2 and the index would not be sorted.
    std::snprintf(name, sizeof name, "D%0*d", digits, i);
    // The records run against the names, so an index position mistaken for a record number is
    // caught. Of 5000 dogs, D0339 is at position 339 but in record 4999 - 339 = 4660.
    dogs.push_back({name, count - 1 - i});
  }
  return dogs;
}

// 5000 stored dogs "D0000".."D4999", D<i> in record 4999 - i, so the merge runs over more than
// one block each way; the race has three new dogs and two known ones.
class LargeDatabaseTest : public DogDatabaseTest {
 protected:
  static constexpr int kStored = 5000;

  void SetUp() override {
    DogDatabaseTest::SetUp();
    stored = NumberedDogs(kStored, 4);
    // Built once and kept as bytes: the tests lay the same files out again for every fault and
    // compare the result with them.
    stored_records = RecordsFor(stored);
    stored_index = IndexBytes(stored);
    // ZZ goes after every stored name and A before them, D4095A falls between two entries in the
    // middle, and D0339 and D4999 are already stored. The new names sort as A, D4095A, ZZ and so
    // take records 5000, 5001 and 5002.
    race = RaceDogs({"ZZ", "D0339", "A", "D4095A", "D4999"});
    LayOutAgain();
  }
  void LayOutAgain() {
    WriteFile("DOGINFO.DAT", stored_records);
    WriteFile("DOGINDEX.DAT", stored_index);
    SetRace(race);
    TheRunFlags.DataSaved = false;
  }

  // The database is sound, and every stored dog still loads, with its old record or the
  // race's version of it.
  void ExpectSound() const {
    const std::vector<std::string> files = FilesInDirectory();
    EXPECT_EQ(files, (std::vector<std::string>{"DOGINDEX.DAT", "DOGINFO.DAT"}));
    const std::vector<StoredEntry> index = Index();
    const std::size_t records = RecordCount();
    std::map<std::string, std::int32_t> found;
    for (std::size_t i = 0; i < index.size(); ++i) {
      if (i > 0) {
        // Strictly below: two equal names fail as well as two in the wrong order.
        ASSERT_LT(CompareDogNames(index[i - 1].name, index[i].name), 0) << "at " << i;
      }
      ASSERT_GE(index[i].record, 0);
      ASSERT_LT(static_cast<std::size_t>(index[i].record), records);
      found[index[i].name] = index[i].record;
    }
    // Read once for all 5000 dogs; the Record helper would read the whole file again for each of
    // them.
    const Bytes all = ReadFile("DOGINFO.DAT");
    for (const StoredEntry& entry : stored) {
      const auto at = found.find(entry.name);
      ASSERT_NE(at, found.end()) << entry.name;
      ASSERT_EQ(at->second, entry.record) << entry.name;
      const Bytes record = RecordIn(all, entry.record);
      const auto in_race = std::find_if(
          race.begin(), race.end(), [&](const race::DogEntry& d) { return d.Name == entry.name; });
      // A record may be the old one, whether or not its dog is in the race, so this check holds
      // after a failed save as after a good one. A changed record must be exactly the race's dog,
      // so one that is half old and half new fails.
      if (record != RecordIn(stored_records, entry.record)) {
        ASSERT_NE(in_race, race.end()) << entry.name;
        ASSERT_EQ(record, Image(*in_race)) << entry.name;
      }
    }
  }

  std::vector<StoredEntry> stored;
  Bytes stored_records;
  Bytes stored_index;
  std::vector<race::DogEntry> race;
};

TEST_F(LargeDatabaseTest, MergeKeepsEveryOldEntryByteForByteAcrossBlocks) {
  const Bytes& old_index = stored_index;
  {
    // The block limits the logger to the save: the loads at the end of the test run after it is
    // withdrawn and are not counted.
    FaultyPlatform faulty(session.console, dir.path());
    SaveRaceDogs();
    // The index moves in large blocks, not an entry at a time.
    int index_writes = 0;
    for (const auto& logged : faulty.file_system.log) {
      index_writes += logged.call == Call::kWrite && logged.file == "dogindex.tmp";
    }
    EXPECT_LE(index_writes, 5);
    // A binary search of 5000 entries takes at most 13 probes, as 2 to the 13th is 8192. Five
    // names with 13 reads each and five more give a limit of 70, far below one read per entry.
    EXPECT_LE(faulty.file_system.reads.size(), 5u * 13u + 5u);
  }

  std::map<std::string, std::int32_t> expected;
  // The map sorts these names as the index does, so the two can be walked side by side below.
  for (const StoredEntry& entry : stored) expected[entry.name] = entry.record;
  expected["A"] = 5000;
  expected["D4095A"] = 5001;
  expected["ZZ"] = 5002;
  const std::vector<StoredEntry> index = Index();
  ASSERT_EQ(index.size(), expected.size());
  auto want = expected.begin();
  for (const StoredEntry& entry : index) {
    EXPECT_EQ(entry, (StoredEntry{want->first, want->second}));
    ++want;
  }
  EXPECT_EQ(RecordCount(), 5003u);
  ExpectSound();

  // Entries of dogs not in the race are the old bytes, filler included; the others are written
  // afresh: the name's length and characters, the record number little-endian.
  const Bytes new_index = ReadFile("DOGINDEX.DAT");
  const auto entry_bytes = [](const Bytes& bytes, std::size_t position) {
    return Bytes(bytes.begin() + static_cast<long>(position * 22),
                 bytes.begin() + static_cast<long>(position * 22 + 22));
  };
  // A now stands first, so D0001 moves from position 1 to 2.
  EXPECT_EQ(entry_bytes(new_index, 2), entry_bytes(old_index, 1));           // D0001
  // Both A and D4095A come before D4998, which moves by two, from 4998 to 5000.
  EXPECT_EQ(entry_bytes(new_index, 5000), entry_bytes(old_index, 4998));     // D4998
  const Bytes a = entry_bytes(new_index, 0);
  EXPECT_EQ(a[0], 1);
  EXPECT_EQ(a[1], 'A');
  EXPECT_EQ(Bytes(a.begin() + 18, a.end()), (Bytes{0x88, 0x13, 0x00, 0x00}));
  // D0339 has moved one place, from 339 to 340. Its entry is written afresh although the dog was
  // known, but it keeps its record.
  const Bytes d0339 = entry_bytes(new_index, 340);
  EXPECT_EQ(std::string(d0339.begin() + 1, d0339.begin() + 1 + d0339[0]), "D0339");
  // 4660 is 0x1234, stored lowest byte first as 34 12.
  EXPECT_EQ(Bytes(d0339.begin() + 18, d0339.end()), (Bytes{0x34, 0x12, 0x00, 0x00}));  // 4660

  for (const race::DogEntry& dog : race) {
    ASSERT_TRUE(LoadDogByName(dog.Name.view(), 1)) << dog.Name.str();
    EXPECT_EQ(Image(TheRace.Dogs[1]), Image(dog));
  }
}

// Each step is on disk before the next relies on it: the journal's and the new index's names,
// then the journal, before a byte of DOGINFO.DAT is written; both files before the rename; the
// directory after it.
TEST_F(LargeDatabaseTest, SaveFlushesTheJournalFirstBothFilesBeforeTheRenameAndTheDirectoryAfter) {
  FaultyPlatform faulty(session.console, dir.path());
  SaveRaceDogs();
  const auto& log = faulty.file_system.log;
  // A call that is missing fails here, so it can never pass for one that comes first or last.
  const auto first = [&](Call call, const std::string& file) {
    const auto found = std::find_if(log.begin(), log.end(),
                                    [&](const auto& l) { return l.call == call && l.file == file; });
    EXPECT_NE(found, log.end()) << CallName(call) << " of " << file << " is missing";
    return found - log.begin();
  };
  const auto last = [&](Call call, const std::string& file) {
    long at = -1;
    for (std::size_t i = 0; i < log.size(); ++i) {
      if (log[i].call == call && log[i].file == file) at = static_cast<long>(i);
    }
    EXPECT_GE(at, 0) << CallName(call) << " of " << file << " is missing";
    return at;
  };
  const std::string directory = dir.path().string();
  const std::string journal = "changes.jnl";
  // The rename is where the save passes from the old index to the new one, so there must be
  // exactly one.
  ASSERT_EQ(faulty.file_system.Calls(Call::kRename), 1);
  const long rename = first(Call::kRename, "DOGINDEX.DAT");  // the old index's own name
  ASSERT_LT(rename, static_cast<long>(log.size()));
  // The directory is flushed more than once. Its first flush is compared here, with the journal's
  // last write; its last flush is compared with the rename further down.
  EXPECT_LT(first(Call::kSyncDirectory, directory), last(Call::kWrite, journal));
  EXPECT_LT(last(Call::kWrite, journal), first(Call::kFSync, journal));
  EXPECT_LT(first(Call::kFSync, journal), first(Call::kWrite, "DOGINFO.DAT"));
  // The last write against the first flush: if these two are in order, every write to the file
  // comes before every flush of it.
  EXPECT_LT(last(Call::kWrite, "DOGINFO.DAT"), first(Call::kFSync, "DOGINFO.DAT"));
  EXPECT_LT(first(Call::kFSync, "DOGINFO.DAT"), rename);
  EXPECT_LT(last(Call::kWrite, "dogindex.tmp"), first(Call::kFSync, "dogindex.tmp"));
  EXPECT_LT(first(Call::kFSync, "dogindex.tmp"), rename);
  EXPECT_LT(rename, last(Call::kSyncDirectory, directory));
  EXPECT_EQ(FilesInDirectory(), (std::vector<std::string>{"DOGINDEX.DAT", "DOGINFO.DAT"}));
}

// What the database holds after a failed save: byte for byte the old files, or, when the
// failure came after the change was made (the directory's flush after the rename), the new.
void ExpectOldOrMade(const std::function<void()>& save, int number, const Bytes& old_info,
                     const Bytes& old_index, const std::function<Bytes(const char*)>& read) {
  try {
    save();
    // This records a failure without throwing, so the handler below is not entered and the caller
    // goes on with its own checks.
    ADD_FAILURE() << "the save did not fail";
  } catch (const files::RuntimeError& error) {
    EXPECT_EQ(error.number(), number);
    // When the error says the change was made, the files are meant to be the new ones and are not
    // compared here. The callers check them with ExpectSound, which accepts either state.
    if (!error.change_made()) {
      EXPECT_EQ(read("DOGINFO.DAT"), old_info) << "DOGINFO.DAT is not the old file";
      EXPECT_EQ(read("DOGINDEX.DAT"), old_index) << "DOGINDEX.DAT is not the old file";
    }
  }
}

TEST_F(LargeDatabaseTest, SaveFailingAtAnyStepLeavesTheOldFilesAndReportsTheError) {
  // Indexed by the value of Call. A clean save fills it, and the counts then say how many
  // positions there are to fail for each kind.
  int clean_calls[4];
  {
    FaultyPlatform faulty(session.console, dir.path());
    SaveRaceDogs();
    for (Call call : {Call::kWrite, Call::kFSync, Call::kRename, Call::kSyncDirectory}) {
      clean_calls[static_cast<int>(call)] = faulty.file_system.Calls(call);
    }
  }
  // The journal, three records in three runs, two index blocks.
  ASSERT_GE(clean_calls[static_cast<int>(Call::kWrite)], 6);

  // The call to fail, the errno it reports, and the run-time error number the save must turn it
  // into. The same call may give different numbers: a rename gives 162 for EIO but 5 for EACCES.
  struct Fault {
    Call call;
    int error;
    int number;
  };
  const Fault faults[] = {
      {Call::kWrite, ENOSPC, 101}, {Call::kWrite, EIO, 101},   {Call::kFSync, EIO, 101},
      {Call::kRename, EIO, 162},   {Call::kRename, EACCES, 5}, {Call::kSyncDirectory, EIO, 101},
  };
  const auto read = [this](const char* name) { return ReadFile(name); };
  for (const Fault& fault : faults) {
    // Up to the fault the save makes the same calls as the clean one, so each position from 1 to
    // the clean count is reached. The check that one failure was injected confirms it.
    for (int nth = 1; nth <= clean_calls[static_cast<int>(fault.call)]; ++nth) {
      SCOPED_TRACE(std::string(CallName(fault.call)) + " " + std::to_string(nth) + " fails with " +
                   std::to_string(fault.error));
      // A fault after the rename leaves the new files in place, so each round has to start from
      // the old database again.
      LayOutAgain();
      {
        FaultyPlatform faulty(session.console, dir.path());
        faulty.file_system.FailAt(fault.call, nth, fault.error);
        ExpectOldOrMade(SaveRaceDogs, fault.number, stored_records, stored_index, read);
        EXPECT_EQ(faulty.file_system.injected, 1);
      }
      // The layout cleared this flag, so the save sets it even when it fails. It cannot be read as
      // proof that the files were changed.
      EXPECT_TRUE(TheRunFlags.DataSaved);
      ExpectSound();
      // A fatal assertion ends only ExpectSound, not this test. Without this line the same damage
      // would be reported again for every fault that follows.
      if (HasFatalFailure()) return;
    }
  }
}

TEST_F(LargeDatabaseTest, ASaveOfKnownDogsFailingAtAnyStepLeavesTheOldFiles) {
  // These dogs are stored in records 0, 4660 and 4999. No two are neighbours, so each takes a
  // write of its own, which is what the count of four below rests on.
  race = RaceDogs({"D4999", "D0339", "D0000"});
  LayOutAgain();
  int clean_writes, clean_flushes;
  {
    FaultyPlatform faulty(session.console, dir.path());
    SaveRaceDogs();
    // The journal, the records and their flushes: no dogindex.tmp, no rename.
    for (const auto& logged : faulty.file_system.log) {
      EXPECT_TRUE(logged.file == "DOGINFO.DAT" || logged.file == "changes.jnl" ||
                  logged.file == dir.path().string())
          << logged.file;
    }
    clean_writes = faulty.file_system.Calls(Call::kWrite);
    clean_flushes = faulty.file_system.Calls(Call::kFSync);
  }
  EXPECT_EQ(clean_writes, 4);   // the journal and three records
  EXPECT_EQ(clean_flushes, 2);  // the journal and DOGINFO.DAT
  // No name is new, so every entry already names the right record, and the index must be the same
  // down to its filler.
  EXPECT_EQ(ReadFile("DOGINDEX.DAT"), stored_index);
  ExpectSound();
  for (const race::DogEntry& dog : race) {
    ASSERT_TRUE(LoadDogByName(dog.Name.view(), 1)) << dog.Name.str();
    EXPECT_EQ(Image(TheRace.Dogs[1]), Image(dog));
  }

  const auto read = [this](const char* name) { return ReadFile(name); };
  for (const Call call : {Call::kWrite, Call::kFSync}) {
    for (int nth = 1; nth <= (call == Call::kWrite ? clean_writes : clean_flushes); ++nth) {
      for (const int error : {ENOSPC, EIO}) {
        SCOPED_TRACE(std::string(CallName(call)) + " " + std::to_string(nth) + " fails with " +
                     std::to_string(error));
        LayOutAgain();
        {
          FaultyPlatform faulty(session.console, dir.path());
          faulty.file_system.FailAt(call, nth, error);
          // Without a rename there is a single number to expect: a failed write and a failed flush
          // both give 101, whichever errno they report.
          ExpectOldOrMade(SaveRaceDogs, 101, stored_records, stored_index, read);
          EXPECT_EQ(faulty.file_system.injected, 1);
        }
        EXPECT_TRUE(TheRunFlags.DataSaved);
        ExpectSound();
        if (HasFatalFailure()) return;
      }
    }
  }
}

// Another program may cut a file short while the index is mapped. The next lookup searches the
// index as it is now, never the pages past its new end (reading those would kill the program),
// and a record no longer there is the run-time error it always was.
TEST_F(LargeDatabaseTest, FilesShortenedBetweenTwoLookupsAreReadAsTheyAreNow) {
  const std::filesystem::path index = PathOf("DOGINDEX.DAT");
  const auto shorten = [](const std::filesystem::path& file, std::uintmax_t size) {
    // Changes the size of the same file in place. A mapping made earlier still belongs to it,
    // unlike after a rename, which would put another file under the name.
    std::filesystem::resize_file(file, size);
  };
  struct Case {
    const char* title;
    std::uintmax_t index_size;
    std::vector<std::pair<const char*, bool>> lookups;  // name, found
  };
  // 227 bytes hold ten whole entries, D0000 to D0009, and the seven bytes after them are ignored.
  // 4096 bytes hold 186 whole entries, since 186 x 22 = 4092, so D0185 at position 185 is the last
  // one found.
  const Case cases[] = {
      {"ten entries and a part of the eleventh", 10 * 22 + 7,
       {{"D4999", false}, {"D0010", false}, {"D0009", true}, {"D0000", true}}},
      {"one page", 4096, {{"D4999", false}, {"D0185", true}, {"D0186", false}}},
      {"nothing", 0, {{"D0000", false}, {"D4999", false}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    LayOutAgain();
    ASSERT_TRUE(LoadDogByName("D4999", 1));  // the whole index mapped, 27 pages
    shorten(index, c.index_size);
    for (const auto& [name, found] : c.lookups) {
      EXPECT_EQ(LoadDogByName(name, 2), found) << name;
    }
  }

  LayOutAgain();
  ASSERT_TRUE(LoadDogByName("D0000", 1));  // record 4999
  // Only records 0 to 99 remain. D0000, whose entry names record 4999, is still in the index but
  // its record is gone, while D4999 in record 0 loads as before.
  shorten(PathOf("DOGINFO.DAT"), 100 * race::kDogEntryBytes);
  EXPECT_EQ(ErrorOf([] { LoadDogByName("D0000", 1); }), 100);
  EXPECT_TRUE(LoadDogByName("D4999", 1));  // record 0 is still there
}

// ---- The merge over several windows ---------------------------------------------------------

// 30,000 stored dogs "D00000".."D29999", D<i> in record 29999 - i: the new index goes out in
// windows of 4,096, 8,192 and then 49,152 entries, so the first two windows end at new
// entries 4,096 and 12,288. DOGINFO.DAT is sparse: a save reads none of the stored records.
class WideIndexTest : public DogDatabaseTest {
 protected:
  static constexpr int kStored = 30000;

  void SetUp() override {
    DogDatabaseTest::SetUp();
    stored = NumberedDogs(kStored, 5);
  }
  void LayOutWide(const Bytes& index) const {
    WriteFile("DOGINDEX.DAT", index);
    // Empties the file first, so records appended by the previous case are gone. The resize then
    // extends it with zeros to 30000 x 565 bytes.
    WriteFile("DOGINFO.DAT", {});
    std::filesystem::resize_file(PathOf("DOGINFO.DAT"), kStored * race::kDogEntryBytes);
  }

  std::vector<StoredEntry> stored;
};

TEST_F(WideIndexTest, EachNewNameGoesInItsPlaceAtTheEdgesOfTheWindowsAndTheIndex) {
  struct Case {
    const char* title;
    std::vector<std::string> race;
  };
  // D04094A follows D04094 and becomes entry 4095 counted from 0, the last of the first window;
  // D04095A becomes 4096, the first of the second. In the fourth case A pushes D04095 from 4095 to
  // 4096. In the fifth, D12286A takes 12287, the end of the second window, and D12287 moves to
  // 12288.
  const Case cases[] = {
      {"before the first entry and after the last", {"ZZ", "A"}},
      {"the last entry of the first window", {"D04094A"}},
      {"the first entry of the second window", {"D04095A"}},
      {"a known dog moved to the first entry of the second window", {"D04095", "A"}},
      {"the last of the second window, then a known dog first in the third",
       {"D12287", "D12286A"}},
      {"three new names side by side, then a known dog", {"D00100C", "D00100A", "D00101", "D00100B"}},
      {"nine dogs over every window",
       {"D20000B", "D04095A", "ZZ", "D00000", "D12287", "D29999", "A", "D09999", "D20000A"}},
  };
  const Bytes old_index = IndexBytes(stored);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    LayOutWide(old_index);
    const std::vector<race::DogEntry> race = RaceDogs(c.race);
    SetRace(race);

    SaveRaceDogs();

    // The stored entries and the race's names in order; new dogs appended in name order.
    std::map<std::string, std::int32_t> expected;
    for (const StoredEntry& entry : stored) expected[entry.name] = entry.record;
    std::vector<std::string> names = c.race;
    std::sort(names.begin(), names.end());
    std::int32_t appended = kStored;
    for (const std::string& name : names) {
      // Known names keep their record; each new one takes the next number from 30000 on. In the
      // sixth case D00100A, D00100B and D00100C get 30000, 30001 and 30002, whatever their slots.
      if (!expected.contains(name)) expected[name] = appended++;
    }
    EXPECT_EQ(RecordCount(), static_cast<std::size_t>(appended));
    const Bytes new_index = ReadFile("DOGINDEX.DAT");
    // Fatal because the loop below cuts 22 bytes for every expected entry and would run past the
    // end of a shorter index.
    ASSERT_EQ(new_index.size(), expected.size() * 22);
    // An old entry comes through byte for byte, filler included; a race's entry is written
    // afresh.
    std::size_t position = 0;
    for (const auto& [name, record] : expected) {
      const Bytes entry(new_index.begin() + static_cast<long>(position * 22),
                        new_index.begin() + static_cast<long>(position * 22 + 22));
      Bytes want;
      // This decides which filler to expect: a stored dog that is not in the race keeps its '~'
      // bytes, while a dog of the race, known or new, has an entry from the codec.
      if (std::find(names.begin(), names.end(), name) == names.end()) {
        want = IndexBytes({{name, record}});
      } else {
        std::array<std::uint8_t, kDogIndexEntryBytes> image;
        EncodeDogIndexEntry({Text<17>(name), record}, image);
        want.assign(image.begin(), image.end());
      }
      // Stops at the first entry that differs; one entry out of place would otherwise report every
      // one of the thousands after it.
      ASSERT_EQ(entry, want) << "entry " << position << ", " << name;
      ++position;
    }
    for (std::size_t slot = 0; slot < race.size(); ++slot) {
      EXPECT_EQ(Record(expected.at(c.race[slot])), Image(race[slot])) << c.race[slot];
    }
  }
}

// A save that appends checks every old entry, wherever it lies in the windows; the first one
// found stops it before anything is written.
TEST_F(WideIndexTest, AnEntryNamingNoRecordStopsASaveThatAppendsWhereverItLies) {
  // The first and the last entry, those on both sides of positions 4096 and 12288, and one inside
  // the third window, next to the known dog D20000.
  for (const std::size_t position : {0u, 4095u, 4096u, 12287u, 12288u, 20001u, 29999u}) {
    // The records are 0 to 29999, so kStored is the lowest number past the end and -1 the highest
    // below the start.
    for (const std::int32_t bad : {kStored, -1}) {
      SCOPED_TRACE("entry " + std::to_string(position) + " names record " + std::to_string(bad));
      std::vector<StoredEntry> damaged = stored;
      damaged[position].record = bad;
      const Bytes index = IndexBytes(damaged);
      LayOutWide(index);
      // D04094A is the new name that makes this save append. Neither dog of the race is one of the
      // damaged entries, so the error comes from checking entries the race does not name.
      SetRace(RaceDogs({"D20000", "D04094A"}));

      EXPECT_EQ(ErrorOf(SaveRaceDogs), 100);

      EXPECT_EQ(ReadFile("DOGINDEX.DAT"), index);
      // The number of records is unchanged: the new dog was not appended before the bad entry was
      // found.
      EXPECT_EQ(RecordCount(), static_cast<std::size_t>(kStored));
      EXPECT_EQ(FilesInDirectory(), (std::vector<std::string>{"DOGINDEX.DAT", "DOGINFO.DAT"}));
    }
  }
}

// ---- A damaged index ---------------------------------------------------------------------

TEST_F(DogDatabaseTest, AnEntryPastTheEndOfTheRecordsStopsLoadAndSaveWithError100) {
  // The file holds records 0 and 1, so 2 is the first number past the end and 9 is well past it;
  // -1 is before the start.
  for (const std::int32_t bad : {2, 9, -1}) {
    SCOPED_TRACE("record " + std::to_string(bad));
    LayOut({{"BOLT", 1}, {"RAPID", 0}});
    // BAD sorts before BOLT, so the index is still in order and the search finds the entry; only
    // its record number is wrong.
    Bytes index = IndexBytes({{"BAD", bad}, {"BOLT", 1}, {"RAPID", 0}});
    WriteFile("DOGINDEX.DAT", index);
    const Bytes records = ReadFile("DOGINFO.DAT");
    ASSERT_EQ(records.size(), 2 * race::kDogEntryBytes);

    TheRace.Dogs[3] = MakeDog("TYPED", 3);
    const race::DogEntry before = TheRace.Dogs[3];
    EXPECT_EQ(ErrorOf([] { LoadDogByName("BAD", 3); }), 100);
    // The load fails before it touches the slot, so a dog already typed there is kept.
    EXPECT_EQ(TheRace.Dogs[3], before);

    // A new dog sorting before the damaged one is not appended either.
    SetRace(RaceDogs({"BAD", "ALPHA", "BOLT"}));
    EXPECT_EQ(ErrorOf(SaveRaceDogs), 100);
    // BOLT's own entry is sound, yet its record is not written either: one bad entry stops the
    // whole save before any record changes.
    EXPECT_EQ(ReadFile("DOGINFO.DAT"), records);
    EXPECT_EQ(ReadFile("DOGINDEX.DAT"), index);
    EXPECT_EQ(FilesInDirectory(), (std::vector<std::string>{"DOGINDEX.DAT", "DOGINFO.DAT"}));
  }
}

}  // namespace
