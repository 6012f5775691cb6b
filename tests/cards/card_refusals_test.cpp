// What a card is refused for: each value a box would not take, each check of the race info,
// dog and past-performance screens, the card's own rules and hostile input. Each refusal is
// its exact line on standard error, and the data directory keeps every file as it was.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "cards_fixture.h"
#include "support/race_card.h"
#include "support/race_script.h"

namespace {

using cards_testing::CardDirectory;
using testing_support::CardOf;
using testing_support::SampleRace;
using testing_support::TypedRace;

// The sample race's card: the header on line 1, then two rows for each of its three dogs (dog
// 1 on lines 2 and 3, dog 2 on 4 and 5, dog 3 on 6 and 7).
std::string SampleWith(const std::function<void(TypedRace&)>& change) {
  // The change is made to a copy of the sample race before the card is written, so a value of the
  // race or of a dog stands changed on each row that repeats it, and one case's change does not
  // reach the next. To make a single row differ, change the written text with LineWith instead.
  TypedRace race = SampleRace();
  change(race);
  return CardOf({race});
}

// The card with the text `from` of line `line` (1 is the header) changed to `to`.
std::string LineWith(std::string card, int line, const std::string& from, const std::string& to) {
  std::size_t at = 0;
  for (int i = 1; i < line; ++i) at = card.find('\n', at) + 1;
  // The line end itself stays outside the replaced range, so the row may grow or shrink while the
  // rows below keep their line numbers.
  const std::size_t end = card.find('\n', at);
  std::string row = card.substr(at, end - at);
  // The first match in the row is the one changed, so a short value has to be given with its
  // neighbours, as in ",2,BRAVO", to hit the column that is meant. A text that is not there
  // throws: the case would otherwise run on an unchanged card.
  const std::size_t found = row.find(from);
  if (found == std::string::npos) throw std::logic_error("no " + from + " on line " + std::to_string(line));
  row.replace(found, from.size(), to);
  return card.replace(at, end - at, row);
}

// Replaces from left to right and goes on behind the text just put in, so a `to` that contains
// `from` is not matched again. `from` must not be empty, since an empty text is found at every
// position.
std::string EveryOccurrence(std::string text, const std::string& from, const std::string& to) {
  for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size()) {
    text.replace(at, from.size(), to);
  }
  return text;
}

// One card and the whole of the standard error it must give. The text is compared entire, so a
// refusal too many, too few or in another order fails the case.
struct Case {
  // Names the case in the trace of a failure.
  const char* what;
  std::string card;
  std::string refusals;  // standard error, with "F" for the card's name
};

// Puts the card's path in place of the "F" that opens a refusal, because the path lies in a
// temporary directory and differs from run to run. With a card at /t/card.csv, "F:2: column name"
// becomes "/t/card.csv:2: column name". The colon is copied by the next turn of the loop.
std::string Expand(const std::string& text, const std::string& file) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // "F:" starts a line, or follows the program's name on a line about the whole file.
    const std::string_view program = "handicapper: ";
    // An "F:" elsewhere in a line, such as inside a quoted value, is left as it is. The test of
    // `i` against the program name's 13 characters comes first, because `i - program.size()` is
    // unsigned and would wrap near the start of the text. In "handicapper: F: the file is empty"
    // the F is at 13, so the comparison starts at 0.
    const bool named_here = i == 0 || text[i - 1] == '\n' ||
                            (i >= program.size() && text.compare(i - program.size(), program.size(), program) == 0);
    if (text[i] == 'F' && i + 1 < text.size() && text[i + 1] == ':' && named_here) {
      out += file;
    } else {
      out += text[i];
    }
  }
  return out;
}

