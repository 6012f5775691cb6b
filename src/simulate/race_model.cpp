#include "simulate/race_model.h"

#include <algorithm>
#include <cmath>

#include "race/race.h"
#include "simulate/box_texts.h"
#include "simulate/calendar.h"
#include "simulate/dog_names.h"
#include "simulate/field_run.h"
#include "simulate/grade_ladder.h"
#include "simulate/past_lines.h"
#include "simulate/portable_math.h"
#include "simulate/public_view.h"
#include "simulate/win_chances.h"

namespace simulate {
namespace {

constexpr int kFewestDogs = 5;
constexpr double kDogCountWeights[] = {0.06, 0.10, 0.14, 0.60, 0.10};  // 5 .. 9 dogs
constexpr double kLineCountWeights[] = {0.05, 0.08, 0.12, 0.20, 0.25, 0.30};  // 1 .. 6 rows
// Starts before the rows the record shows.
constexpr int kMostOlderStarts = 29;
// The names of a race's dogs: post p of race r is name 9 r + p - 1.
constexpr long kNamesARace = 9;
// A race's pools: the win pool about kWinPool units (spread by a factor of e^0.6), the others
// in proportion to it with a spread of their own.
constexpr double kWinPool = 3000;
constexpr double kPoolRatios[] = {1.0, 0.8, 1.2, 1.5};
constexpr double kPoolSpreads[] = {0.6, 0.25, 0.25, 0.3};

std::size_t DrawDistance(RandomSource& random, const SimulatedTrack& track) {
  std::vector<double> weights;
  for (const TrackDistance& distance : track.Distances()) {
    weights.push_back(DistanceWeight(distance.feet));
  }
  return static_cast<std::size_t>(random.Weighted(weights));
}

// A past race, mostly at today's track and distance.
Course PastCourse(RandomSource& random, const Course& today) {
  const auto tracks = SimulatedTracks();
  const int track_count = static_cast<int>(tracks.size());
  const std::size_t track =
      random.Chance(0.7) ? today.track : static_cast<std::size_t>(random.Below(track_count));
  // Distances are matched by feet, since an index at one track need not mean the same distance at
  // another.
  const int feet = tracks[today.track].distances[today.distance].feet;
  const auto distances = tracks[track].Distances();
  const auto same = std::find_if(distances.begin(), distances.end(),
                                 [&](const TrackDistance& d) { return d.feet == feet; });
  // If the track lacks today's distance, or the chance fails, the distance is drawn by weight,
  // which may still pick the same one.
  if (same != distances.end() && random.Chance(0.75)) {
    return {track, static_cast<std::size_t>(same - distances.begin())};
  }
  return {track, DrawDistance(random, tracks[track])};
}

// The grade of a past race, on the ladder next to today's: a better dog has more often run a
// grade above, a weaker one a grade below.
int PastGradeStep(RandomSource& random, int today, double ability) {
  // Ability 1 gives up 0.3, down 0.1 and 0.6 for the same grade. The limits keep both moves
  // possible for extreme dogs and leave at least 0.2 for staying.
  const double up = std::clamp(0.2 + 0.1 * ability, 0.05, 0.4);
  const double down = std::clamp(0.2 - 0.1 * ability, 0.05, 0.4);
  const double weights[] = {down, 1 - up - down, up};
  // Weighted returns 0, 1 or 2, so subtracting 1 makes it a step down, none or up.
  const int step = today + random.Weighted(weights) - 1;
  return std::clamp(step, 0, static_cast<int>(GradeLadder().size()) - 1);
}

// Counts exact finishes: a win is not also counted as a place or show.
struct Placings {
  int wins = 0, places = 0, shows = 0;
  void Add(int finish) {
    wins += finish == 1;
    places += finish == 2;
    shows += finish == 3;
  }
};

// A dog of the card with its record and past lines, drawn oldest line first so that each past
// race's public reads the lines below it; `form` gets the runs its lines show.
race::DogEntry SimulateDog(RandomSource& random, const RaceSlot& slot, const Course& today,
                           int grade_step, const Runner& runner, CourseSet& courses,
                           CardRuns& form) {
  static const race::DogEntry kBlankDog = race::BlankDogEntry();
  race::DogEntry dog = kBlankDog;
  const bool male = random.Chance(0.5);
  const DogTraits traits{runner, 5 * (male ? random.Between(132, 156) : random.Between(112, 132))};
  dog.Kennel = TwoDigitText(random.Between(1, 30));
  dog.Sex = male ? "M" : "F";
  const int whelp_month = random.Between(1, 12);
  const int whelp_year = DateOfDay(slot.day).year - random.Between(2, 4);
  dog.Whelp = MonthYearText(whelp_month, whelp_year);
  dog.Sire = SireName(random);
  dog.Dam = DamName(random);

  const int lines = 1 + random.Weighted(kLineCountWeights);
  std::array<PastSetting, race::kPPRows> settings;
  int day = slot.day - random.Between(2, 8);
  for (int row = 0; row < lines; ++row) {
    const Course course = PastCourse(random, today);
    courses.Add(course);
    const SimulatedTrack& track = SimulatedTracks()[course.track];
    const std::string_view time_code = random.Chance(0.7) ? "E" : "A";
    settings[static_cast<std::size_t>(row)] = {
        day, time_code, track.code, track.distances[course.distance],
        GradeLadder()[static_cast<std::size_t>(PastGradeStep(random, grade_step, runner.ability))]};
    day -= random.Between(3, 10);
  }
  Placings placings;
  for (int row = lines - 1; row >= 0; --row) {
    const PastRun past =
        RunPastRace(random, traits, settings[static_cast<std::size_t>(row)], form);
    dog.PP[static_cast<std::size_t>(row)] = past.line;
    placings.Add(past.finish);
    form.Add(past.run_read);
  }
  const int older = random.Between(0, kMostOlderStarts);
  for (int start = 0; start < older; ++start) placings.Add(OlderFinish(random, runner.ability));
  dog.Starts = DigitsText(lines + older);
  dog.Wins = DigitsText(placings.wins);
  dog.Places = DigitsText(placings.places);
  dog.Shows = DigitsText(placings.shows);
  return dog;
}

// Today's finish: where two of the first four runs are closer than the dead-heat margin, the
// first such pair dead-heats.
Finish RunOut(std::span<const double> runs) {
  Finish finish{FinishOrder(runs), 0};
  const auto run = [&](std::size_t place) {
    return runs[static_cast<std::size_t>(finish.order[place])];
  };
  for (std::size_t place = 0; place < 3 && place + 1 < runs.size(); ++place) {
    if (run(place) - run(place + 1) < kDeadHeatMargin) {
      finish.dead_heat = static_cast<int>(place) + 1;
      break;
    }
  }
  return finish;
}

// The posts of the first three places: a dead heat's two in the place where it is, rising, and
// none in the next place, which it takes too.
std::array<std::vector<int>, 3> PlacesOf(const Finish& finish, std::span<const int> posts) {
  std::array<std::vector<int>, 3> places;
  const auto post = [&](std::size_t place) {
    return posts[static_cast<std::size_t>(finish.order[place])];
  };
  for (std::size_t place = 0; place < places.size(); ++place) {
    if (finish.dead_heat > 0 && static_cast<std::size_t>(finish.dead_heat) == place) continue;
    places[place].push_back(post(place));
    if (static_cast<std::size_t>(finish.dead_heat) == place + 1) {
      places[place].push_back(post(place + 1));
      std::sort(places[place].begin(), places[place].end());
    }
  }
  return places;
}

}  // namespace

SimulatedRace SimulateRace(std::uint64_t seed, std::uint64_t index, const RaceSlot& slot,
                           const PublicSetting& public_setting, bool with_truth) {
  RandomSource random(seed, index + 1);
  const SimulatedTrack& track = SimulatedTracks()[slot.track];
  const Course today{slot.track, DrawDistance(random, track)};
  const TrackDistance& distance = track.distances[today.distance];
  const int grade_step = DrawGradeStep(random);
  const int dogs = kFewestDogs + random.Weighted(kDogCountWeights);
  int scratched = 0;
  bool before_card = false;
  if (random.Chance(kScratchChance)) {
    scratched = random.Between(1, dogs);
    before_card = random.Chance(0.5);
  }

  SimulatedRace race;
  race.name = RaceName(slot);
  race.courses.Add(today);
  for (std::size_t pool = 0; pool < race.pools.size(); ++pool) {
    race.pools[pool] = Rounded(kWinPool * kPoolRatios[pool] *
                               PortableExp(kPoolSpreads[pool] * random.Normal()));
  }
  race.header = race::BlankRaceInfo();
  race.header.Date = DateText(slot.day);
  race.header.TimeCode = slot.time_code;
  race.header.RaceNumber = DigitsText(slot.race_number);
  race.header.TrackCode = track.code;
  race.header.Distance = DigitsText(distance.feet);
  race.header.TrackRecord = Decimal2Text(distance.record);
  race.header.Grade = GradeLadder()[static_cast<std::size_t>(grade_step)];
  race.header.DogCountText = DigitsText(before_card ? dogs - 1 : dogs);

  // The runners' truth and what the public believes of them.
  std::vector<double> abilities;
  std::vector<RunBelief> believed;
  for (int post = 1; post <= dogs; ++post) {
    if (post == scratched && before_card) continue;
    const double ability = random.Normal();
    const Runner runner = MakeRunner(random, ability);
    CardRuns form;
    SimulatedDog& dog = race.dogs.emplace_back();
    dog.entry = SimulateDog(random, slot, today, grade_step, runner, race.courses, form);
    dog.entry.Name = DogName(static_cast<long>(index) * kNamesARace + post - 1);
    dog.entry.Post = DigitsText(post);
    dog.post = post;
    const double misjudgement = random.Normal();
    if (post == scratched) {
      dog.runs = false;
      race.scratched = post;
      continue;
    }
    abilities.push_back(ability);
    believed.push_back(TodaysRun(PublicBelief(form, public_setting.noise, misjudgement)));
  }
  std::vector<double> runs;
  for (double ability : abilities) runs.push_back(ability + kRunNoise * random.Normal());

  std::vector<RunBelief> truth;
  for (double ability : abilities) truth.push_back({ability, kRunNoise});
  std::vector<double> chances;
  if (with_truth || public_setting.efficient) chances = WinChances(truth);
  const Market market(public_setting.efficient ? chances : WinChances(believed),
                      public_setting.longshot_bias);

  std::vector<int> posts;
  std::size_t runner = 0;
  for (SimulatedDog& dog : race.dogs) {
    if (!dog.runs) continue;
    dog.share = market.WinShares()[runner];
    if (!chances.empty()) dog.chance = chances[runner];
    posts.push_back(dog.post);
    ++runner;
  }
  const Finish finish = RunOut(runs);
  race.places = PlacesOf(finish, posts);
  race.payoffs = PoolPayoffs(market, finish, posts);
  return race;
}

}  // namespace simulate
