// A card and its results read into the races the fit takes: the dogs scratched after the card
// was written left out before the race is rated, a dead heat leaving its place unknown, the
// card's odds as the public's chances, and the results' refusals.
#include "chances/card_table.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "base/cp437.h"
#include "data_layout/data_layout.h"
#include "files/file_system.h"
#include "support/temp_dir.h"

namespace {

constexpr int kUnknown = chances::Finish::kUnknown;

class CardTableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(data_layout::LayOutDataDirectory(dir.path().string()));
    Write("card.csv",
          "race,date,time_code,race_number,track_code,distance,track_record,grade,post,name,odds\n"
          "A,12/22/26,E,1,SO,1650,30.00,A,1,ONE,2.50\n"
          "A,12/22/26,E,1,SO,1650,30.00,A,2,TWO,1.00\n"
          "A,12/22/26,E,1,SO,1650,30.00,A,4,FOUR,4.00\n"
          "B,12/22/26,E,2,SO,1650,30.00,A,1,UNO,\n"
          "B,12/22/26,E,2,SO,1650,30.00,A,2,DUE,3.00\n"
          "B,12/22/26,E,2,SO,1650,30.00,A,3,TRE,3.00\n"
          "C,12/22/26,E,3,SO,1650,30.00,A,1,EINS,\n"
          "C,12/22/26,E,3,SO,1650,30.00,A,2,ZWEI,\n");
  }
  void Write(const std::string& name, const std::string& text) {
    std::ofstream(dir.path() / name, std::ios::binary) << text;
  }
  chances::CardTable Read(cards::RefusalReport& card_report, cards::RefusalReport& results_report) {
    files::PosixFileSystem file_system;
    return chances::ReadCardTable(
        {(dir.path() / "card.csv").string(), (dir.path() / "results.csv").string(),
         dir.path().string(), UnicodeToCp437},
        file_system, card_report, results_report);
  }

  testing_support::TempDir dir;
};

TEST_F(CardTableTest, ScratchesDeadHeatsAndTheOddsAsTheFitTakesThem) {
  // A: post 2 scratched after the card was written, 4 first, 1 second. B: a dead heat for first.
  // C has no result.
  Write("results.csv", "race,first,second,third,scratched\nA,4,1,,2\nB,1/3,,2,\n");
  cards::RefusalReport card_report("card.csv"), results_report("results.csv");
  const chances::CardTable table = Read(card_report, results_report);
  ASSERT_TRUE(card_report.empty() && results_report.empty());
  EXPECT_EQ(table.without_result, 1);
  ASSERT_EQ(table.races.races(), 2u);

  EXPECT_EQ(table.races.name(0), "A");
  ASSERT_EQ(table.races.dogs(0).size(), 2u);  // ONE and FOUR ran
  EXPECT_EQ(table.races.finish(0).dogs, (std::array<int, 3>{1, 0, kUnknown}));
  const auto chances = table.races.public_chances(0);
  ASSERT_EQ(chances.size(), 2u);
  EXPECT_DOUBLE_EQ(chances[0], 1 / 3.5);
  EXPECT_DOUBLE_EQ(chances[1], 1 / 5.0);

  // The race is rated on its runners: as a card of ONE and FOUR alone would be.
  Write("card.csv",
        "race,date,time_code,race_number,track_code,distance,track_record,grade,post,name\n"
        "A,12/22/26,E,1,SO,1650,30.00,A,1,ONE\nA,12/22/26,E,1,SO,1650,30.00,A,4,FOUR\n");
  Write("results.csv", "race,first,second,third\nA,4,1,\n");
  const chances::CardTable alone = Read(card_report, results_report);
  ASSERT_EQ(alone.races.races(), 1u);
  EXPECT_EQ(alone.races.dogs(0)[0], table.races.dogs(0)[0]);
  EXPECT_EQ(alone.races.dogs(0)[1], table.races.dogs(0)[1]);
  EXPECT_TRUE(alone.races.public_chances(0).empty());  // no odds

  // B: a dead heat for first gives no one winner; UNO has no odds, so the race has no public.
  EXPECT_EQ(table.races.finish(1).dogs, (std::array<int, 3>{kUnknown, kUnknown, kUnknown}));
  EXPECT_TRUE(table.races.public_chances(1).empty());
}

TEST_F(CardTableTest, AResultTheCardCannotHaveIsRefused) {
  Write("results.csv", "race,first,second,third\nA,2,1,4\nZ,1,2,\n");
  cards::RefusalReport card_report("card.csv"), results_report("results.csv");
  const chances::CardTable table = Read(card_report, results_report);
  EXPECT_TRUE(card_report.empty());
  EXPECT_EQ(results_report.count(), 1u);
  EXPECT_EQ(table.races.races(), 0u);
}

}  // namespace
