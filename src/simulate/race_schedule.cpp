/*
 * Turns a stream of draws into race slots, one a call: it goes through a day's meetings one after
 * another, race by race, and draws a new day when they run out.
 */
#include "simulate/race_schedule.h"

#include "simulate/box_texts.h"
#include "simulate/calendar.h"
#include "simulate/track_table.h"

namespace simulate {

void RaceSchedule::DrawDay(RandomSource& random) {
  meetings_.clear();
  // A day on which no track draws a meeting is passed over, so Next has a meeting to read
  // afterwards.
  while (meetings_.empty()) {
    ++day_;
    for (std::size_t track = 0; track < SimulatedTracks().size(); ++track) {
      if (!random.Chance(0.5)) continue;
      const std::string_view time_code = random.Chance(0.7) ? "E" : "A";
      meetings_.push_back({track, time_code, random.Between(10, 14)});
    }
  }
  meeting_ = 0;
  race_ = 0;
}

RaceSlot RaceSchedule::Next(RandomSource& random) {
  // The bound comes first because the list is empty before the first day is drawn.
  if (meeting_ < meetings_.size() && race_ == meetings_[meeting_].races) {
    ++meeting_;
    race_ = 0;
  }
  if (meeting_ >= meetings_.size()) DrawDay(random);
  const Meeting& meeting = meetings_[meeting_];
  ++race_;
  return {day_, meeting.track, meeting.time_code, race_};
}

std::string RaceName(const RaceSlot& slot) {
  const CivilDate date = DateOfDay(slot.day);
  std::string name(SimulatedTracks()[slot.track].code);
  name += '-';
  for (const int part : {date.year % 100, date.month, date.day}) name += TwoDigitText(part);
  name += '-';
  name += TwoDigitText(slot.race_number);
  return name;
}

}  // namespace simulate