// Gives one card to import, to predict and to predict with JSON output, and wants the same refusal
// from all three: status 1, nothing on standard output, the exact lines on standard error. The
// three runs share one directory, so a file that one of them changed would also show in the checks
// of the next.
void ExpectRefused(const Case& c) {
  SCOPED_TRACE(c.what);
  const CardDirectory dir;
  dir.Write("card.csv", c.card);
  // Taken after the card is written, so the card itself is among the files that must stay as they
  // are.
  const auto before = dir.Files();
  using Command = CardDirectory::Command;
  const std::pair<Command, bool> runs[] = {
      {commands::RunImport, false}, {commands::RunPredict, false}, {commands::RunPredict, true}};
  for (const auto& [command, json] : runs) {
    commands::CommandOptions options;
    // The refusals begin with the card's path as it is given here, which is why the same string
    // goes to Expand below.
    options.card = dir.File("card.csv").string();
    options.json = json;
    const auto run = dir.Do(command, options);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, Expand(c.refusals, options.card));
    // Comparing inside EXPECT_TRUE makes a failure print this sentence; EXPECT_EQ would print the
    // bytes of every file in both maps, and one of the cards holds a value of 10 MB.
    EXPECT_TRUE(dir.Files() == before) << "a refused card changes nothing";
  }
}

TEST(CardRefusals, ValuesNoBoxWouldTake) {
  // The values lie just past what the box takes: the long name has 18 characters for 17, "30000"
  // has five digits where 00.00 holds four, "023026" is February 30 and "1324" has month 13. Bytes
  // that are not UTF-8 and control characters are expected written out as \xFF or \x1B, so the
  // refusal itself carries none of them, while a well-formed character such as the euro sign is
  // shown as it is.
  const Case cases[] = {
      {"a name longer than its box",
       SampleWith([](TypedRace& r) { r.dogs[0].name = "EIGHTEEN LETTERS X"; }),
       "F:2: column name: 'EIGHTEEN LETTERS X': longer than the box's 17 characters\n"},
      {"a letter in a digit box", SampleWith([](TypedRace& r) { r.dogs[1].kennel = "7A"; }),
       "F:4: column kennel: '7A': the box takes digits only\n"},
      {"a digit in a letter box", SampleWith([](TypedRace& r) { r.track = "S0"; }),
       "F:2: column track_code: 'S0': the box takes letters only\n"},
      {"an impossible date", SampleWith([](TypedRace& r) { r.date = "023026"; }),
       "F:2: column date: '023026': INVALID date. *****\n"},
      {"an impossible whelp date", SampleWith([](TypedRace& r) { r.dogs[2].whelp = "1324"; }),
       "F:6: column whelp: '1324': INVALID date. Enter mo/yr only.\n"},
      {"more digits than the template holds",
       SampleWith([](TypedRace& r) { r.record = "30000"; }),
       "F:2: column track_record: '30000': more digits than 00.00 holds\n"},
      {"a character outside code page 437",
       SampleWith([](TypedRace& r) { r.dogs[0].sire = "EURO \xE2\x82\xAC"; }),
       "F:2: column sire: 'EURO \xE2\x82\xAC': a character outside code page 437\n"},
      {"a character of code page 437 that no box takes",
       SampleWith([](TypedRace& r) { r.dogs[0].dam = "CAF\xC3\x89"; }),
       "F:2: column dam: 'CAF\xC3\x89': the box takes only the characters from blank to z\n"},
      {"bytes that are not UTF-8", SampleWith([](TypedRace& r) { r.dogs[0].dam = "A\xFF"; }),
       "F:2: column dam: 'A\\xFF': not UTF-8 text\n"},
      {"a control character", SampleWith([](TypedRace& r) { r.dogs[0].dam = "A\x1B[2J"; }),
       "F:2: column dam: 'A\\x1B[2J': a control character\n"},
      // The race's name is typed into no box, but it is text all the same.
      {"a race name that is not UTF-8", EveryOccurrence(CardOf({SampleRace()}), "\nR1,", "\nR\xFF,"),
       "F:2: column race: 'R\\xFF': not UTF-8 text\n"},
  };
  for (const Case& c : cases) ExpectRefused(c);
}

