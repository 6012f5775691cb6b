// A whole race as a user types it: the race header, the dogs and their past-performance lines,
// turned into the keys of " Enter Data ", and what the race data must hold afterwards.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "race/race.h"
#include "support/key_script.h"

namespace testing_support {

struct TypedLine {
  // As typed: digits only for the date and the template boxes.
  std::string date, time_code, track, distance, winner_time, weight, post, off, eighth,
      eighth_lengths, stretch, stretch_lengths, finish, finish_lengths, actual_time, odds,
      grade, comment, position;
};

struct TypedDog {
  std::string name, kennel, starts, wins, places, shows, sex, whelp, sire, dam;
  std::vector<TypedLine> lines;
};

struct TypedRace {
  std::string date, time_code, race_number, track, distance, record, grade, dog_count;
  std::vector<TypedDog> dogs;
};

// Three dogs with two past races each at SO over 1650 feet; today's record 30.00.
TypedRace SampleRace();
// The TKREC.DAT record for SO (track 47) that the sample race is rated against: 1650 in 30.00.
inline constexpr int kSampleTrack = 47;
// Writes that record into the TKREC.DAT at `tkrec`: SO holds 1650 feet in 30.00, so every
// adjusted time of the sample race equals its running time.
void WriteSampleTrackRecord(const std::filesystem::path& tkrec);

// The keys of the race info screen, ended by F10.
KeyScript RaceInfoKeys(const TypedRace& race);
// The keys of the dog screen for new dogs (each name asks the database and is not found),
// ended by F10.
KeyScript NewDogKeys(const TypedRace& race);
// The keys of the dog screen recalling each dog by its name, ended by F10.
KeyScript RecallDogKeys(const TypedRace& race);
// The past-performance pages along the lines (F9), PgDn to the next dog, Ctrl+F10 on the last.
KeyScript PastPerformanceKeys(const TypedRace& race);
// " Enter Data " from the menu with nothing in memory, through the summary's Enter.
KeyScript EnterNewRaceKeys(const TypedRace& race);

// The race as the screens leave it in memory once the sample race is typed: each text as its
// box holds it, every other text blank, posts 1..3, today's record 30.00 and three dogs.
race::Race SampleRaceValue();

// The sample race's results: the header line, the ranking (958.75, 778.75, 693.75: the top dog
// leads by 180, keyed; the spread to the last is 265, no boxes) and the five picks.
inline constexpr const char* kSampleHeader =
    " Date: 12/22/26  Time: E  Race #: 5  Track: SO  Dist: 1650  Grade: A  ";
struct SamplePlace {
  const char* post;
  const char* name;
  const char* score;
};
inline constexpr SamplePlace kSamplePlaces[] = {{"1", "ALPHA ARROW", " 958.75"},
                                                {"3", "CHARLIE CHASE", " 778.75"},
                                                {"2", "BRAVO BELLE", " 693.75"}};
inline constexpr const char* kSamplePicks[] = {
    "Quiniela Key: 1 /ALL", "Perfecta Key: 1 /ALL   ALL /1", "Quiniela Box: No Bet",
    "Perfecta Box: No Bet", "Trifecta Box: No Bet"};

// What printing the sample race's picks sends, byte for byte.
std::string SamplePrintout();
// DOGINFO.DAT and DOGINDEX.DAT after the sample race is saved into an empty database: the
// images of the race's dogs 1..3 in slot order, and their three index entries in name order.
std::string SampleDogInfo(const race::Race& race);
std::string SampleDogIndex();

// How a template box shows its typed digits ("121526" in a date box is "12/15/26").
std::string Template(const std::string& blank, const std::string& digits);

}  // namespace testing_support
