// The card commands over a card of 100,000 races (700,000 dogs, one past-performance line
// each), in a temporary directory, each figure the ratio of medians of three runs, but for
// import-vs-floor, the median of nine paired runs' ratios:
//   import-vs-floor   import into a database / writing its final DOGINFO.DAT and DOGINDEX.DAT
//                     into emptied files, one write and one fsync each (and the directory's)
//   import-vs-sqlite  import / SQLite inserting or replacing the same dogs' records in one
//                     transaction, its durable defaults
//   predict-vs-parse  predict of the card / reading and parsing the same card file
// Import runs into an empty database and into one of 1,000,000 dogs, which knows one in five of
// the card's names. Prints "ratio <name> <dogs in the database> <value>". --predict-only
// measures predict against the parse alone; --import runs the import rows only; --phases adds,
// for each database, import's own parts timed apart from reading the card. CARDS_BENCH_RUNS set
// in the environment prints every paired run.
#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "cards/card_reader.h"
#include "commands/commands.h"
#include "cards/csv_reader.h"
#include "dogdb/batch_save.h"
#include "dogdb/dog_database.h"
#include "platform/cp437.h"
#include "race/dog_entry_image.h"
#include "race/race.h"

using namespace dogdb;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kRaces = 100'000;
constexpr int kDogsPerRace = 7;
constexpr std::int64_t kBigDatabase = 1'000'000;
constexpr int kRuns = 3;
constexpr int kPairedRuns = 9;
// One card dog in this many is already in the big database.
constexpr int kKnownEvery = 5;

void Check(bool ok, const std::string& what) {
  if (ok) return;
  std::fprintf(stderr, "cards_bench: %s failed\n", what.c_str());
  std::exit(1);
}

std::string CardName(std::int64_t dog) { return "CARD DOG " + std::to_string(dog); }
std::string StoredName(std::int64_t dog) { return "STORED DOG " + std::to_string(dog); }

// The card dog's name: every fifth one a dog of the big database.
std::string NameOfCardDog(std::int64_t dog) {
  return dog % kKnownEvery == 0 ? StoredName(dog / kKnownEvery * 7 % kBigDatabase)
                                : CardName(dog);
}

std::string Card() {
  std::string card =
      "race,date,time_code,race_number,track_code,distance,track_record,grade,post,name,kennel,"
      "starts,wins,places,shows,sex,whelp,sire,dam,line,pp_race_date,pp_time_code,"
      "pp_track_code,pp_distance,pp_winner_time,pp_weight,pp_post_position,pp_off_call,"
      "pp_eighth_call,pp_eighth_lengths,pp_stretch_call,pp_stretch_lengths,pp_finish_position,"
      "pp_finish_lengths,pp_actual_time,pp_odds,pp_grade,pp_comment,pp_track_position\r\n";
  std::int64_t dog = 0;
  for (int race = 1; race <= kRaces; ++race) {
    std::string race_part = "R";
    race_part.append(std::to_string(race)).append(",12/22/26,E,");
    race_part.append(std::to_string(race % 15 + 1)).append(",SO,1650,29.85,AA,");
    for (int post = 1; post <= kDogsPerRace; ++post, ++dog) {
      card += race_part;
      card.append(std::to_string(post)).append(",").append(NameOfCardDog(dog));
      card += ",12,45,9,8,7,F,03/23,SIRE OF DOGS,DAM OF DOGS,1,12/01/26,E,SO,";
      card += std::to_string(1640 + post * 10);
      card += ",30.12,62.5,";
      card += std::to_string(post);
      card += ",3,2,1,2,1,";
      card += std::to_string(1 + (dog + race) % 8);
      card += ",01.5,30.";
      card += std::to_string(10 + dog % 90);
      card += ",04.20,AA,";
      card += dog % 10 == 0 ? "\"LED, FADED\"" : "GAMELY";
      card += ",I\r\n";
    }
  }
  return card;
}

std::string Bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFile(const fs::path& path, const std::string& bytes, bool flush) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  Check(fd >= 0, "open " + path.string());
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    Check(n > 0, "write " + path.string());
    done += static_cast<std::size_t>(n);
  }
  if (flush) Check(::fsync(fd) == 0, "fsync " + path.string());
  Check(::close(fd) == 0, "close " + path.string());
}