TEST(CardRefusals, TheRaceInfoScreensChecks) {
  // The numbers sit next to their limits: 799 below 800, 75.01 above 75.00, race number 0 below 1.
  // The count of dogs belongs to no single column, so its refusal names the line alone.
  const Case cases[] = {
      {"no date", SampleWith([](TypedRace& r) { r.date = ""; }),
       "F:2: column date: '': Please enter today's date. *****\n"},
      {"an unknown track", SampleWith([](TypedRace& r) { r.track = "ZZ"; }),
       "F:2: column track_code: 'ZZ': Bad or missing track code. *****\n"},
      {"a distance too short", SampleWith([](TypedRace& r) { r.distance = "799"; }),
       "F:2: column distance: '799': Valid race distance: 800 - 3500 feet\n"},
      {"a record out of range", SampleWith([](TypedRace& r) { r.record = "75.01"; }),
       "F:2: column track_record: '75.01': Track record range: 10.00 - 75.00\n"},
      {"a grade not in the list", SampleWith([](TypedRace& r) { r.grade = "S"; }),
       "F:2: column grade: 'S': Please enter valid GRADE of race.\n"},
      {"one dog", SampleWith([](TypedRace& r) { r.dogs.resize(1); }),
       "F:2: # DOGS must be 2 to 9. *****\n"},
      {"a time code not in the list", SampleWith([](TypedRace& r) { r.time_code = "x"; }),
       "F:2: column time_code: 'x': TM must be A, E, S, or M. *****\n"},
      {"race number 0", SampleWith([](TypedRace& r) { r.race_number = "0"; }),
       "F:2: column race_number: '0': Race # must be between  1..99.\n"},
      {"every check failing, in the screen's order",
       SampleWith([](TypedRace& r) {
         r.date = r.time_code = r.race_number = r.track = r.distance = r.record = r.grade = "";
       }),
       "F:2: column date: '': Please enter today's date. *****\n"
       "F:2: column track_code: '': Bad or missing track code. *****\n"
       "F:2: column distance: '': Valid race distance: 800 - 3500 feet\n"
       "F:2: column track_record: '': Track record range: 10.00 - 75.00\n"
       "F:2: column grade: '': Please enter valid GRADE of race.\n"
       "F:2: column time_code: '': TM must be A, E, S, or M. *****\n"
       "F:2: column race_number: '': Race # must be between  1..99.\n"},
  };
  for (const Case& c : cases) ExpectRefused(c);
}

