// The card commands over simulate's card of 100,000 races (about 758,000 dogs, each under a name
// of its own, 4.4 past-performance rows a dog), against floors measured in the same run, on
// every core the bench may use and then on two (cores 0 and 1, as `taskset -c 0,1` gives):
//   predict-vs-parse  `handicapper predict` of the card / the parse: reading the card and
//                     splitting every field, on as many threads as the program reads with
//   import-vs-floor   `handicapper import` of the card into an empty database / the parse plus
//                     the write: its final DOGINFO.DAT and DOGINDEX.DAT written into emptied
//                     files, one write and one fsync each (and the directory's)
// each the median of five runs' ratios, the runs taken in turns (parse, predict, write,
// import). The programs run as child processes, so the largest memory each held is known:
// predict's and import's at 100,000 races and at 300,000 (the card three times over, its races
// and dogs renamed), and how much more the larger card took.
// Then, on every core: import-vs-sqlite (SQLite, its durable defaults, inserting or replacing
// the same dogs' records in one transaction) into the empty database, and import-vs-floor and
// import-vs-sqlite into a database of 1,000,000 dogs that knows one in five of the card's dogs.
// Prints "ratio <name> <where> <value>" and "peak <command> <races> <MB>" lines.
// --predict-only: predict against the parse alone; --no-big: without the 1,000,000-dog rows;
// --phases: import's own parts timed apart from reading the card, for each database;
// --before PROGRAM: another build of handicapper (an earlier version) run in the same rounds
// beside this one, its ratios and peaks printed with "before" after the line's name;
// --simulated CARD: the bench's cards made from that card (one an earlier simulate wrote, which
// an earlier build can read) in place of the one simulate writes here.
#include <sched.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "card_floors.h"
#include "cards/card_reader.h"
#include "command_runs.h"
#include "commands/commands.h"
#include "commands/simulate_command.h"
#include "dogdb/batch_save.h"
#include "dogdb/dog_database.h"
#include "base/cp437.h"
#include "race/dog_entry_image.h"
#include "race/race.h"
#include "simulated_cards.h"

using namespace dogdb;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using bench::Check;

constexpr int kRaces = 100'000;
constexpr int kLargeCopies = 3;
constexpr int kRuns = 5;
constexpr int kPairedRuns = 9;
constexpr std::int64_t kBigDatabase = 1'000'000;
// One card dog in this many is already in the big database.
constexpr std::size_t kKnownEvery = 5;

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

double Megabytes(std::size_t bytes) { return static_cast<double>(bytes) / 1e6; }

struct Paths {
  fs::path root, data, floor, keep, logs;
  std::string program = HANDICAPPER_PATH;
  std::string before;  // an earlier build, run beside it; empty: none
};

bench::CommandRun Predict(const Paths& paths, const fs::path& card, bool before = false) {
  return bench::RunCommand({before ? paths.before : paths.program, "predict", card.string(),
                            "--dir", paths.data.string()},
                           (paths.logs / "predict.log").string());
}

bench::CommandRun Import(const Paths& paths, const fs::path& card, bool before = false) {
  return bench::RunCommand({before ? paths.before : paths.program, "import", card.string(),
                            "--dir", paths.data.string()},
                           (paths.logs / "import.log").string());
}

void EmptyDatabase(const Paths& paths) {
  bench::WriteFile(paths.data / "DOGINFO.DAT", "", false);
  bench::WriteFile(paths.data / "DOGINDEX.DAT", "", false);
  ::sync();
}

std::vector<std::pair<std::string, std::string>> FinalFiles(const Paths& paths) {
  return {{"DOGINFO.DAT", bench::ReadFile(paths.data / "DOGINFO.DAT")},
          {"DOGINDEX.DAT", bench::ReadFile(paths.data / "DOGINDEX.DAT")}};
}

// The processors the bench may run on, and the first two of them.
cpu_set_t Cores() {
  cpu_set_t cores;
  CPU_ZERO(&cores);
  Check(sched_getaffinity(0, sizeof cores, &cores) == 0, "asking the processors");
  return cores;
}

cpu_set_t FirstTwo(const cpu_set_t& cores) {
  cpu_set_t two;
  CPU_ZERO(&two);
  for (int cpu = 0; cpu < CPU_SETSIZE && CPU_COUNT(&two) < 2; ++cpu) {
    if (CPU_ISSET(cpu, &cores)) CPU_SET(cpu, &two);
  }
  return two;
}

struct Peaks {
  std::size_t predict = 0;
  std::size_t import = 0;
};

