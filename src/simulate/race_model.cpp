/*
 * Generates a complete race: header, dogs with their past records, result and pay-offs.
 * SimulateRace fixes today's course, grade and field size first, because each dog's past is drawn
 * around them. One Runner per dog feeds both its past races and today's run, which is what makes
 * the record informative about the result. All draws come from one shared random source, so adding
 * or reordering a draw shifts the ones after it.
 */
#include "simulate/race_model.h"

#include <algorithm>

#include "race/race.h"
#include "simulate/box_texts.h"
#include "simulate/calendar.h"
#include "simulate/dog_names.h"
#include "simulate/field_run.h"
#include "simulate/grade_ladder.h"
#include "simulate/past_lines.h"
#include "simulate/track_table.h"

namespace simulate {
namespace {

constexpr int kFewestDogs = 5;
constexpr double kDogCountWeights[] = {0.06, 0.10, 0.14, 0.60, 0.10};  // 5 .. 9 dogs
constexpr double kLineCountWeights[] = {0.05, 0.08, 0.12, 0.20, 0.25, 0.30};  // 1 .. 6 rows
// Starts before the rows the record shows.
constexpr int kMostOlderStarts = 29;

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

std::string Digits(long value) { return std::to_string(value); }

// Builds one entry except for name and post, which SimulateRace sets. Each past course is also
// appended to the caller's list.
DogEntry SimulateDog(RandomSource& random, const RaceSlot& slot, const Course& today,
                     int grade_step, const Runner& runner, std::vector<Course>& courses) {
  DogEntry dog = BlankDogEntry();
  const bool male = random.Chance(0.5);
  // Weights are drawn in half pounds and held in tenths: males 66.0 to 78.0, females 56.0 to 66.0.
  DogTraits traits{runner, 5 * (male ? random.Between(132, 156) : random.Between(112, 132))};
  dog.Kennel = TwoDigitText(random.Between(1, 30));
  dog.Sex = male ? "M" : "F";
  const int whelp_month = random.Between(1, 12);
  const int whelp_year = DateOfDay(slot.day).year - random.Between(2, 4);
  dog.Whelp = MonthYearText(whelp_month, whelp_year);
  dog.Sire = SireName(random);
  dog.Dam = DamName(random);

  Placings placings;
  const int lines = 1 + random.Weighted(kLineCountWeights);
  // Rows run from the newest race backwards. The sixth can lie 8 + 5 x 10 = 58 days before today,
  // and DateOfDay takes no negative day, so slot.day should be at least 58.
  int day = slot.day - random.Between(2, 8);
  for (int row = 0; row < lines; ++row) {
    const Course course = PastCourse(random, today);
    courses.push_back(course);
    const SimulatedTrack& track = SimulatedTracks()[course.track];
    const std::string_view time_code = random.Chance(0.7) ? "E" : "A";
    const PastSetting setting{day, time_code, track.code, track.distances[course.distance],
                              GradeLadder()[static_cast<std::size_t>(
                                  PastGradeStep(random, grade_step, runner.ability))]};
    const PastRun past = RunPastRace(random, traits, setting);
    dog.PP[static_cast<std::size_t>(row)] = past.line;
    placings.Add(past.finish);
    day -= random.Between(3, 10);
  }
  const int older = random.Between(0, kMostOlderStarts);
  for (int start = 0; start < older; ++start) placings.Add(OlderFinish(random, runner));
  // Starts cover the shown rows and the older races alike, matching the races added to placings.
  dog.Starts = Digits(lines + older);
  dog.Wins = Digits(placings.wins);
  dog.Places = Digits(placings.places);
  dog.Shows = Digits(placings.shows);
  return dog;
}

}  // namespace

SimulatedRace SimulateRace(RandomSource& random, const RaceSlot& slot, long first_dog) {
  const SimulatedTrack& track = SimulatedTracks()[slot.track];
  const Course today{slot.track, DrawDistance(random, track)};
  const TrackDistance& distance = track.distances[today.distance];
  const int grade_step = DrawGradeStep(random);
  // Weighted returns an index, so the heaviest weight, at index 3, gives 8 dogs.
  const int dogs = kFewestDogs + random.Weighted(kDogCountWeights);

  SimulatedRace race;
  race.name = RaceName(slot);
  // Today's course is the first entry; the dogs' past courses follow.
  race.courses.push_back(today);
  race.header = BlankRaceInfo();
  race.header.Date = DateText(slot.day);
  race.header.TimeCode = slot.time_code;
  race.header.RaceNumber = Digits(slot.race_number);
  race.header.TrackCode = track.code;
  race.header.Distance = Digits(distance.feet);
  race.header.TrackRecord = Decimal2Text(distance.record);
  race.header.Grade = GradeLadder()[static_cast<std::size_t>(grade_step)];
  race.header.DogCountText = Digits(dogs);

  std::vector<Runner> runners;
  for (int post = 1; post <= dogs; ++post) {
    const double ability = random.Normal();
    runners.push_back(MakeRunner(random, ability));
    // Runners, abilities and dogs grow together, so index i is the dog with post i + 1 in all
    // three.
    race.abilities.push_back(ability);
    DogEntry dog = SimulateDog(random, slot, today, grade_step, runners.back(), race.courses);
    // Uses one name index per dog; a caller wanting distinct names across races must advance
    // first_dog by the number of dogs.
    dog.Name = DogName(first_dog + post - 1);
    dog.Post = Digits(post);
    race.dogs.push_back(dog);
  }

  const FieldRun run = RunField(random, runners);
  const std::vector<int> order = FinishOrder(run.finish);
  // Reading three entries relies on the field never being smaller than kFewestDogs.
  const std::array<int, 3> first_three = {order[0], order[1], order[2]};
  for (std::size_t place = 0; place < first_three.size(); ++place) {
    // The stored result holds post numbers, while PoolPayoffs needs the indexes counted from 0.
    race.finish[place] = first_three[place] + 1;
  }
  const std::vector<double> scores = PublicScores(random, race.abilities);
  race.payoffs = PoolPayoffs(scores, first_three);
  return race;
}

}  // namespace simulate
