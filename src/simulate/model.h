// The model the simulation draws from, in one place. Each dog has an ability (mean 0, standard
// deviation 1 over the dogs); every run, past or today's, is the ability plus a noise of its
// own. A run's time is the track record scaled by a factor that falls as the run gets better,
// so times at different tracks and distances rate alike once the records scale them back.
#pragma once

namespace simulate {

// A run's spread around the dog's ability.
inline constexpr double kRunNoise = 1.0;
// An average run (0) takes the record times 1 + kAverageSlowness; a run one unit better takes
// kTimePerUnit of the record less.
inline constexpr double kAverageSlowness = 0.04;
inline constexpr double kTimePerUnit = 0.008;
// The day's going, shared by the runners of a race, as a fraction of the record; and the same
// in run units, as it blurs a run read back from its time.
inline constexpr double kGoingNoise = 0.003;
inline constexpr double kGoingInRuns = kGoingNoise / kTimePerUnit;
// How far a runner breaks ahead of its ability: its early pace is this share of the ability
// plus a trait of its own, and each break has a noise too.
inline constexpr double kEarlyShare = 0.5;
inline constexpr double kEarlyTrait = 0.85;
inline constexpr double kBreakNoise = 0.7;
inline constexpr double kSecondsPerLength = 0.07;

// The public reads the card and misjudges each dog by a noise of this spread (the default of
// --public-noise); the track keeps kTakeOut of every pool. The pools of second and third places
// see each place as a race of the dogs left, their strengths the win shares raised to the
// place's discount: the later places are flatter, as they are run out less by class.
inline constexpr double kDefaultPublicNoise = 0.3;
inline constexpr double kTakeOut = 0.18;
inline constexpr double kPlaceDiscount[] = {1.0, 0.76, 0.62};

// The public of a past race, whose odds the card's lines show: it misjudged the dog as today's
// public does by default, and its shares were e^(kPastSharpness x what it believed of each
// runner's ability), close to its chances.
inline constexpr double kPastPublicNoise = kDefaultPublicNoise;
inline constexpr double kPastSharpness = 1.25;

// The runners of a past race.
inline constexpr int kPastField = 8;

// Two of today's first four runs closer than this (in ability units: about a quarter of a
// thousandth of a second) are a dead heat, which the real rate of a few in a thousand races
// asks for.
inline constexpr double kDeadHeatMargin = 0.001;

// In this share of the races one dog is scratched, as often before the card is written as after.
inline constexpr double kScratchChance = 0.03;

}  // namespace simulate