// The ratios on the processors `cores`, and the median peaks of the runs.
Peaks CoreRows(const Paths& paths, const bench::BenchCard& card, const cpu_set_t& cores,
               const std::string& where, bool predict_only) {
  Check(sched_setaffinity(0, sizeof cores, &cores) == 0, "keeping to the processors");
  const unsigned threads = cards::CardReading::CardThreads();
  std::vector<double> parse, predict, write, import, predict_ratio, import_ratio;
  std::vector<double> predict_peak, import_peak;
  // The earlier build's, where there is one.
  std::vector<double> predict_before, import_before, predict_ratio_before, import_ratio_before;
  std::vector<double> predict_peak_before, import_peak_before;
  const bool before = !paths.before.empty();
  std::vector<std::pair<std::string, std::string>> final_files;
  if (!predict_only) {
    EmptyDatabase(paths);
    Import(paths, card.path);
    final_files = FinalFiles(paths);
  }
  for (int run = 0; run < kRuns; ++run) {
    ::sync();
    const bench::ParseFloor floor = bench::ParseCard(card.path, threads);
    Check(floor.records == card.rows + 1, "the parse's rows");
    parse.push_back(floor.seconds);
    const bench::CommandRun predicted = Predict(paths, card.path);
    predict.push_back(predicted.seconds);
    predict_peak.push_back(static_cast<double>(predicted.peak_bytes));
    predict_ratio.push_back(predicted.seconds / floor.seconds);
    if (before) {
      const bench::CommandRun earlier = Predict(paths, card.path, true);
      predict_before.push_back(earlier.seconds);
      predict_peak_before.push_back(static_cast<double>(earlier.peak_bytes));
      predict_ratio_before.push_back(earlier.seconds / floor.seconds);
    }
    if (predict_only) continue;
    write.push_back(bench::WriteFiles(paths.floor, final_files));
    EmptyDatabase(paths);
    const bench::CommandRun imported = Import(paths, card.path);
    import.push_back(imported.seconds);
    import_peak.push_back(static_cast<double>(imported.peak_bytes));
    import_ratio.push_back(imported.seconds / (floor.seconds + write.back()));
    std::printf("    run %d: parse %.3f s, predict %.3f s, write %.3f s, import %.3f s\n", run + 1,
                floor.seconds, predicted.seconds, write.back(), imported.seconds);
    if (before) {
      EmptyDatabase(paths);
      const bench::CommandRun earlier = Import(paths, card.path, true);
      Check(FinalFiles(paths) == final_files, "the earlier build's files");
      import_before.push_back(earlier.seconds);
      import_peak_before.push_back(static_cast<double>(earlier.peak_bytes));
      import_ratio_before.push_back(earlier.seconds / (floor.seconds + write.back()));
      std::printf("    run %d before: predict %.3f s, import %.3f s\n", run + 1,
                  predict_before.back(), earlier.seconds);
    }
  }
  std::printf("ratio predict-vs-parse %s %.2f\n", where.c_str(), Median(predict_ratio));
  if (!predict_only) {
    std::printf("ratio import-vs-floor %s %.2f\n", where.c_str(), Median(import_ratio));
  }
  std::printf("  %s (%u threads): parse %.3f s, predict %.3f s", where.c_str(), threads,
              Median(parse), Median(predict));
  if (!predict_only) {
    std::printf(", write %.3f s (%.0f MB), import %.3f s", Median(write),
                Megabytes(final_files[0].second.size() + final_files[1].second.size()),
                Median(import));
  }
  std::printf("\n");
  if (before) {
    std::printf("ratio predict-vs-parse %s before %.2f\n", where.c_str(),
                Median(predict_ratio_before));
    std::printf("peak predict %ld %s before %.0f MB\n", card.races, where.c_str(),
                Megabytes(static_cast<std::size_t>(Median(predict_peak_before))));
    if (!predict_only) {
      std::printf("ratio import-vs-floor %s before %.2f\n", where.c_str(),
                  Median(import_ratio_before));
      std::printf("peak import %ld %s before %.0f MB\n", card.races, where.c_str(),
                  Megabytes(static_cast<std::size_t>(Median(import_peak_before))));
    }
    std::printf("  %s before: predict %.3f s", where.c_str(), Median(predict_before));
    if (!predict_only) std::printf(", import %.3f s", Median(import_before));
    std::printf("\n");
  }
  std::fflush(stdout);
  return {static_cast<std::size_t>(Median(predict_peak)),
          predict_only ? 0 : static_cast<std::size_t>(Median(import_peak))};
}

