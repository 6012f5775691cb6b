// The model the simulation draws from, in one place. Each dog has an ability (mean 0, standard
// deviation 1 over the dogs); every run, past or today's, is the ability plus a noise of its
// own. A run's time is the track record scaled by a factor that falls as the run gets better,
// so times at different tracks and distances rate alike once the records scale them back.
#pragma once

namespace simulate {

// A run's spread around the dog's ability.
inline constexpr double kRunNoise = 1.25;
// An average run (0) takes the record times 1 + kAverageSlowness; a run one unit better takes
// kTimePerUnit of the record less.
inline constexpr double kAverageSlowness = 0.04;
inline constexpr double kTimePerUnit = 0.008;
// The day's going, shared by the runners of a race, as a fraction of the record.
inline constexpr double kGoingNoise = 0.003;
// How far a runner breaks ahead of its ability: its early pace is this share of the ability
// plus a trait of its own, and each break has a noise too.
inline constexpr double kEarlyShare = 0.5;
inline constexpr double kEarlyTrait = 0.85;
inline constexpr double kBreakNoise = 0.7;
inline constexpr double kSecondsPerLength = 0.07;

// The public bets on its estimate of each ability (off by kPublicNoise), the strength of a dog
// for first place being e^(kPublicSharpness x estimate), for second and third that raised to
// the place's discount; each combination gets the share of its pool that those strengths give
// it finishing so. The track keeps kTakeOut of every pool. So tuned, a ticket bought at random
// returns about what the take-out leaves, in every pool.
inline constexpr double kPublicNoise = 0.3;
inline constexpr double kPublicSharpness = 1.15;
inline constexpr double kPlaceDiscount[] = {1.0, 0.76, 0.62};
inline constexpr double kTakeOut = 0.18;

// The runners of a past race.
inline constexpr int kPastField = 8;

}  // namespace simulate
