/*
 * Builds the texts that make up the picks printout. PrintoutLines is the centre: it takes a
 * finished header string, sets out each ranking place with FigureText and each pick with PickText,
 * and adds the line ends last; PrintoutText joins its lines into one string. RaceHeaderLine works
 * apart from them, reading the race header through its schema. Nothing here keeps state or does
 * any output.
 */
#include "handicap/printout.h"

#include <cstdint>
#include <cstdio>

#include "base/strings.h"
#include "race/schema.h"

namespace handicap {

namespace {

// The header's texts that make up the header line, in its order.
struct HeaderItem {
  std::string_view label;
  std::size_t text;  // its row in the race header's schema
};
// The numbers index kRaceHeaderSchema, so a change in the schema's order would put the wrong text
// after a label. Row 5 is left out.
constexpr HeaderItem kHeaderItems[] = {
    {" Date: ", 0}, {"Time: ", 1}, {"Race #: ", 2}, {"Track: ", 3}, {"Dist: ", 4}, {"Grade: ", 6},
};

}  // namespace

std::string FigureText(double value, int width) {
  // One formatting where the figure fits a small buffer, as every real one does.
  char small[32];
  // snprintf returns the length the whole text needs even when it had to cut it, which is how the
  // next test detects a figure too long for the buffer. With width 7, 3.5 gives three blanks and
  // "3.50".
  const int length = std::snprintf(small, sizeof small, "%*.2f", width, value);
  if (length >= 0 && static_cast<std::size_t>(length) < sizeof small) {
    return std::string(small, static_cast<std::size_t>(length));
  }
  std::string text(static_cast<std::size_t>(length), '\0');
  // The size passed is one more than the text's because snprintf also writes a terminating zero,
  // which lands on the string's own terminator.
  std::snprintf(text.data(), text.size() + 1, "%*.2f", width, value);
  return text;
}

std::string RaceHeaderLine(const race::RaceHeader& header) {
  std::string line;
  for (const HeaderItem& item : kHeaderItems) {
    line += item.label;
    line += race::kRaceHeaderSchema[item.text].get(header);
    line += "  ";
  }
  return line;
}

std::string PickText(const PickLine& line, const BetPicks& picks) {
  return std::string(line.label) + picks.*line.pick;
}

std::vector<std::string> PrintoutLines(const race::Race& race, const std::string& header,
                                       const Ranking& ranking, const BetPicks& picks) {
  std::vector<std::string> lines;
  // A blank line holds one space, so it leaves as a space and CR LF.
  const auto blank_lines = [&lines](int count) { lines.insert(lines.end(), count, " "); };
  lines.push_back(header);
  blank_lines(3);
  lines.emplace_back(" Post      Dog           Score");
  blank_lines(2);
  for (int place = 1; place <= race.DogCount; ++place) {
    const RankEntry& entry = ranking[place];
    // The name and the blanks after it fill 20 characters.
    const auto padding = static_cast<std::int16_t>(20 - entry.Name.size());
    std::string& text = lines.emplace_back(" ");
    text += entry.Post.view();
    text += "   ";
    text += entry.Name.view();
    // A name of 8 characters gets 12 blanks, so the score column starts at the same place for
    // every name length up to 20.
    text += Spaces(padding);
    text += FigureText(entry.Score, kScoreWidth);
  }
  blank_lines(3);
  for (const PickLine& line : kPickLines) lines.push_back(PickText(line, picks));
  blank_lines(2);
  // Line ends go on in one pass, so a line added after this loop would lack its CR LF.
  for (std::string& line : lines) line += "\r\n";
  return lines;
}

std::string PrintoutText(const race::Race& race, const std::string& header, const Ranking& ranking,
                         const BetPicks& picks) {
  std::string text;
  for (const std::string& line : PrintoutLines(race, header, ranking, picks)) text += line;
  return text;
}

}  // namespace handicap
