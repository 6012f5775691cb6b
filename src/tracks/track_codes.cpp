/*
 * Finds a track's number by searching a fixed table for the first two characters of the code.
 */
#include "tracks/track_codes.h"

#include <array>

namespace tracks {

namespace {

struct TrackCode {
  // Two letters and the literal's closing null, which the search does not compare.
  char code[3];
  std::int16_t number;
};

// ME gives 27 as MB does; with such shared numbers, 69 codes cover 64 tracks. A row removed
// without lowering the size would leave a zeroed entry at the end.
constexpr std::array<TrackCode, 69> kTrackCodes = {{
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
}};

}  // namespace

std::int16_t LookupTrackNumber(std::string_view code) {
  // A one-letter box has no second character to compare.
  if (code.size() < 2) return 0;
  // The rows are not in alphabetical order throughout (LA follows NL), so the search goes row by
  // row.
  for (const TrackCode& entry : kTrackCodes) {
    if (entry.code[0] == code[0] && entry.code[1] == code[1]) return entry.number;
  }
  return 0;
}

}  // namespace tracks
