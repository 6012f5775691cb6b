// The track code table: every code, the codes that share a track, and what is not a code.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "tracks/track_codes.h"

namespace {

// The 69 codes, written out here apart from the program's own table.
const std::map<std::string, int> kCodes = {
    {"AP", 1},  {"BE", 2},  {"BH", 3},  {"BI", 4},  {"BR", 5},  {"CA", 6},  {"CC", 7},
    {"CD", 8},  {"CL", 9},  {"DB", 10}, {"DP", 11}, {"DQ", 12}, {"EB", 13}, {"FL", 14},
    {"FV", 15}, {"GL", 16}, {"GM", 17}, {"GT", 18}, {"HI", 19}, {"HO", 20}, {"IS", 21},
    {"JA", 22}, {"JC", 23}, {"JU", 24}, {"KW", 25}, {"LI", 26}, {"MB", 27}, {"ME", 27},
    {"MH", 28}, {"MO", 29}, {"MU", 30}, {"NF", 31}, {"NL", 32}, {"LA", 32}, {"LD", 32},
    {"OP", 33}, {"PB", 34}, {"PE", 35}, {"PH", 36}, {"PL", 37}, {"PI", 37}, {"PU", 38},
    {"RA", 39}, {"RT", 39}, {"RM", 40}, {"SA", 41}, {"SC", 42}, {"SE", 43}, {"SJ", 44},
    {"SL", 45}, {"SM", 46}, {"SO", 47}, {"SP", 48}, {"TP", 49}, {"TS", 50}, {"TU", 51},
    {"VG", 52}, {"VL", 53}, {"WD", 54}, {"WI", 55}, {"WL", 56}, {"WO", 57}, {"WS", 58},
    {"WT", 59}, {"YU", 60}, {"ST", 61}, {"BC", 62}, {"WE", 63}, {"LS", 64},
};

TEST(TrackCodesTest, EveryPairOfCapitalsGivesItsNumberOrZero) {
  ASSERT_EQ(kCodes.size(), 69u);
  for (char first = 'A'; first <= 'Z'; ++first) {
    for (char second = 'A'; second <= 'Z'; ++second) {
      const std::string code{first, second};
      const auto known = kCodes.find(code);
      EXPECT_EQ(tracks::LookupTrackNumber(code), known == kCodes.end() ? 0 : known->second) << code;
    }
  }
}

TEST(TrackCodesTest, SeveralCodesNameOneTrack) {
  EXPECT_EQ(tracks::LookupTrackNumber("PI"), tracks::LookupTrackNumber("PL"));
  EXPECT_EQ(tracks::LookupTrackNumber("RT"), tracks::LookupTrackNumber("RA"));
  EXPECT_EQ(tracks::LookupTrackNumber("ME"), tracks::LookupTrackNumber("MB"));
  EXPECT_EQ(tracks::LookupTrackNumber("LA"), tracks::LookupTrackNumber("NL"));
  EXPECT_EQ(tracks::LookupTrackNumber("LD"), tracks::LookupTrackNumber("NL"));
}

TEST(TrackCodesTest, OnlyTheFirstTwoCharactersCountAndExactly) {
  struct Case {
    std::string code;
    int number;
  };
  const Case cases[] = {
      {"PLX", 37}, {"LS ", 64},             // the rest of a longer text is not looked at
      {"pl", 0},   {"Pl", 0},  {"pL", 0},  // no case folding
      {" P", 0},   {"P ", 0},  {"  ", 0},   // a blank box
      {"P", 0},    {"", 0},                 // shorter than a code
      {std::string("P\0", 2), 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(tracks::LookupTrackNumber(c.code), c.number) << '"' << c.code << '"';
  }
}

}  // namespace