TEST(CardRefusals, TheDogAndPastPerformanceScreensChecks) {
  const Case cases[] = {
      {"wins, places and shows above the starts",
       SampleWith([](TypedRace& r) { r.dogs[2].starts = "1"; }),
       "F:6: W P S total exceeds the number of starts.\n"},
      {"a dog without a name", SampleWith([](TypedRace& r) { r.dogs[1].name = ""; }),
       "F:4: column name: '': Missing dog name(s). ENTER * for scratch.\n"},
      {"an unknown track on a dated line",
       SampleWith([](TypedRace& r) { r.dogs[0].lines[1].track = "QQ"; }),
       "F:3: column pp_track_code: 'QQ': Invalid track code. Use a real one.\n"},
      {"a distance out of range", SampleWith([](TypedRace& r) { r.dogs[1].lines[0].distance = "3501"; }),
       "F:4: column pp_distance: '3501': Invalid distance Valid 800 to 3500 feet\n"},
      {"the calls and the finish at 0",
       SampleWith([](TypedRace& r) {
         auto& l = r.dogs[2].lines[0];
         // Five values at 0 give five refusals on the same row, in the order post, off, eighth,
         // stretch, finish: a bad call does not stop the checks of those behind it.
         l.post = l.off = l.eighth = l.stretch = l.finish = "0";
       }),
       "F:6: column pp_post_position: '0': Invalid post position. Reenter data.\n"
       "F:6: column pp_off_call: '0': Invalid off call. Reenter data.\n"
       "F:6: column pp_eighth_call: '0': Invalid 1/8th call. Reenter data.\n"
       "F:6: column pp_stretch_call: '0': Invalid stretch call. Reenter data.\n"
       "F:6: column pp_finish_position: '0': Invalid finish position. Reenter data.\n"},
      {"a grade not in the list", SampleWith([](TypedRace& r) { r.dogs[0].lines[0].grade = "Z"; }),
       "F:2: column pp_grade: 'Z': Invalid grade... Please reenter\n"},
      {"no running time", SampleWith([](TypedRace& r) { r.dogs[0].lines[0].actual_time = ""; }),
       "F:2: column pp_actual_time: '': Invalid ART... Please reenter\n"},
      // The screen checks as many lines as are dated, from line 1: with line 1 undated, line
      // 1 is checked and line 2 is not.
      {"a dated line below an undated one", SampleWith([](TypedRace& r) {
         // Clears the whole first line, while the second keeps its date. One line is then dated,
         // so one line is checked, and that is the cleared one.
         r.dogs[0].lines[0] = {};
         r.dogs[0].lines[0].date = "";
         // The post position is the one value given here that passes its check, so the expected
         // refusals have eight lines and none of them is for the post position.
         r.dogs[0].lines[0].post = "1";
       }),
       "F:2: column pp_track_code: '': Invalid track code. Use a real one.\n"
       "F:2: column pp_distance: '': Invalid distance Valid 800 to 3500 feet\n"
       "F:2: column pp_off_call: '': Invalid off call. Reenter data.\n"
       "F:2: column pp_eighth_call: '': Invalid 1/8th call. Reenter data.\n"
       "F:2: column pp_stretch_call: '': Invalid stretch call. Reenter data.\n"
       "F:2: column pp_finish_position: '': Invalid finish position. Reenter data.\n"
       "F:2: column pp_grade: '': Invalid grade... Please reenter\n"
       "F:2: column pp_actual_time: '': Invalid ART... Please reenter\n"},
  };
  for (const Case& c : cases) ExpectRefused(c);
}

std::string TenDogs() {
  // The three sample dogs are repeated in turn up to ten, one more than a race may have: the dog
  // added at size 3 is a copy of dog 0, at size 4 of dog 1.
  TypedRace race = SampleRace();
  while (race.dogs.size() < 10) race.dogs.push_back(race.dogs[race.dogs.size() % 3]);
  // The copies repeat the sample's names, so each dog is given one of its own, DOG 0 to DOG 9.
  for (std::size_t i = 0; i < race.dogs.size(); ++i) race.dogs[i].name = "DOG " + std::to_string(i);
  return CardOf({race});
}

// Changes one row of the sample and leaves the dog's other row as it was, which is how the cases
// of disagreeing rows are made. A change meant for the whole dog has to be made on both of its
// rows.
std::string SampleLineWith(int line, const std::string& from, const std::string& to) {
  return LineWith(CardOf({SampleRace()}), line, from, to);
}

// Dogs 2 and 3 swap their posts.
std::string PostsSwapped() {
  std::string card = CardOf({SampleRace()});
  for (int line : {4, 5}) card = LineWith(card, line, ",2,BRAVO", ",3,BRAVO");
  for (int line : {6, 7}) card = LineWith(card, line, ",3,CHARLIE", ",2,CHARLIE");
  return card;
}

// The sample race's card with one more column, `name`: `values` are its values on lines 2 to 7.
std::string WithColumn(const std::string& name, const std::vector<std::string>& values) {
  // The column must be new to the sample's header, since a column given twice is itself refused.
  const std::string card = CardOf({SampleRace()});
  std::string out;
  std::size_t row = 0;
  for (std::size_t at = 0; at < card.size(); ++row) {
    const std::size_t end = card.find('\n', at);
    out += card.substr(at, end - at) + ',' + (row == 0 ? name : values.at(row - 1)) + '\n';
    at = end + 1;
  }
  return out;
}