// The peaks at 100,000 races and at three times that, and what the larger card added.
void PeakRows(const Paths& paths, const bench::BenchCard& card, const bench::BenchCard& large,
              const Peaks& at_card, bool predict_only) {
  const bench::CommandRun predicted = Predict(paths, large.path);
  std::printf("peak predict %ld %.0f MB\n", card.races, Megabytes(at_card.predict));
  std::printf("peak predict %ld %.0f MB\n", large.races, Megabytes(predicted.peak_bytes));
  std::printf(
      "growth predict %ld-%ld %+.0f %%\n", card.races, large.races,
      100.0 *
          (static_cast<double>(predicted.peak_bytes) / static_cast<double>(at_card.predict) - 1));
  if (!predict_only) {
    EmptyDatabase(paths);
    const bench::CommandRun imported = Import(paths, large.path);
    std::printf("peak import %ld %.0f MB\n", card.races, Megabytes(at_card.import));
    std::printf("peak import %ld %.0f MB\n", large.races, Megabytes(imported.peak_bytes));
    std::printf("growth import %ld-%ld %.0f bytes a new dog\n", card.races, large.races,
                (static_cast<double>(imported.peak_bytes) - static_cast<double>(at_card.import)) /
                    static_cast<double>(large.dogs - card.dogs));
  }
  std::fflush(stdout);
}

// The big database, laid out as a save keeps it: records in no name order, the index sorted;
// one in kKnownEvery of the card's dogs among them, the rest dogs of its own.
void BuildBigDatabase(const fs::path& dir, const std::vector<std::string>& card_names) {
  std::vector<std::pair<std::string, std::int32_t>> names;
  names.reserve(kBigDatabase);
  std::string info;
  info.reserve(static_cast<std::size_t>(kBigDatabase) * race::kDogEntryBytes);
  std::array<std::uint8_t, race::kDogEntryBytes> image;
  for (std::int64_t record = 0; record < kBigDatabase; ++record) {
    const std::size_t known = static_cast<std::size_t>(record) * kKnownEvery;
    race::DogEntry dog = race::BlankDogEntry();
    dog.Name = known < card_names.size()
                   ? card_names[known]
                   : "STORED DOG " + std::to_string(record * 7919 % kBigDatabase);
    dog.Starts = "20";
    dog.Post = "3";
    race::EncodeDogEntry(dog, image);
    info.append(image.begin(), image.end());
    names.emplace_back(dog.Name.str(), static_cast<std::int32_t>(record));
  }
  std::sort(names.begin(), names.end());
  std::string index;
  std::array<std::uint8_t, kDogIndexEntryBytes> entry;
  for (const auto& [name, record] : names) {
    EncodeDogIndexEntry(DogIndexEntry{name, record}, entry);
    index.append(entry.begin(), entry.end());
  }
  bench::WriteFile(dir / "DOGINFO.DAT", info, true);
  bench::WriteFile(dir / "DOGINDEX.DAT", index, true);
}

// The SQLite reference: `dogs(name TEXT PRIMARY KEY, record BLOB)`, the card's dogs inserted or
// replaced in one transaction with the records an import writes, in card order.
struct SqliteImport {
  fs::path path;
  std::vector<std::pair<std::string, std::string>> dogs;  // name, 565-byte record

  void Run() const {
    sqlite3* db = nullptr;
    Check(sqlite3_open(path.c_str(), &db) == SQLITE_OK, "sqlite open");
    Check(sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK, "sqlite begin");
    sqlite3_stmt* insert = nullptr;
    Check(sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO dogs(name, record) VALUES(?, ?)", -1,
                             &insert, nullptr) == SQLITE_OK,
          "sqlite prepare");
    for (const auto& [name, record] : dogs) {
      sqlite3_bind_text(insert, 1, name.data(), static_cast<int>(name.size()), SQLITE_STATIC);
      sqlite3_bind_blob(insert, 2, record.data(), static_cast<int>(record.size()), SQLITE_STATIC);
      Check(sqlite3_step(insert) == SQLITE_DONE, "sqlite insert");
      sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    Check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK, "sqlite commit");
    sqlite3_close(db);
  }
};

