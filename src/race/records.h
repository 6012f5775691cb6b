// The three records of a race as the user types them: the race header, a dog's identity with
// its six past-performance lines, and one such line. Every item is text exactly as typed.
#pragma once

#include <array>

#include "base/text.h"

namespace race {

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

}  // namespace race
