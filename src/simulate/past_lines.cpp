#include "simulate/past_lines.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "race/race.h"
#include "simulate/box_texts.h"
#include "simulate/calendar.h"
#include "simulate/model.h"
#include "simulate/normal_curve.h"
#include "simulate/portable_math.h"

namespace simulate {
namespace {

constexpr std::size_t kDog = 0;  // the dog is runner 0 of its past races

// A rival of a past race in three values: its break, its finish and the mean of what the
// public believed of its ability, drawn together from three normals through the lower
// triangle of their covariance (an ability and an early pace of its own behind each).
struct RivalDraw {
  std::array<double, 6> lower{};  // l11, l21, l22, l31, l32, l33

  RivalDraw() {
    // What the public knows of a dog of four lines: the mean of its belief has the variance
    // `known`, and that much covariance with the ability.
    const double known = 1 - PublicBelief({4, 0}, kPastPublicNoise, 0).variance;
    const double off_var = kEarlyShare * kEarlyShare + kEarlyTrait * kEarlyTrait +
                           kBreakNoise * kBreakNoise;
    const double finish_var = 1 + kRunNoise * kRunNoise;
    const double off_finish = kEarlyShare;
    const double off_known = kEarlyShare * known;
    const double finish_known = known;
    const double l11 = std::sqrt(off_var);
    const double l21 = off_finish / l11;
    const double l22 = std::sqrt(finish_var - l21 * l21);
    const double l31 = off_known / l11;
    const double l32 = (finish_known - l31 * l21) / l22;
    const double l33 = std::sqrt(known - l31 * l31 - l32 * l32);
    lower = {l11, l21, l22, l31, l32, l33};
  }
};

const RivalDraw& Rivals() {
  static const RivalDraw draw;
  return draw;
}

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

}  // namespace

PastRun RunPastRace(RandomSource& random, const DogTraits& dog, const PastSetting& setting,
                    const CardRuns& form) {
  FieldRun run;
  // Drawn one statement at a time: the order of a call's arguments is not fixed.
  const double break_noise = random.Normal();
  const double run_noise = random.Normal();
  run.Set(kDog, dog.runner.early + kBreakNoise * break_noise,
          dog.runner.ability + kRunNoise * run_noise);
  const double seen = PublicBelief(form, kPastPublicNoise, random.Normal()).mean;
  const double dog_strength = PortableExp(kPastSharpness * seen);
  double strengths = dog_strength;
  const std::array<double, 6>& l = Rivals().lower;
  for (std::size_t rival = 1; rival < kPastField; ++rival) {
    const double a = random.Normal();
    const double b = random.Normal();
    const double c = random.Normal();
    run.Set(rival, l[0] * a, l[1] * a + l[2] * b);
    strengths += PortableExp(kPastSharpness * (l[3] * a + l[4] * b + l[5] * c));
  }
  const double going = kGoingNoise * random.Normal();
  const double record = setting.distance.record / 100.0;
  const auto hundredths = [&](double value) {
    return Rounded(record * (1 + kAverageSlowness - kTimePerUnit * value + going) * 100);
  };
  const double lengths_per_unit = record * kTimePerUnit / kSecondsPerLength;
  const auto lengths = [&](const Standing& standing) {
    return std::clamp(Rounded(standing.gap * lengths_per_unit), 0L, 99L);
  };
  const double odds = (1 - kTakeOut) * strengths / dog_strength - 1;

  const int post = random.Between(1, kPastField);
  const int off = StandingOf(run.off, kDog).place;
  const Standing eighth = StandingOf(run.eighth, kDog);
  const Standing stretch_standing = StandingOf(run.stretch, kDog);
  const int stretch = stretch_standing.place;
  const Standing finish_standing = StandingOf(run.finish, kDog);
  const int finish = finish_standing.place;
  const long finish_tenths = Rounded(finish_standing.gap * lengths_per_unit * 10);
  const long actual = hundredths(run.finish[kDog]);

  static const race::PPLine kBlankLine = race::BlankPPLine();
  PastRun past{kBlankLine, finish,
               (1 + kAverageSlowness - actual / 100.0 / record) / kTimePerUnit};
  race::PPLine& line = past.line;
  line.RaceDate = DateText(setting.day);
  line.TimeCode = setting.time_code;
  line.TrackCode = setting.track_code;
  line.Distance = DigitsText(setting.distance.feet);
  const double winner = *std::max_element(run.finish.begin(), run.finish.end());
  line.WinnerTime = Decimal2Text(hundredths(winner));
  line.Weight = Decimal1Text(dog.weight + 5 * random.Between(-1, 1));
  line.PostPosition = DigitsText(post);
  line.OffCall = DigitsText(off);
  line.EighthCall = DigitsText(eighth.place);
  line.EighthLengths = DigitsText(lengths(eighth));
  line.StretchCall = DigitsText(stretch);
  line.StretchLengths = DigitsText(lengths(stretch_standing));
  line.FinishPosition = DigitsText(finish);
  line.FinishLengths = Decimal1Text(finish_tenths);
  line.ActualTime = Decimal2Text(actual);
  line.Odds = Decimal2Text(std::clamp(Rounded(odds * 100), 10L, 9999L));
  line.Grade = setting.grade;
  line.Comment = CommentOf(off, stretch, finish, finish_tenths);
  line.TrackPosition = TrackPositionOf(random, post);
  return past;
}

int OlderFinish(RandomSource& random, double ability) {
  const double mine = ability + kRunNoise * random.Normal();
  // A rival's run is an ability and a run's noise: normal with variance 1 + kRunNoise^2.
  static const double kRivalSpread = std::sqrt(1 + kRunNoise * kRunNoise);
  const double keep = TheNormalCurve().Below(mine / kRivalSpread);
  const double beaten = 1 - keep;
  // The place is 1 + how many of the seven beat it, binomial: C(7, k) beaten^k keep^(7 - k) for
  // k of them. Only the first three places count.
  static_assert(kPastField == 8, "the chances below are seven rivals'");
  const double keep2 = keep * keep;
  const double keep5 = keep2 * keep2 * keep;
  const double first = keep5 * keep2;
  const double second = first + 7 * beaten * keep5 * keep;
  const double third = second + 21 * beaten * beaten * keep5;
  const double draw = random.Uniform();
  return draw < first ? 1 : draw < second ? 2 : draw < third ? 3 : 4;
}

}  // namespace simulate