std::string SevenLines() {
  TypedRace race = SampleRace();
  while (race.dogs[0].lines.size() < 7) race.dogs[0].lines.push_back(race.dogs[0].lines[0]);
  return CardOf({race});
}

TEST(CardRefusals, TheCardsOwnRulesAndHostileInput) {
  // Ends with its line end, so cases can write a row directly behind it. Its size also serves to
  // cut the header off a second card before its rows are joined to the first.
  const std::string header = testing_support::kTypedCardHeader;
  const Case cases[] = {
      {"ten dogs", TenDogs(), "F:2: # DOGS must be 2 to 9. *****\n"},
      // Its rows could not be told apart by line: the card is refused as a whole, saying why.
      {"lines ending in CR alone",
       EveryOccurrence(SampleWith([](TypedRace& r) { r.dogs[1].kennel = "7A"; }), "\n", "\r"),
       "F:1: the lines end in CR alone: write the card with LF or CRLF line ends\n"},
      // Post 2 may be left out; post 2 after post 3 may not.
      {"posts out of order", PostsSwapped(),
       "F:6: column post: '2': the posts of a race rise: this dog's comes after post 3\n"},
      {"a post that is not 1 to 9",
       LineWith(LineWith(LineWith(SampleLineWith(2, ",1,ALPHA", ",0,ALPHA"), 3, ",1,ALPHA",
                                  ",0,ALPHA"),
                         6, ",3,CHARLIE", ",x,CHARLIE"),
                7, ",3,CHARLIE", ",x,CHARLIE"),
       "F:2: column post: '0': a post is 1 to 9\n"
       "F:6: column post: 'x': a post is 1 to 9\n"},
      // Written like a line's odds: "3" is typed into 000.00 as 0.03.
      {"today's odds below 0.05",
       WithColumn("odds", {"0.04", "0.04", "3", "3", "0.05", "0.05"}),
       "F:2: column odds: '0.04': today's odds are 0.05 to 999.99\n"
       "F:4: column odds: '3': today's odds are 0.05 to 999.99\n"},
      {"today's odds of more digits than 000.00",
       WithColumn("odds", {"1000", "1000", "1000.00", "1000.00", "99999", "99999"}),
       "F:4: column odds: '1000.00': more digits than 000.00 holds\n"},
      {"today's odds that are not a number", WithColumn("odds", {"3-1", "3-1", "", "", "", ""}),
       "F:2: column odds: '3-1': not a number for 000.00\n"},
      {"today's odds that differ between a dog's rows",
       WithColumn("odds", {"3.50", "3.5", "", "", "", ""}),
       "F:3: column odds: '3.5': differs from '3.50' on line 2, where the dog begins\n"},
      {"seven lines", SevenLines(), "F:8: a dog has at most 6 past-performance lines\n"},
      // A dog has six lines: a seventh would be written past them.
      {"line 7", WithColumn("line", {"1", "7", "1", "2", "1", "2"}),
       "F:3: column line: '7': a line is 1 to 6\n"},
      {"line 0 and line 10", WithColumn("line", {"1", "0", "1", "2", "1", "10"}),
       "F:3: column line: '0': a line is 1 to 6\n"
       "F:7: column line: '10': a line is 1 to 6\n"},
      {"a line twice", WithColumn("line", {"1", "2", "1", "1", "1", "2"}),
       "F:5: column line: '1': the dog has this line already, on line 4\n"},
      {"a dog's rows that disagree", SampleLineWith(3, "ALPHA ARROW,12", "ALPHA ARROW,13"),
       "F:3: column kennel: '13': differs from '12' on line 2, where the dog begins\n"},
      {"a dog's rows that disagree, the first with a control character",
       LineWith(SampleLineWith(2, "12,10", "1\x15,10"), 3, "12,10", "\x15,10"),
       "F:2: column kennel: '1\\x15': a control character\n"
       "F:3: column kennel: '\\x15': differs from '1\\x15' on line 2, where the dog begins\n"},
      {"a race's rows that disagree", SampleLineWith(5, "R1,122226", "R1,122126"),
       "F:5: column date: '122126': differs from '122226' on line 2, where the race begins\n"},
      {"a race whose rows are apart",
       CardOf({SampleRace(), SampleRace()}) + CardOf({SampleRace()}).substr(header.size()),
       "F:14: column race: 'R1': the race's rows are not together: it began on line 2\n"},
      // Past the first growths of the table of races seen.
      {"a race whose rows are apart by 1,500 races",
       CardOf(std::vector<TypedRace>(1500, SampleRace())) +
           CardOf({SampleRace()}).substr(header.size()),
       "F:9002: column race: 'R1': the race's rows are not together: it began on line 2\n"},
      {"an unknown column", "race,nmae\nR1,X\n", "F:1: unknown column 'nmae'\n"},
      {"a column twice", "name,Name\nX,Y\n", "F:1: column 'Name' is given twice\n"},
      {"a row longer than the header", header + "R1," + std::string(40, ',') + "\n",
       "F:2: 42 values where the header has 38\n"},
      {"an empty file", "", "handicapper: F: the file is empty: a card begins with a row naming its columns\n"},
      {"a 10 MB value", header + "R1,\"" + std::string(10 << 20, 'A') + "\"\n",
       "F:2: a value is longer than 65536 bytes\n"},
      {"a million columns", std::string(1000000, ',') + "\n",
       "F:1: a row has more than 1024 values\n"},
      {"binary bytes", header + std::string("R1,\x01\x02\0\x03", 7),
       "F:2: not a text file (it holds a NUL byte)\n"},
      {"an unterminated quote", header + "R1,\"122226,E\n",
       "F:2: a quoted value is not closed\n"},
  };
  for (const Case& c : cases) ExpectRefused(c);
}

