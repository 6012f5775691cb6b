/*
 * Holds the race data as globals and makes the blank records that clearing stores. A blank text is
 * spaces to its full capacity or a date or decimal template, unlike the empty texts present at
 * start.
 */
#include "entry/race_data.h"

#include <string>

RaceHeader RaceInfo;
DogSlots DogTable;
double TrackRecordValue = 0;
std::int16_t DogCount = 0;
// Slots count from 1, so 0 names none; it has to be set to 1..9 before it indexes DogTable, whose
// operator asserts that range.
std::int16_t CurrentDog = 0;

namespace {

template <std::size_t N>
Text<N> Blanks() {
  return Text<N>(std::string(N, ' '));
}

}  // namespace

RaceHeader BlankRaceInfo() {
  RaceHeader race;
  race.Date = kBlankDate;
  race.TimeCode = Blanks<1>();
  race.RaceNumber = Blanks<2>();
  race.TrackCode = Blanks<2>();
  race.Distance = Blanks<4>();
  race.TrackRecord = kBlankDecimal2;
  race.Grade = Blanks<2>();
  race.DogCountText = Blanks<2>();
  return race;
}

PPLine BlankPPLine() {
  PPLine line;
  line.RaceDate = kBlankDate;
  line.TimeCode = Blanks<1>();
  line.TrackCode = Blanks<2>();
  line.Distance = Blanks<4>();
  line.WinnerTime = kBlankDecimal2;
  line.Weight = kBlankDecimal1;
  line.PostPosition = Blanks<1>();
  line.OffCall = Blanks<1>();
  line.EighthCall = Blanks<1>();
  line.EighthLengths = Blanks<2>();
  line.StretchCall = Blanks<1>();
  line.StretchLengths = Blanks<2>();
  line.FinishPosition = Blanks<1>();
  line.FinishLengths = kBlankDecimal1;
  line.ActualTime = kBlankDecimal2;
  line.Odds = kBlankDecimal2;
  line.Grade = Blanks<2>();
  line.Comment = Blanks<12>();
  line.TrackPosition = Blanks<1>();
  return line;
}

DogEntry BlankDogEntry() {
  DogEntry dog;
  dog.Name = Blanks<17>();
  dog.Kennel = Blanks<2>();
  dog.Starts = Blanks<2>();
  dog.Wins = Blanks<2>();
  dog.Places = Blanks<2>();
  dog.Shows = Blanks<2>();
  dog.Sex = Blanks<1>();
  dog.Whelp = kBlankMonthYear;
  dog.Sire = Blanks<17>();
  dog.Dam = Blanks<17>();
  // Stays blank until the dog form is stored, which writes the slot number.
  dog.Post = Blanks<1>();
  // One blank line is copied into all six rows.
  dog.PP.fill(BlankPPLine());
  return dog;
}