// The table, empty or holding the records of `info` (DOGINFO.DAT's bytes).
void MakeSqlite(const fs::path& path, const std::string& info) {
  fs::remove(path);
  sqlite3* db = nullptr;
  Check(sqlite3_open(path.c_str(), &db) == SQLITE_OK, "sqlite open");
  Check(sqlite3_exec(db, "CREATE TABLE dogs(name TEXT PRIMARY KEY, record BLOB NOT NULL)", nullptr,
                     nullptr, nullptr) == SQLITE_OK,
        "sqlite create");
  if (!info.empty()) {
    sqlite3_exec(db, "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; BEGIN", nullptr, nullptr,
                 nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO dogs(name, record) VALUES(?, ?)", -1, &insert, nullptr);
    for (std::size_t at = 0; at < info.size(); at += race::kDogEntryBytes) {
      const auto name_length = static_cast<std::size_t>(static_cast<unsigned char>(info[at]));
      sqlite3_bind_text(insert, 1, info.data() + at + 1, static_cast<int>(name_length),
                        SQLITE_STATIC);
      sqlite3_bind_blob(insert, 2, info.data() + at, race::kDogEntryBytes, SQLITE_STATIC);
      Check(sqlite3_step(insert) == SQLITE_DONE, "sqlite fill");
      sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  }
  sqlite3_close(db);
}

// The dogs of the card as import leaves their records, in card order.
std::vector<std::pair<std::string, std::string>> CardDogs(const fs::path& dir,
                                                          const std::vector<std::string>& names) {
  files::PosixFileSystem file_system;
  files::DataDirectory files(file_system, dir.string());
  std::vector<std::pair<std::string, std::string>> dogs;
  std::array<std::uint8_t, race::kDogEntryBytes> image;
  for (const std::string& name : names) {
    const std::optional<race::DogEntry> stored = LoadDog(files, name);
    Check(stored.has_value(), "the imported dog " + name);
    race::EncodeDogEntry(*stored, image);
    dogs.emplace_back(name, std::string(image.begin(), image.end()));
  }
  return dogs;
}

// The card's races as the reader hands them over, each race's dogs in slot order.
std::vector<std::vector<race::DogEntry>> CardRaces(const fs::path& card) {
  std::vector<std::vector<race::DogEntry>> races;
  cards::RefusalReport report(card.string());
  cards::ReadCard(card.string(), report, UnicodeToCp437, [&](const cards::CardRace& c) {
    races.emplace_back(&c.race.Dogs[1], &c.race.Dogs[1] + c.race.DogCount);
  });
  Check(report.empty(), "reading the card");
  return races;
}

// Import's own parts over races already in memory: opening the batch, Add of every race and
// Settle (the saves worked out), and Commit, medians of kRuns runs.
void ImportPhases(const std::vector<std::vector<race::DogEntry>>& races, const fs::path& dir,
                  const std::function<void()>& reset) {
  std::vector<double> open, add, commit;
  for (int run = 0; run < kRuns; ++run) {
    reset();
    ::sync();
    files::PosixFileSystem file_system;
    files::DataDirectory files(file_system, dir.string());
    const auto start = Clock::now();
    BatchSave batch(files);
    const auto opened = Clock::now();
    for (const std::vector<race::DogEntry>& race : races) batch.Add(race);
    batch.Settle();
    const auto added = Clock::now();
    batch.Commit();
    const auto done = Clock::now();
    open.push_back(std::chrono::duration<double>(opened - start).count());
    add.push_back(std::chrono::duration<double>(added - opened).count());
    commit.push_back(std::chrono::duration<double>(done - added).count());
  }
  std::printf("  import's parts: open %.3f s, add and settle %.3f s, commit %.3f s\n", Median(open),
              Median(add), Median(commit));
}

// Import against its floor and SQLite, into the empty database and into the big one.
void DatabaseRows(const Paths& paths, const bench::BenchCard& card,
                  const std::vector<std::string>& names, bool big, bool phases) {
  const std::vector<std::vector<race::DogEntry>> races =
      phases ? CardRaces(card.path) : std::vector<std::vector<race::DogEntry>>{};
  const std::vector<std::int64_t> databases =
      big ? std::vector<std::int64_t>{0, kBigDatabase} : std::vector<std::int64_t>{0};
  for (const std::int64_t stored : databases) {
    std::string kept_info, kept_index;
    if (stored == 0) {
      EmptyDatabase(paths);
    } else {
      BuildBigDatabase(paths.data, names);
      kept_info = bench::ReadFile(paths.data / "DOGINFO.DAT");
      kept_index = bench::ReadFile(paths.data / "DOGINDEX.DAT");
    }
    const auto reset = [&] {
      if (stored == 0) return EmptyDatabase(paths);
      fs::resize_file(paths.data / "DOGINFO.DAT", kept_info.size());
      bench::WriteFile(paths.data / "DOGINDEX.DAT", kept_index, false);
      ::sync();
    };
    // Import and its floor (the final files written) taken in turns, the ratio pair by pair.
    Import(paths, card.path);
    const std::vector<std::pair<std::string, std::string>> final_files = FinalFiles(paths);
    std::vector<double> import_runs, pair_ratios;
    for (int run = 0; run < (stored == 0 ? kRuns : kPairedRuns); ++run) {
      reset();
      import_runs.push_back(Import(paths, card.path).seconds);
      pair_ratios.push_back(import_runs.back() / bench::WriteFiles(paths.floor, final_files));
    }
    SqliteImport sqlite{paths.root / "dogs.sqlite", CardDogs(paths.data, names)};
    const fs::path kept_sqlite = paths.keep / "dogs.sqlite";
    MakeSqlite(kept_sqlite, kept_info);
    std::vector<double> sqlite_runs;
    for (int run = 0; run < 3; ++run) {
      fs::copy_file(kept_sqlite, sqlite.path, fs::copy_options::overwrite_existing);
      ::sync();
      const auto start = Clock::now();
      sqlite.Run();
      sqlite_runs.push_back(std::chrono::duration<double>(Clock::now() - start).count());
    }
    if (stored != 0) {
      std::printf("ratio import-vs-floor %lld %.2f\n", static_cast<long long>(stored),
                  Median(pair_ratios));
    }
    std::printf("ratio import-vs-sqlite %lld %.2f\n", static_cast<long long>(stored),
                Median(import_runs) / Median(sqlite_runs));
    std::printf("  into %lld dogs: import %.3f s, sqlite %.3f s\n", static_cast<long long>(stored),
                Median(import_runs), Median(sqlite_runs));
    if (phases) ImportPhases(races, paths.data, reset);
    std::fflush(stdout);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (const int measured = bench::MeasureCommand(argc, argv); measured >= 0) return measured;
  bool predict_only = false, big = true, phases = false;
  std::string before;
  std::optional<fs::path> given_card;
  for (int i = 1; i < argc; ++i) {
    const std::string flag = argv[i];
    if (flag == "--predict-only") {
      predict_only = true;
    } else if (flag == "--no-big") {
      big = false;
    } else if (flag == "--phases") {
      phases = true;
    } else if (flag == "--before" && i + 1 < argc) {
      before = argv[++i];
    } else if (flag == "--simulated" && i + 1 < argc) {
      given_card = argv[++i];
    } else {
      std::fprintf(stderr,
                   "usage: cards_bench [--predict-only] [--no-big] [--phases] [--before PROGRAM]\n"
                   "                   [--simulated CARD]\n");
      return 2;
    }
  }
  Paths paths;
  paths.before = before;
  paths.root = fs::temp_directory_path() / ("cards-bench-" + std::to_string(::getpid()));
  paths.data = paths.root / "data";
  paths.floor = paths.root / "floor";
  paths.keep = paths.root / "keep";
  paths.logs = paths.root / "logs";
  for (const fs::path& dir : {paths.floor, paths.keep, paths.logs}) fs::create_directories(dir);

  // simulate's data directory (its track records, an empty database) and card, then the
  // bench's cards made from it.
  commands::CommandOptions simulate;
  simulate.races = kRaces;
  simulate.out_dir = paths.data.string();
  files::PosixFileSystem file_system;
  std::ostringstream said, errors;
  Check(commands::RunSimulate(simulate, file_system, {said, errors}) == 0,
        "simulate: " + errors.str());
  const fs::path simulated = paths.data / "card.csv";
  if (given_card) fs::copy_file(*given_card, simulated, fs::copy_options::overwrite_existing);
  std::vector<std::string> names;
  const bench::BenchCard card =
      bench::WriteBenchCard(simulated, paths.root / "card.csv", 1, &names);
  const bench::BenchCard large =
      bench::WriteBenchCard(simulated, paths.root / "large.csv", kLargeCopies);
  fs::remove(simulated);
  fs::remove(paths.data / "results.csv");
  for (const bench::BenchCard& each : {card, large}) {
    std::printf("card: %ld races, %ld dogs, %ld rows, %.1f MB\n", each.races, each.dogs, each.rows,
                Megabytes(each.bytes));
  }
  std::fflush(stdout);

  const cpu_set_t all = Cores();
  const Peaks peaks = CoreRows(paths, card, all, "all-cores", predict_only);
  CoreRows(paths, card, FirstTwo(all), "two-cores", predict_only);
  Check(sched_setaffinity(0, sizeof all, &all) == 0, "taking every processor back");
  PeakRows(paths, card, large, peaks, predict_only);
  fs::remove(large.path);
  if (!predict_only) DatabaseRows(paths, card, names, big, phases);
  fs::remove_all(paths.root);
  return 0;
}