void SyncDirectory(const fs::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  Check(fd >= 0 && ::fsync(fd) == 0 && ::close(fd) == 0, "fsync " + path.string());
}

void SyncAll() { ::sync(); }

double Median(std::vector<double> seconds) {
  std::sort(seconds.begin(), seconds.end());
  return seconds[seconds.size() / 2];
}

// Runs `prepare` untimed, then `work` timed, `runs` times; the median seconds.
double Measure(const std::function<void()>& prepare, const std::function<void()>& work,
               int runs = kRuns) {
  std::vector<double> seconds;
  for (int run = 0; run < runs; ++run) {
    prepare();
    SyncAll();
    const auto start = Clock::now();
    work();
    seconds.push_back(std::chrono::duration<double>(Clock::now() - start).count());
  }
  return Median(seconds);
}

commands::CommandOptions Options(const fs::path& card, const fs::path& dir) {
  commands::CommandOptions options;
  options.card = card.string();
  options.dir = dir.string();
  options.cp437_of = platform::UnicodeToCp437;
  options.unicode_of = platform::Cp437ToUnicode;
  return options;
}

int RunCommand(decltype(&commands::RunImport) command, const commands::CommandOptions& options,
               std::string* out = nullptr) {
  files::PosixFileSystem file_system;
  std::ostringstream text, err;
  const int status = command(options, file_system, {text, err});
  if (status != 0) std::fprintf(stderr, "%s", err.str().substr(0, 2000).c_str());
  if (out != nullptr) *out = text.str();
  return status;
}

