// A race laid out in memory for the handicapping tests: blank dogs at posts 1..count, rows built
// from the few columns that the rating reads, and the track records of a data directory.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <string_view>

#include "platform/platform.h"
#include "race/race.h"
#include "tracks/track_records.h"

namespace handicap_testing {

// A past race: the columns the rating reads, dated so that it takes part.
struct RatedRow {
  std::string_view track = "AP";
  std::string_view distance = "1650";
  std::string_view time = "31.62";  // ART
  std::string_view off = "1";
  std::string_view finish = "1";
  std::string_view grade = "A";
  std::string_view date = "03/01/93";
};

inline race::PPLine MakeRow(const RatedRow& row) {
  race::PPLine line = race::BlankPPLine();
  line.RaceDate = row.date;
  line.TrackCode = row.track;
  line.Distance = row.distance;
  line.ActualTime = row.time;
  line.OffCall = row.off;
  line.FinishPosition = row.finish;
  line.Grade = row.grade;
  return line;
}

inline std::string DogName(int slot) {
  std::string name = "DOG";
  name += std::to_string(slot);
  return name;
}

// Today's race: `count` blank dogs named DOG1.. at posts 1..count, slots above it blank.
inline void LayOutRace(race::Race& race, int count, double track_record = 30.50) {
  for (int slot = 1; slot <= race::kDogSlots; ++slot) {
    race::DogEntry dog = race::BlankDogEntry();
    if (slot <= count) {
      dog.Post = std::to_string(slot);
      dog.Name = DogName(slot);
    }
    race.Dogs[slot] = dog;
  }
  race.DogCount = static_cast<std::int16_t>(count);
  race.TrackRecordValue = track_record;
}

inline void SetCounts(race::Race& race, int slot, std::string_view starts, std::string_view wins,
                      std::string_view places, std::string_view shows) {
  race.Dogs[slot].Starts = starts;
  race.Dogs[slot].Wins = wins;
  race.Dogs[slot].Places = places;
  race.Dogs[slot].Shows = shows;
}

// Stores one distance and record for a track, the other five entries empty.
inline void StoreTrackRecord(std::int16_t track_number, std::string_view distance,
                             std::string_view record) {
  std::array<Text<4>, tracks::kTrackRecordEntries> distances{};
  std::array<Text<5>, tracks::kTrackRecordEntries> records{};
  distances[0] = distance;
  records[0] = record;
  tracks::TrackRecords(platform::Current().files).Write(track_number, distances, records);
}

// A race of its own for each test, rated against the installed data directory's records.
class RaceTest : public ::testing::Test {
 protected:
  race::Race race;
  static tracks::TrackRecords Tracks() { return tracks::TrackRecords(platform::Current().files); }
};

}  // namespace handicap_testing
