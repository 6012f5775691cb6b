// When and where the simulated races are run: day after day, some of the tracks hold a meeting
// of 10 to 14 races, in the afternoon or the evening.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "simulate/random_source.h"

namespace simulate {

struct RaceSlot {
  int day = 0;
  std::size_t track = 0;  // in SimulatedTracks()
  std::string_view time_code;
  int race_number = 0;
};

// The day of the first meeting: 4 January 2026.
inline constexpr int kFirstRaceDay = 368;

class RaceSchedule {
 public:
  RaceSlot Next(RandomSource& random);

 private:
  struct Meeting {
    std::size_t track;
    std::string_view time_code;
    int races;
  };
  void DrawDay(RandomSource& random);

  int day_ = kFirstRaceDay - 1;
  std::vector<Meeting> meetings_;
  std::size_t meeting_ = 0;
  int race_ = 0;
};

// The race's name in the card and the results: track, date and race number, "SO-260104-03".
std::string RaceName(const RaceSlot& slot);

}  // namespace simulate