// The big database, laid out as a save keeps it: records in no name order, the index sorted.
void BuildBigDatabase(const fs::path& dir) {
  std::vector<std::pair<std::string, std::int32_t>> names;
  names.reserve(kBigDatabase);
  std::string info;
  info.reserve(static_cast<std::size_t>(kBigDatabase) * kDogEntryBytes);
  std::array<std::uint8_t, kDogEntryBytes> image;
  for (std::int64_t record = 0; record < kBigDatabase; ++record) {
    DogEntry dog = BlankDogEntry();
    dog.Name = StoredName(record * 7919 % kBigDatabase);
    dog.Starts = "20";
    dog.Post = "3";
    EncodeDogEntry(dog, image);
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
  WriteFile(dir / "DOGINFO.DAT", info, true);
  WriteFile(dir / "DOGINDEX.DAT", index, true);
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
  Check(sqlite3_exec(db, "CREATE TABLE dogs(name TEXT PRIMARY KEY, record BLOB NOT NULL)",
                     nullptr, nullptr, nullptr) == SQLITE_OK,
        "sqlite create");
  if (!info.empty()) {
    sqlite3_exec(db, "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; BEGIN", nullptr, nullptr,
                 nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO dogs(name, record) VALUES(?, ?)", -1, &insert, nullptr);
    for (std::size_t at = 0; at < info.size(); at += kDogEntryBytes) {
      const auto name_length = static_cast<std::size_t>(static_cast<unsigned char>(info[at]));
      sqlite3_bind_text(insert, 1, info.data() + at + 1, static_cast<int>(name_length),
                        SQLITE_STATIC);
      sqlite3_bind_blob(insert, 2, info.data() + at, kDogEntryBytes, SQLITE_STATIC);
      Check(sqlite3_step(insert) == SQLITE_DONE, "sqlite fill");
      sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  }
  sqlite3_close(db);
}

// The dogs of the card as import leaves their records, in card order.
std::vector<std::pair<std::string, std::string>> CardDogs(const fs::path& dir) {
  files::PosixFileSystem file_system;
  files::DataDirectory files(file_system, dir.string());
  std::vector<std::pair<std::string, std::string>> dogs;
  std::array<std::uint8_t, kDogEntryBytes> image;
  for (std::int64_t dog = 0; dog < std::int64_t{kRaces} * kDogsPerRace; ++dog) {
    const std::string name = NameOfCardDog(dog);
    const std::optional<DogEntry> stored = LoadDog(files, name);
    Check(stored.has_value(), "the imported dog " + name);
    EncodeDogEntry(*stored, image);
    dogs.emplace_back(name, std::string(image.begin(), image.end()));
  }
  return dogs;
}

// predict against the parse of the same file, taken in turns so that both see the machine
// alike (a core runs slower for a while after every core was busy).
void PredictRow(const commands::CommandOptions& options, const fs::path& card_path) {
  std::string printouts;
  long rows = 0;
  std::vector<double> predict_runs, parse_runs;
  for (int run = 0; run < kRuns; ++run) {
    parse_runs.push_back(Measure([] {}, [&] {
      rows = 0;
      const auto problem =
          cards::ReadCsvFile(card_path.string(), [&rows](const cards::CsvRecord&) {
            ++rows;
            return true;
          });
      Check(!problem, "parse");
    }, 1));
    predict_runs.push_back(Measure([] {}, [&] {
      Check(RunCommand(commands::RunPredict, options, &printouts) == 0, "predict");
    }, 1));
  }
  const double predict = Median(predict_runs);
  const double parse = Median(parse_runs);
  Check(rows == kRaces * kDogsPerRace + 1, "the card's rows");
  std::printf("printouts %.1f MB\n", static_cast<double>(printouts.size()) / 1e6);
  std::printf("ratio predict-vs-parse %d %.2f\n", kRaces, predict / parse);
  const auto [predict_low, predict_high] =
      std::minmax_element(predict_runs.begin(), predict_runs.end());
  const auto [parse_low, parse_high] = std::minmax_element(parse_runs.begin(), parse_runs.end());
  std::printf("  predict %.3f s (%.3f to %.3f), parse %.3f s (%.3f to %.3f)\n", predict,
              *predict_low, *predict_high, parse, *parse_low, *parse_high);
  std::fflush(stdout);
}

// The card's races as the reader hands them over, each race's dogs in slot order.
std::vector<std::vector<DogEntry>> CardRaces(const fs::path& card) {
  std::vector<std::vector<DogEntry>> races;
  cards::RefusalReport report(card.string());
  cards::ReadCard(card.string(), report, platform::UnicodeToCp437, [&](const cards::CardRace& c) {
    races.emplace_back(&c.race.Dogs[1], &c.race.Dogs[1] + c.race.DogCount);
  });
  Check(report.empty(), "reading the card");
  return races;
}

// Import's own parts over races already in memory: opening the batch, Add of every race and
// Settle (the saves worked out), and Commit, medians of kRuns runs.
void ImportPhases(const std::vector<std::vector<DogEntry>>& races, const fs::path& dir,
                  const std::function<void()>& reset) {
  std::vector<double> open, add, commit;
  for (int run = 0; run < kRuns; ++run) {
    reset();
    SyncAll();
    files::PosixFileSystem file_system;
    files::DataDirectory files(file_system, dir.string());
    const auto start = Clock::now();
    BatchSave batch(files);
    const auto opened = Clock::now();
    for (const std::vector<DogEntry>& race : races) batch.Add(race);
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

}  // namespace

int main(int argc, char** argv) {
  bool import_only = false, phases = false, predict_only = false;
  for (int i = 1; i < argc; ++i) {
    const std::string flag = argv[i];
    if (flag == "--predict-only") {
      predict_only = true;
    } else if (flag == "--import") {
      import_only = true;
    } else if (flag == "--phases") {
      phases = true;
    } else {
      std::fprintf(stderr, "usage: cards_bench [--predict-only | --import] [--phases]\n");
      return 2;
    }
  }
  const fs::path root =
      fs::temp_directory_path() / ("cards-bench-" + std::to_string(::getpid()));
  const fs::path data = root / "data", floor = root / "floor", keep = root / "keep";
  for (const fs::path& dir : {data, floor, keep}) fs::create_directories(dir);
  const fs::path card_path = root / "card.csv";
  WriteFile(card_path, Card(), true);
  // TKREC.DAT with SO (track 47) holding 1650 feet in 29.85.
  std::string tkrec(64 * 78, '\0');
  tkrec[46 * 78] = 12;
  tkrec.replace(46 * 78 + 1, 12, "1650   29.85");
  WriteFile(data / "TKREC.DAT", tkrec, true);
  const commands::CommandOptions options = Options(card_path, data);

  std::printf("card: %d races, %d dogs, %.1f MB\n", kRaces, kRaces * kDogsPerRace,
              static_cast<double>(fs::file_size(card_path)) / 1e6);
  if (!import_only) PredictRow(options, card_path);
  if (predict_only) {
    fs::remove_all(root);
    return 0;
  }

  const auto empty_database = [&] {
    WriteFile(data / "DOGINFO.DAT", "", false);
    WriteFile(data / "DOGINDEX.DAT", "", false);
  };
  const std::vector<std::vector<DogEntry>> races =
      phases ? CardRaces(card_path) : std::vector<std::vector<DogEntry>>{};
  if (phases) {
    const double reading = Measure([] {}, [&] {
      cards::RefusalReport report(card_path.string());
      cards::ReadCard(card_path.string(), report, platform::UnicodeToCp437,
                      [](const cards::CardRace&) {});
    });
    std::printf("  reading the card alone, as import reads it: %.3f s\n", reading);
  }

  for (const std::int64_t stored : {std::int64_t{0}, kBigDatabase}) {
    std::string kept_info, kept_index;
    if (stored == 0) {
      empty_database();
    } else {
      BuildBigDatabase(data);
      kept_info = Bytes(data / "DOGINFO.DAT");
      kept_index = Bytes(data / "DOGINDEX.DAT");
    }
    const auto reset = [&] {
      if (stored == 0) {
        empty_database();
      } else {
        fs::resize_file(data / "DOGINFO.DAT", kept_info.size());
        WriteFile(data / "DOGINDEX.DAT", kept_index, false);
      }
    };
    // Import and its floor taken in turns, the ratio pair by pair, so that a drift of the
    // machine's speed (the disk's above all) moves both alike. The floor writes the final files
    // as import left them into emptied files, once each.
    Check(RunCommand(commands::RunImport, options) == 0, "import");
    const std::string final_info = Bytes(data / "DOGINFO.DAT");
    const std::string final_index = Bytes(data / "DOGINDEX.DAT");
    std::vector<double> import_runs, floor_runs, pair_ratios;
    for (int run = 0; run < kPairedRuns; ++run) {
      import_runs.push_back(
          Measure(reset, [&] { Check(RunCommand(commands::RunImport, options) == 0, "import"); }, 1));
      floor_runs.push_back(Measure(
          [&] {
            WriteFile(floor / "DOGINFO.DAT", "", false);
            WriteFile(floor / "DOGINDEX.DAT", "", false);
          },
          [&] {
            WriteFile(floor / "DOGINFO.DAT", final_info, true);
            WriteFile(floor / "DOGINDEX.DAT", final_index, true);
            SyncDirectory(floor);
          },
          1));
      pair_ratios.push_back(import_runs.back() / floor_runs.back());
      if (std::getenv("CARDS_BENCH_RUNS")) {
        std::printf("    import %.3f s, floor %.3f s\n", import_runs.back(), floor_runs.back());
      }
    }
    const double import = Median(import_runs);
    const double floor_seconds = Median(floor_runs);

    SqliteImport sqlite{root / "dogs.sqlite", CardDogs(data)};
    const fs::path kept_sqlite = keep / "dogs.sqlite";
    MakeSqlite(kept_sqlite, kept_info);
    const double sqlite_seconds = Measure(
        [&] { fs::copy_file(kept_sqlite, sqlite.path, fs::copy_options::overwrite_existing); },
        [&] { sqlite.Run(); });
    std::printf("ratio import-vs-floor %lld %.2f\n", static_cast<long long>(stored),
                Median(pair_ratios));
    std::printf("ratio import-vs-sqlite %lld %.2f\n", static_cast<long long>(stored),
                import / sqlite_seconds);
    std::printf("  into %lld dogs: import %.3f s, floor %.3f s (%.0f MB), sqlite %.3f s\n",
                static_cast<long long>(stored), import, floor_seconds,
                static_cast<double>(final_info.size() + final_index.size()) / 1e6,
                sqlite_seconds);
    if (phases) ImportPhases(races, data, reset);
    std::fflush(stdout);
  }
  fs::remove_all(root);
  return 0;
}
