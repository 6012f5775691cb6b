#include "commands/simulate_command.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <set>

#include "cards/card_reader.h"
#include "commands/error_lines.h"
#include "commands/interruptions.h"
#include "commands/progress_bar.h"
#include "data_layout/data_layout.h"
#include "files/file_system.h"
#include "files/runtime_error.h"
#include "simulate/box_texts.h"
#include "simulate/simulated_files.h"
#include "simulate/simulation.h"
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
                       const CourseSet& used) {
  files::DataDirectory files(file_system, directory);
  const tracks::TrackRecords records(files);
  std::map<std::size_t, std::vector<std::size_t>> by_track;
  for (const Course& course : used.Courses()) by_track[course.track].push_back(course.distance);
  for (const auto& [track_index, distances] : by_track) {
    const SimulatedTrack& track = SimulatedTracks()[track_index];
    std::array<Text<4>, tracks::kTrackRecordEntries> feet;
    std::array<Text<5>, tracks::kTrackRecordEntries> times;
    feet.fill("    ");
    times.fill("00.00");
    for (std::size_t k = 0; k < distances.size(); ++k) {
      const TrackDistance& distance = track.distances[distances[k]];
      feet[k] = std::to_string(distance.feet);
      times[k] = Decimal2Text(distance.record);
    }
    records.Write(tracks::LookupTrackNumber(track.code), feet, times);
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

// The names simulate writes into its directory.
std::set<std::string> OwnNames() {
  std::set<std::string> names(data_layout::kDataFileNames.begin(),
                              data_layout::kDataFileNames.end());
  names.insert(std::string(tracks::kTrackRecordTempName));
  names.insert(kCardName);
  names.insert(kResultsName);
  return names;
}

// Where the files go: a directory made beside OUT, renamed to OUT at the end, and the truth
// file, inside it when FILE names a file in OUT, else beside FILE under a name of its own.
struct Placement {
  fs::path out;           // where the directory goes: OUT, or what a link there points to
  fs::path building;      // the directory made beside it
  fs::path truth;         // the truth file as it is written; empty for none
  fs::path truth_final;   // where it goes, when that is outside the directory
  mode_t mode = 0;        // the directory's permissions once in place
};

// A hidden name beside `path` for mkdtemp or mkstemp to fill in: ".NAME.XXXXXX".
std::string TemporaryBeside(const fs::path& parent, const fs::path& path) {
  std::string name = ".";
  name += path.filename().string();
  name += ".XXXXXX";
  return (parent / name).string();
}

std::string SystemError(const fs::path& path, int error) {
  return std::string(kProgram) + ": " + path.string() + ": " + std::strerror(error);
}

// A temporary beside the output made by `make` (mkdtemp, mkstemp), which fills in its XXXXXX:
// named to the interruptions, if any, as it is made. Empty, errno set, where it could not be.
std::string MadeBeside(Interruptions::Building* building, const fs::path& parent,
                       const fs::path& path, const std::function<bool(char*)>& make) {
  const auto made = [&]() -> std::string {
    std::string name = TemporaryBeside(parent, path);
    return make(name.data()) ? name : std::string();
  };
  return building != nullptr ? building->Make(made) : made();
}

// Makes the directory and the truth file's temporary; the message of a failure otherwise.
std::string Place(const CommandOptions& options, bool exists, Placement& placement,
                  Interruptions::Building* building) {
  // "sim/" is the directory "sim": its name is what goes beside it.
  fs::path given(options.out_dir);
  if (!given.has_filename() && given.has_relative_path()) given = given.parent_path();
  std::error_code error;
  placement.out = exists ? fs::canonical(given, error) : given;
  if (error) return SystemError(given, error.value());
  const mode_t mask = umask(0);
  umask(mask);
  struct stat status {};
  placement.mode = exists && stat(placement.out.c_str(), &status) == 0 ? status.st_mode & 07777
                                                                         : 0777 & ~mask;
  const fs::path parent = placement.out.has_parent_path() ? placement.out.parent_path() : ".";
  placement.building = MadeBeside(building, parent, placement.out,
                                  [](char* name) { return mkdtemp(name) != nullptr; });
  if (placement.building.empty()) return SystemError(placement.out, errno);

  if (options.truth.empty()) return {};
  const fs::path truth(options.truth);
  const fs::path truth_parent = truth.has_parent_path() ? truth.parent_path() : ".";
  if (fs::weakly_canonical(truth_parent, error) == fs::weakly_canonical(placement.out, error) &&
      !error) {
    if (OwnNames().contains(truth.filename().string())) {
      return std::string(kProgram) + ": " + truth.string() +
             ": simulate writes a file of that name itself";
    }
    placement.truth = placement.building / truth.filename();
    return {};
  }
  placement.truth = MadeBeside(building, truth_parent, truth, [](char* name) {
    const int fd = mkstemp(name);
    if (fd >= 0) close(fd);
    return fd >= 0;
  });
  if (placement.truth.empty()) return SystemError(truth, errno);
  placement.truth_final = truth;
  return {};
}

// Takes back what a failed run wrote.
void RemoveWritten(const Placement& placement) {
  std::error_code ignored;
  if (!placement.building.empty()) fs::remove_all(placement.building, ignored);
  if (!placement.truth_final.empty()) fs::remove(placement.truth, ignored);
}

struct Written {
  long dogs = 0;
  CourseSet courses;
};

// card.csv, results.csv and the truth file of the races; false (said on `err`) when a file
// could not be written.
bool WriteRaces(const CommandOptions& options, const Placement& placement, Written& written,
                std::ostream& err) {
  std::ofstream card(placement.building / kCardName, std::ios::binary);
  std::ofstream results(placement.building / kResultsName, std::ios::binary);
  std::ofstream truth;
  if (!placement.truth.empty()) truth.open(placement.truth, std::ios::binary);
  card << CardHeader();
  results << ResultsHeader();
  if (truth.is_open()) truth << TruthHeader();
  SimulationOptions simulation{options.races, options.seed,
                               {options.public_noise, options.public_kind == "efficient",
                                options.longshot_bias},
                               truth.is_open()};
  ProgressBar bar(err, "Simulating", options.progress);
  std::uint64_t done = 0;
  const auto good = [&] { return card && results && (!truth.is_open() || truth); };
  RunSimulation(simulation, cards::CardReading::CardThreads(), [&](SimulatedBatch& batch) {
    card << batch.card;
    results << batch.results;
    if (truth.is_open()) truth << batch.truth;
    written.dogs += batch.dogs;
    written.courses.Add(batch.courses);
    done += batch.races;
    bar.Update(done, options.races);
    return good();
  });
  bar.Finish();
  card.close();
  results.close();
  if (truth.is_open()) truth.close();
  const fs::path failed = !card            ? placement.building / kCardName
                          : !results       ? placement.building / kResultsName
                          : !good()        ? placement.truth
                                           : fs::path();
  if (!failed.empty()) {
    err << kProgram << ": " << failed.string() << ": cannot be written\n";
    return false;
  }
  return true;
}

// Moves the directory and then the truth file into place; where the truth file cannot follow,
// the directory goes back, so that a failure leaves nothing at OUT.
std::string Finish(const Placement& placement) {
  if (chmod(placement.building.c_str(), placement.mode) != 0) {
    return SystemError(placement.building, errno);
  }
  if (rename(placement.building.c_str(), placement.out.c_str()) != 0) {
    return SystemError(placement.out, errno);
  }
  if (!placement.truth_final.empty() &&
      rename(placement.truth.c_str(), placement.truth_final.c_str()) != 0) {
    const int error = errno;
    rename(placement.out.c_str(), placement.building.c_str());
    return SystemError(placement.truth_final, error);
  }
  return {};
}

}  // namespace

int RunSimulate(const CommandOptions& options, files::FileSystem& file_system,
                const CommandStreams& streams) {
  const fs::path out(options.out_dir);
  std::error_code error;
  const fs::file_status status = fs::status(out, error);
  if (const std::string_view refusal = RefusalOf(out, status); !refusal.empty()) {
    streams.err << kProgram << ": " << options.out_dir << refusal << "; nothing was written\n";
    return 1;
  }
  // A signal takes back what is not yet in place.
  std::optional<Interruptions::Building> interrupted;
  if (options.interruptions != nullptr) interrupted.emplace(*options.interruptions);
  Interruptions::Building* const building = interrupted ? &*interrupted : nullptr;
  Placement placement;
  if (const std::string failure = Place(options, fs::exists(status), placement, building);
      !failure.empty()) {
    RemoveWritten(placement);
    streams.err << failure << '\n';
    return 1;
  }
  Written written;
  try {
    if (!data_layout::LayOutDataDirectory(placement.building.string(), false, "handicapper") ||
        !WriteRaces(options, placement, written, streams.err)) {
      RemoveWritten(placement);
      return 1;
    }
    WriteTrackRecords(file_system, placement.building.string(), written.courses);
  } catch (const files::RuntimeError& failure) {
    streams.err << RuntimeErrorLine(failure, options.out_dir) << '\n';
    RemoveWritten(placement);
    return 1;
  } catch (...) {
    RemoveWritten(placement);
    throw;
  }
  std::string failure;
  const auto put_in_place = [&] {
    failure = Finish(placement);
    return failure.empty();
  };
  if (!(building != nullptr ? building->PutInPlace(put_in_place) : put_in_place())) {
    streams.err << failure << '\n';
    RemoveWritten(placement);
    return 1;
  }
  std::set<std::size_t> tracks;
  for (const Course& course : written.courses.Courses()) tracks.insert(course.track);
  streams.out << "Simulated " << options.races << (options.races == 1 ? " race" : " races")
              << " of " << written.dogs << " dogs at " << tracks.size() << " tracks (seed "
              << options.seed << "): " << (out / kCardName).string() << ", "
              << (out / kResultsName).string() << " and the data files beside them";
  if (!options.truth.empty()) streams.out << "; the true chances in " << options.truth;
  streams.out << '\n';
  return 0;
}

}  // namespace commands
