#include "commands/simulate_command.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include "commands/error_lines.h"
#include "data_layout/data_layout.h"
#include "files/file_system.h"
#include "files/runtime_error.h"
#include "simulate/box_texts.h"
#include "simulate/race_model.h"
#include "simulate/simulated_files.h"
#include "simulate/track_table.h"
#include "tracks/track_codes.h"
#include "tracks/track_records.h"

namespace commands {
namespace {

// The simulation's own parts, spoken of by their names.
using namespace simulate;

namespace fs = std::filesystem;

constexpr char kCardName[] = "card.csv";
constexpr char kResultsName[] = "results.csv";

// The records of every track the races used, of the distances they used.
void WriteTrackRecords(files::FileSystem& file_system, const std::string& directory,
                       const std::set<Course>& used) {
  files::DataDirectory files(file_system, directory);
  const TrackRecords records(files);
  std::map<std::size_t, std::vector<std::size_t>> by_track;
  for (const Course& course : used) by_track[course.track].push_back(course.distance);
  for (const auto& [track_index, distances] : by_track) {
    const SimulatedTrack& track = SimulatedTracks()[track_index];
    std::array<Text<4>, kTrackRecordEntries> feet;
    std::array<Text<5>, kTrackRecordEntries> times;
    feet.fill("    ");
    times.fill("00.00");
    for (std::size_t k = 0; k < distances.size(); ++k) {
      const TrackDistance& distance = track.distances[distances[k]];
      feet[k] = std::to_string(distance.feet);
      times[k] = Decimal2Text(distance.record);
    }
    records.Write(LookupTrackNumber(track.code), feet, times);
  }
}

// Why simulate will not write into `out`: empty when it is new or an empty directory.
std::string_view RefusalOf(const fs::path& out, const fs::file_status& status) {
  if (!fs::exists(status)) return {};
  if (!fs::is_directory(status)) return " is there and is not a directory";
  std::error_code error;
  if (!fs::is_empty(out, error) || error) {
    return " is not empty: simulate writes into a new or empty directory only";
  }
  return {};
}

// card.csv and results.csv of the races, noting the tracks and distances they use and the
// dogs they name; false (said on `err`) when a file could not be written.
bool WriteRaces(const commands::CommandOptions& options, const fs::path& out, std::set<Course>& used,
                long& dogs, std::ostream& err) {
  std::ofstream card(out / kCardName, std::ios::binary);
  std::ofstream results(out / kResultsName, std::ios::binary);
  card << CardHeader();
  results << ResultsHeader();
  RandomSource random(options.seed);
  RaceSchedule schedule;
  for (std::uint64_t race = 0; race < options.races && card && results; ++race) {
    const SimulatedRace simulated = SimulateRace(random, schedule.Next(random), dogs);
    dogs += static_cast<long>(simulated.dogs.size());
    used.insert(simulated.courses.begin(), simulated.courses.end());
    card << CardRows(simulated);
    results << ResultRow(simulated);
  }
  card.close();
  results.close();
  if (!card || !results) {
    err << kProgram << ": " << (out / (card ? kResultsName : kCardName)).string()
        << ": cannot be written\n";
    return false;
  }
  return true;
}

// Takes back what a failed run wrote: its own files, and the directory when it made it.
void RemoveWritten(const fs::path& out, bool made_directory) {
  std::error_code ignored;
  for (const char* name : data_layout::kDataFileNames) fs::remove(out / name, ignored);
  fs::remove(out / std::string(kTrackRecordTempName), ignored);
  fs::remove(out / kCardName, ignored);
  fs::remove(out / kResultsName, ignored);
  if (made_directory) fs::remove(out, ignored);
}

}  // namespace

int RunSimulate(const commands::CommandOptions& options, files::FileSystem& file_system,
                const commands::CommandStreams& streams) {
  const fs::path out(options.out_dir);
  std::error_code error;
  const fs::file_status status = fs::status(out, error);
  const bool exists = fs::exists(status);
  if (const std::string_view refusal = RefusalOf(out, status); !refusal.empty()) {
    streams.err << kProgram << ": " << options.out_dir << refusal << "; nothing was written\n";
    return 1;
  }
  if (!data_layout::LayOutDataDirectory(options.out_dir, false, "handicapper")) {
    RemoveWritten(out, !exists);
    return 1;
  }
  std::set<Course> used;
  long dogs = 0;
  try {
    if (!WriteRaces(options, out, used, dogs, streams.err)) {
      RemoveWritten(out, !exists);
      return 1;
    }
    WriteTrackRecords(file_system, options.out_dir, used);
  } catch (const files::RuntimeError& failure) {
    streams.err << RuntimeErrorLine(failure, options.out_dir) << '\n';
    RemoveWritten(out, !exists);
    return 1;
  }
  std::set<std::size_t> tracks;
  for (const Course& course : used) tracks.insert(course.track);
  streams.out << "Simulated " << options.races << (options.races == 1 ? " race" : " races")
              << " of " << dogs << " dogs at " << tracks.size() << " tracks (seed "
              << options.seed << "): " << (out / kCardName).string() << ", "
              << (out / kResultsName).string() << " and the data files beside them\n";
  return 0;
}

}  // namespace commands
