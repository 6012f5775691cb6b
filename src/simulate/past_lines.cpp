/*
 * Invents a dog's racing record by running whole races and writing down what happened to one
 * runner. RunPastRace fills a field, runs it once and derives the calls, gaps, times and comment
 * from that single run, so they agree with one another. The odds come from the same field's
 * abilities, not from the result. OlderFinish is a cheaper variant that keeps only a finishing
 * place.
 */
#include "simulate/past_lines.h"

#include <algorithm>
#include <string>
#include <vector>

#include "race/race.h"
#include "simulate/box_texts.h"
#include "simulate/calendar.h"
#include "simulate/model.h"
#include "simulate/pools.h"

namespace simulate {
namespace {

constexpr std::size_t kDog = 0;  // the dog is runner 0 of its past races

// The tests run from most to least specific, and the first match wins. Off 5, finish 2 gives JUST
// MISSED at 8 tenths of a length, but CLOSED WELL at 15, since 5 - 2 is 3.
std::string_view CommentOf(int off, int stretch, int finish, long finish_tenths) {
  if (finish == 1) {
    if (off == 1) return "LED ALL WAY";
    return stretch > 1 ? "UP IN TIME" : "DREW CLEAR";
  }
  if (finish == 2 && finish_tenths < 10) return "JUST MISSED";
  if (off - finish >= 3) return "CLOSED WELL";
  if (finish - stretch >= 2) return "FADED LATE";
  if (finish >= 6) return off >= 6 ? "SLOW BREAK" : "NO FACTOR";
  return "EVEN EFFORT";
}

// Inside from the low posts, outside from the high ones, now and then anywhere.
std::string_view TrackPositionOf(RandomSource& random, int post) {
  constexpr std::string_view kPositions[] = {"I", "M", "O"};
  if (random.Chance(0.25)) return kPositions[random.Below(3)];
  return kPositions[post <= 3 ? 0 : post <= 5 ? 1 : 2];
}

std::string Digits(long value) { return std::to_string(value); }

}  // namespace

PastRun RunPastRace(RandomSource& random, const DogTraits& dog, const PastSetting& setting) {
  // The dog goes in first so that its index is kDog; rivals fill the rest.
  std::vector<Runner> field{dog.runner};
  while (field.size() < static_cast<std::size_t>(kPastField)) field.push_back(DrawRunner(random));
  const FieldRun run = RunField(random, field);
  const double going = kGoingNoise * random.Normal();
  const double record = setting.distance.record / 100.0;
  const auto hundredths = [&](double value) {
    // With a record of 30.00 and no going, a value of 0 gives 30 x 1.04 = 31.20 and a value of 1
    // gives 30 x 1.032 = 30.96.
    return Rounded(record * (1 + kAverageSlowness - kTimePerUnit * value + going) * 100);
  };
  // Time lost per unit divided by time per length: 30 x 0.008 / 0.07 is about 3.4 lengths.
  const double lengths_per_unit = record * kTimePerUnit / kSecondsPerLength;
  const auto lengths = [&](const std::vector<double>& values) {
    return std::clamp(Rounded(GapOf(values, kDog) * lengths_per_unit), 0L, 99L);
  };

  std::vector<double> abilities;
  for (const Runner& runner : field) abilities.push_back(runner.ability);
  const std::vector<double> scores = PublicScores(random, abilities);
  const int dog_only[] = {static_cast<int>(kDog)};
  // Odds are profit per unit staked, hence the minus 1: a share of 0.2 gives 0.82 / 0.2 - 1 = 3.1.
  const double odds = (1 - kTakeOut) / OrderShare(scores, dog_only) - 1;

  const int post = random.Between(1, kPastField);
  const int off = PlaceOf(run.off, kDog);
  const int stretch = PlaceOf(run.stretch, kDog);
  const int finish = PlaceOf(run.finish, kDog);
  // Kept in tenths, so 10 means one length; CommentOf relies on this unit.
  const long finish_tenths = Rounded(GapOf(run.finish, kDog) * lengths_per_unit * 10);

  PastRun past{BlankPPLine(), finish};
  PPLine& line = past.line;
  line.RaceDate = DateText(setting.day);
  line.TimeCode = setting.time_code;
  line.TrackCode = setting.track_code;
  line.Distance = Digits(setting.distance.feet);
  const double winner = *std::max_element(run.finish.begin(), run.finish.end());
  line.WinnerTime = Decimal2Text(hundredths(winner));
  // Weight is in tenths of a pound, so this varies it by half a pound at most.
  line.Weight = Decimal1Text(dog.weight + 5 * random.Between(-1, 1));
  line.PostPosition = Digits(post);
  line.OffCall = Digits(off);
  line.EighthCall = Digits(PlaceOf(run.eighth, kDog));
  line.EighthLengths = Digits(lengths(run.eighth));
  line.StretchCall = Digits(stretch);
  line.StretchLengths = Digits(lengths(run.stretch));
  line.FinishPosition = Digits(finish);
  line.FinishLengths = Decimal1Text(finish_tenths);
  line.ActualTime = Decimal2Text(hundredths(run.finish[kDog]));
  line.Odds = Decimal2Text(std::clamp(Rounded(odds * 100), 10L, 9999L));
  line.Grade = setting.grade;
  line.Comment = CommentOf(off, stretch, finish, finish_tenths);
  line.TrackPosition = TrackPositionOf(random, post);
  return past;
}

int OlderFinish(RandomSource& random, const Runner& dog) {
  // Uses the same finish formula as RunField but skips the early pace, which cannot affect the
  // finish.
  const double mine = dog.ability + kRunNoise * random.Normal();
  int place = 1;
  for (int rival = 1; rival < kPastField; ++rival) {
    const double ability = random.Normal();
    // A tie leaves the dog ahead, as PlaceOf does for runner 0.
    if (ability + kRunNoise * random.Normal() > mine) ++place;
  }
  return place;
}

}  // namespace simulate
