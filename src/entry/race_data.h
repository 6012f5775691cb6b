// The race being handicapped, held in memory for the whole run: the race header, the nine dog
// slots and three working values. Every item is text exactly as typed; only the working values
// are numbers. The entry screens fill it, the dog database loads and saves whole slots, and
// Predict reads it.
#pragma once

#include <array>
#include <cassert>
#include <cstdint>
#include <string_view>

#include "base/templates.h"
#include "base/text.h"


// The type of RaceInfo, the race header.
struct RaceHeader {
  Text<8> Date;
  Text<1> TimeCode;
  Text<2> RaceNumber;
  Text<2> TrackCode;
  Text<4> Distance;
  Text<5> TrackRecord;
  Text<2> Grade;
  Text<2> DogCountText;

  bool operator==(const RaceHeader&) const = default;
};

// One past-performance row. In the storage image the rows are stored column by column, so a
// PPLine is only the in-memory view of one row.
struct PPLine {
  Text<8> RaceDate;
  Text<1> TimeCode;
  Text<2> TrackCode;
  Text<4> Distance;
  Text<5> WinnerTime;
  Text<4> Weight;
  Text<1> PostPosition;
  Text<1> OffCall;
  Text<1> EighthCall;
  Text<2> EighthLengths;
  Text<1> StretchCall;
  Text<2> StretchLengths;
  Text<1> FinishPosition;
  Text<4> FinishLengths;
  Text<5> ActualTime;
  Text<5> Odds;
  Text<2> Grade;
  Text<12> Comment;
  Text<1> TrackPosition;

  bool operator==(const PPLine&) const = default;
};

inline constexpr int kPPRows = 6;

struct DogEntry {
  Text<17> Name;  // all spaces: no dog; "*": scratched
  Text<2> Kennel;
  Text<2> Starts;
  Text<2> Wins;
  Text<2> Places;
  Text<2> Shows;
  Text<1> Sex;
  Text<5> Whelp;
  Text<17> Sire;
  Text<17> Dam;
  Text<1> Post;  // the slot number, written by the dog-screen transfer
  // Row k (1..6) is PP[k - 1]; row 1 is the most recent race.
  std::array<PPLine, kPPRows> PP;

  bool operator==(const DogEntry&) const = default;
};

inline constexpr int kDogSlots = 9;

// The nine dog slots, numbered 1..9 like the rows of the dog screen.
class DogSlots {
 public:
  DogEntry& operator[](int slot) {
    assert(slot >= 1 && slot <= kDogSlots);
    return slots_[static_cast<std::size_t>(slot - 1)];
  }
  const DogEntry& operator[](int slot) const {
    assert(slot >= 1 && slot <= kDogSlots);
    return slots_[static_cast<std::size_t>(slot - 1)];
  }

 private:
  std::array<DogEntry, kDogSlots> slots_{};
};

// The race in memory. At start every text is empty and every number 0.
extern RaceHeader RaceInfo;
extern DogSlots DogTable;
// Today's track record in seconds, as the race info screen accepted it.
extern double TrackRecordValue;
// Slots 1..DogCount are in use.
extern std::int16_t DogCount;
// The slot whose past performances are on the past-performance form.
extern std::int16_t CurrentDog;

// The blank values the clearing stores: templates for the decimal and date kinds, spaces of the
// full capacity for every other text.
RaceHeader BlankRaceInfo();
PPLine BlankPPLine();
DogEntry BlankDogEntry();