TEST(CardRefusals, PredictOfACardOfDogs) {
  const CardDirectory dir;
  // Runs predict alone, because ExpectRefused would ask import for the same refusal. Without a
  // race column the rows are dogs, however good their values are.
  const auto run = dir.WithCard(commands::RunPredict, "name,starts\nREX,4\n");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "");
  // The refusal is about the whole card, so it begins with the program's name and has no line
  // number, like the one for an empty file.
  std::string expected = "handicapper: " + dir.File("card.csv").string();
  expected += ": a card of dogs (no race column) has no race to predict\n";
  EXPECT_EQ(run.err, expected);
}

TEST(CardRefusals, TwentyAreShownThenTheNumberOfTheRest) {
  TypedRace race = SampleRace();
  for (int i = 0; i < 3; ++i) {
    for (auto& line : race.dogs[static_cast<std::size_t>(i)].lines) {
      // Pointers to the fields let one loop overwrite all five in the race itself; a list of the
      // strings would hold copies.
      for (std::string* call : {&line.post, &line.off, &line.eighth, &line.stretch, &line.finish}) {
        call->assign(1, '0');
      }
    }
  }
  // Five refusals on each of six lines: 30.
  const CardDirectory dir;
  const auto run = dir.WithCard(commands::RunImport, CardOf({race}));
  EXPECT_EQ(run.status, 1);
  std::vector<std::string> lines;
  // Cuts the output at its line ends. Each line is expected to end in one, the last included, so
  // no empty entry is left behind it.
  for (std::size_t at = 0; at < run.err.size();) {
    const std::size_t end = run.err.find('\n', at);
    lines.push_back(run.err.substr(at, end - at));
    at = end + 1;
  }
  // Twenty refusals and the closing line make 21. The test stops here on any other count, so the
  // last line is looked at only when there is one.
  ASSERT_EQ(lines.size(), 21u) << run.err;
  // 30 refusals less the 20 shown leave 10.
  EXPECT_EQ(lines.back(), dir.File("card.csv").string() + ": 10 more refusals");
}

}  // namespace
