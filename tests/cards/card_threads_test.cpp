// However the reading of a card is shared out (threads, chunks of the file parsed on their own,
// batches of races), the races, the refusals and the counts are those of one parser and one
// reader taking the rows in turn; the races reach the sink on the calling thread, in card order.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "cards/card_reader.h"
#include "base/cp437.h"
#include "support/temp_dir.h"

namespace {

// 39 columns, in the order in which Row writes its values: a column added here needs its value
// there. It ends with its line end, and its size is used to cut the header off a card whose rows
// are joined to another.
constexpr std::string_view kHeader =
    "race,date,time_code,race_number,track_code,distance,track_record,grade,post,name,kennel,"
    "starts,wins,places,shows,sex,whelp,sire,dam,line,pp_race_date,pp_time_code,pp_track_code,"
    "pp_distance,pp_winner_time,pp_weight,pp_post_position,pp_off_call,pp_eighth_call,"
    "pp_eighth_lengths,pp_stretch_call,pp_stretch_lengths,pp_finish_position,"
    "pp_finish_lengths,pp_actual_time,pp_odds,pp_grade,pp_comment,pp_track_position\n";

// The values that cases vary; the rest of a row is fixed in Row. The order of the fields matters,
// since rows are built from lists such as `{5, 1, 1, text}`. The comment goes into the row as it
// stands, quotes included, so `Led,faded` without quotes makes one value more.
struct RowOf {
  int race = 1;
  int post = 1;
  int line = 1;
  std::string comment = "\"Led, faded\"";
  std::string wins = "4";
  std::string distance = "1650";
};

std::string Row(const RowOf& r) {
  // The numbers are kept in named strings because the pieces below are views into them and must
  // not outlive them.
  const std::string race = std::to_string(r.race);
  const std::string post = std::to_string(r.post);
  const std::string line = std::to_string(r.line);
  std::string row = "R";
  for (std::string_view piece :
       {std::string_view(race), std::string_view(",12/22/26,e,5,so,"), std::string_view(r.distance),
        std::string_view(",30.00,A,"), std::string_view(post), std::string_view(",Dog "),
        std::string_view(race), std::string_view(" "), std::string_view(post),
        std::string_view(",12,10,"), std::string_view(r.wins),
        std::string_view(",2,1,M,3/23,Sire,Dam,"), std::string_view(line),
        std::string_view(",12/15/26,E,SO,1650,30.30,72.0,4,3,3,2,2,1,1,1.5,30.40,3.50,A,"),
        std::string_view(r.comment), std::string_view(",I\n")}) {
    row.append(piece);
  }
  return row;
}

// Races of three dogs of two lines each; `row` may change each row before it is written.
template <typename Change>
std::string Card(int races, Change change) {
  std::string card(kHeader);
  for (int race = 1; race <= races; ++race) {
    for (int post = 1; post <= 3; ++post) {
      for (int line = 1; line <= 2; ++line) {
        RowOf row{race, post, line};
        // Called after race, post and line are set, so a change can choose its rows by them.
        change(row);
        card += Row(row);
      }
    }
  }
  return card;
}

std::string Card(int races) {
  return Card(races, [](RowOf&) {});
}

// What must come out the same however the reading is shared out. The thread flag starts true and
// can only fall.
struct Result {
  std::vector<std::string> races;  // name, first row, each dog's name and line dates
  std::string refusals;
  cards::CardSummary summary;
  bool on_calling_thread = true;
};

// Notes the thread that makes the sink and holds `result` by reference, so the result must outlive
// the reading.
cards::CardRaceSink Keep(Result& result) {
  const std::thread::id caller = std::this_thread::get_id();
  return [&result, caller](const cards::CardRace& card) {
    result.on_calling_thread = result.on_calling_thread && std::this_thread::get_id() == caller;
    // A race is kept as text, name@row and then a part for each dog, so that a wrong row, order or
    // dog shows in one comparison. Dogs are counted from 1.
    std::string text = card.name + '@' + std::to_string(card.row);
    for (int slot = 1; slot <= card.race.DogCount; ++slot) {
      text += '|';
      text += card.race.Dogs[slot].Name.view();
      for (const race::PPLine& line : card.race.Dogs[slot].PP) text += line.RaceDate.view();
    }
    result.races.push_back(text);
  };
}

// The summary is an argument, so the reading that yields it has ended before the report is
// written, and refusals found at the very end of the card are in it.
void Finish(Result& result, const cards::RefusalReport& report, cards::CardSummary summary) {
  std::ostringstream out;
  report.Write(out);
  result.refusals = out.str();
  result.summary = summary;
}

// One parser and one reader, row by row.
Result InTurn(std::string_view card) {
  // The reading all others are measured against. The whole card goes to the parser in one piece,
  // and the parser is finished before the reader, which takes its result.
  Result result;
  cards::RefusalReport report("card.csv");
  cards::CardReader reader(report, UnicodeToCp437, Keep(result));
  cards::CsvParser parser([&](const cards::CsvRecord& record) { return reader.Record(record); });
  parser.Feed(card);
  Finish(result, report, reader.Finish(parser.Finish()));
  return result;
}

Result SharedOut(std::string_view card, const cards::CardReading& reading) {
  Result result;
  cards::RefusalReport report("card.csv");
  Finish(result, report,
         cards::ReadCardText(card, report, UnicodeToCp437, Keep(result), reading));
  return result;
}

// The checks do not stop at the first difference, so one failure shows refusals, races and counts
// together.
void ExpectSame(const Result& expected, const Result& got, const std::string& how) {
  EXPECT_EQ(got.refusals, expected.refusals) << how;
  EXPECT_EQ(got.races, expected.races) << how;
  EXPECT_EQ(got.summary.races, expected.summary.races) << how;
  EXPECT_EQ(got.summary.dogs, expected.summary.dogs) << how;
  EXPECT_EQ(got.summary.race_columns, expected.summary.race_columns) << how;
  EXPECT_TRUE(got.on_calling_thread) << how;
}

struct Case {
  std::string what;
  std::string card;
};

std::vector<Case> Cases() {
  std::string nul = Card(6);
  nul.insert(nul.size() / 2, 1, '\0');
  std::string long_value = Card(4);
  // The value of 70,000 bytes is over the limit of 65,536, and two more races follow it, so there
  // is text left to read behind the refusal.
  long_value += Row({5, 1, 1, std::string(70'000, 'x')});
  long_value += Card(2).substr(kHeader.size());
  std::string wide = Card(3);
  // "R2" and 45 commas are 46 values for 39 columns, put in front of the race's own first row.
  wide.insert(wide.find("\nR2,") + 1, "R2" + std::string(45, ',') + "\n");
  std::string dogs = "name,starts,line,pp_race_date\n";
  for (int dog = 1; dog <= 12; ++dog) {
    for (int line = 1; line <= 2; ++line) {
      // The starts are 11 on a dog's first row and 12 on its second, so the two rows differ in a
      // value of the dog.
      dogs += "Dog " + std::to_string(dog) + ",1" + std::to_string(line) + "," +
              std::to_string(line) + ",12/0" + std::to_string(line) + "/26\n";
    }
  }
  dogs += "\"Dog\n13\",3,1,12/01/26\n";
  std::string crlf = "\xEF\xBB\xBF" + Card(8, [](RowOf& row) {
    if (row.race % 3 == 0) row.comment = "\"Led\r\nfaded\"";
  });
  // Puts a CR before each LF that lacks one; those within the quoted comments have theirs already.
  // After an insertion the LF is at `at + 1`, so the search goes on at `at + 2`.
  for (std::size_t at = 0; (at = crlf.find('\n', at)) != std::string::npos; at += 2) {
    if (at == 0 || crlf[at - 1] != '\r') crlf.insert(at, 1, '\r');
  }
  // A value more in a row inside a race, the first row of a race cut short, the last row cut
  // off; and in a card of dogs named in its last column, a row that stops short of the name.
  std::string widths = Card(6, [](RowOf& row) {
    if (row.race == 2 && row.post == 2 && row.line == 1) row.comment = "Led,faded";
  });
  const std::size_t race_4 = widths.find("\nR4,") + 1;
  const std::size_t cut = widths.find(",Sire", race_4);
  // Race 4's first row keeps its 17 values up to the whelp date, and its line end.
  widths.erase(cut, widths.find('\n', race_4) - cut);
  // The last 25 bytes reach back into the actual time: the card ends in "30." with no line end.
  widths.resize(widths.size() - 25);
  const std::string dogs_named_last =
      "starts,line,pp_race_date,name\n3,1,12/01/26,Rex\n3,2\n4,1,12/02/26,Max\n4,2,12/03/26,Max\n";
  std::string apart = Card(3);
  apart += Card(1).substr(kHeader.size());  // race 1 again, after race 3
  std::string unclosed = Card(5) + "R6,12/22/26,\"e\n,5";
  std::string no_end = Card(4);
  no_end.pop_back();
  return {
      {"good races", Card(14)},
      {"refusals in many races, more than are shown",
       Card(16,
            [](RowOf& row) {
              // Fifteen dogs get a win count that is no number, and nine rows a distance unlike
              // that of their race's first row, which passes the twenty refusals that are shown.
              if (row.race % 3 == 0) row.wins = "x";
              if (row.race % 5 == 0 && row.line == 2) row.distance = "99";
            })},
      {"line breaks in quoted values, some at a chunk's first byte",
       Card(9,
            [](RowOf& row) {
              if ((row.race + row.post) % 2 == 0) row.comment = "\"Led\nfaded\n\"";
              // A line break, a doubled quote and a line break: text cut off in here does not show
              // by itself whether it lies inside a quoted value.
              if (row.race == 4 && row.post == 1) row.comment = "\"\n\"\"\n\"";
            })},
      {"byte-order mark, CRLF and CRLF in quoted values", crlf},
      {"a race whose rows are apart", apart},
      {"an unclosed quote at the end", unclosed},
      {"a NUL byte in the middle", nul},
      {"a value past the limit in the middle", long_value},
      {"a row wider than the header", wide},
      {"rows narrower and wider than the header", widths},
      {"a card of dogs with a row short of the name", dogs_named_last},
      {"no line break at the end", no_end},
      {"a card of dogs", dogs},
      {"a refused header", "race,nmae\nR1,A\nR1,B\n\"x"},
      {"a header alone", std::string(kHeader)},
      {"nothing", ""},
  };
}

TEST(CardThreads, EveryWayOfSharingReadsAsOneReaderInTurn) {
  for (const Case& c : Cases()) {
    const Result expected = InTurn(c.card);
    for (unsigned threads : {1u, 2u, 4u}) {
      // 24 ways for each card. Size 1 asks for cuts within CRLF pairs and doubled quotes, and 1 <<
      // 20 is larger than any of these cards.
      for (std::size_t chunk : {std::size_t{1}, std::size_t{13}, std::size_t{300},
                                std::size_t{1} << 20}) {
        for (std::size_t batch : {std::size_t{1}, std::size_t{700}}) {
          ExpectSame(expected, SharedOut(c.card, {threads, chunk, batch}),
                     c.what + ", threads " + std::to_string(threads) + ", chunks of " +
                         std::to_string(chunk) + ", batches of " + std::to_string(batch));
        }
      }
    }
  }
}

TEST(CardThreads, AFileReadsAsItsText) {
  const testing_support::TempDir dir;
  const std::string path = (dir.path() / "card.csv").string();
  for (const Case& c : Cases()) {
    {
      // The stream is a temporary, closed at the end of this statement, so the file is complete
      // before it is read.
      std::ofstream(path, std::ios::binary | std::ios::trunc) << c.card;
    }
    Result got;
    // The report has the name InTurn uses, not the path, so that the refusals can be compared as
    // text.
    cards::RefusalReport report("card.csv");
    const cards::CardWork work{Keep(got), {}, {}};
    // Four threads, chunks of 64 and batches of 100, both smaller than one ordinary row of 148
    // bytes.
    Finish(got, report,
           cards::ReadCard(path, report, UnicodeToCp437, work, {}, {4, 64, 100}));
    ExpectSame(InTurn(c.card), got, c.what);
  }
}

// Each batch's work sees races of its own on the reading threads; what it made comes back in
// card order.
class Names : public cards::BatchWork {
 public:
  explicit Names(std::string& out) : out_(out) {}
  void Race(const cards::CardRace& race) override { names_.append(race.name) += ';'; }
  void Deliver() override {
    // `out_` is shared by all the batches and touched here alone; Race fills the object's own
    // names. Clearing them keeps a second delivery from repeating the first.
    out_ += names_;
    names_.clear();
  }

 private:
  std::string& out_;
  std::string names_;
};

TEST(CardThreads, TheBatchesWorkComesInCardOrder) {
  const std::string card = Card(40);
  for (unsigned threads : {1u, 3u}) {
    std::string text;
    cards::CardWork work;
    // Makes a new object at each call, all of them writing to the same `text`.
    work.batch_work = [&text] { return std::make_unique<Names>(text); };
    cards::RefusalReport report("card.csv");
    const cards::CardSummary summary =
        cards::ReadCardText(card, report, UnicodeToCp437, work, {threads, 100, 200});
    std::string expected;
    for (int race = 1; race <= 40; ++race) expected.append("R").append(std::to_string(race)) += ';';
    EXPECT_TRUE(report.empty());
    EXPECT_EQ(summary.races, 40);
    EXPECT_EQ(text, expected) << threads;
  }
}

}  // namespace
