// The dog database at 10,000, 100,000 and 1,000,000 dogs. Each figure is measured in the same
// run as its reference and printed as a ratio of medians, "ratio <name> <dogs> <value>":
//   load-vs-floor   LoadDogByName / the same system calls done by a bare loop
//   load-vs-sqlite  LoadDogByName / one SELECT on the name, database opened and closed per lookup
//   save-vs-floor   SaveRaceDogs of nine dogs / one durable copy of DOGINDEX.DAT
//   save-vs-sqlite  SaveRaceDogs / SQLite replacing the same nine records in one transaction
// The databases are built in a temporary directory ($TMPDIR) when first needed and removed at
// the end.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/statfs.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "dogdb/dog_database.h"
#include "entry/dog_screen.h"
#include "entry/race_in_memory.h"
#include "platform/console.h"
#include "platform/file_system.h"
#include "platform/headless_backend.h"
#include "platform/platform.h"
#include "race/dog_entry_image.h"
#include "screen/console_calls.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr std::int64_t kSizes[] = {10'000, 100'000, 1'000'000};
constexpr std::size_t kLookupNames = 512;
constexpr int kRepetitions = 5;
constexpr std::size_t kCopyBlock = 1 << 20;
// Records are scattered over DOGINFO.DAT: record r holds the dog of name r * kSpread mod N, as
// in a database filled over the years in no alphabetical order.
constexpr std::int64_t kSpread = 7919;

[[noreturn]] void Fail(const std::string& what) {
  std::perror(what.c_str());
  std::exit(1);
}

void Check(bool ok, const std::string& what) {
  if (!ok) Fail(what);
}

// Distinct names in ascending order of i: "DOG " and six letters.
std::string NameOf(std::int64_t i) {
  std::string name = "DOG AAAAAA";
  for (std::size_t at = name.size(); at > 4 && i > 0; --at, i /= 26) {
    name[at - 1] = static_cast<char>('A' + i % 26);
  }
  return name;
}

// A name not in the database, sorting right after NameOf(i).
std::string NewNameAfter(std::int64_t i) { return NameOf(i) + " II"; }

DogEntry MakeDog(const std::string& name, std::int64_t seed) {
  DogEntry dog = BlankDogEntry();
  dog.Name = name;
  dog.Kennel = std::to_string(10 + seed % 90);
  dog.Starts = std::to_string(10 + seed % 80);
  dog.Wins = std::to_string(seed % 10);
  dog.Places = std::to_string(seed % 9);
  dog.Shows = std::to_string(seed % 8);
  dog.Sex = seed % 2 ? "M" : "F";
  dog.Whelp = "03/22";
  dog.Sire = "SIRE " + std::to_string(seed % 1000);
  dog.Dam = "DAM " + std::to_string(seed % 997);
  dog.Post = "1";
  for (PPLine& line : dog.PP) {
    line.RaceDate = "12/15/26";
    line.TrackCode = "SO";
    line.Distance = "1650";
    line.WinnerTime = "30.30";
    line.ActualTime = "30.62";
    line.Grade = "A";
    line.Comment = "GOOD TRIP";
  }
  return dog;
}

class Writer {
 public:
  explicit Writer(const fs::path& path)
      : path_(path), fd_(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666)) {
    Check(fd_ >= 0, path_.string());
    buffer_.reserve(kCopyBlock);
  }
  void Put(const std::uint8_t* bytes, std::size_t size) {
    buffer_.insert(buffer_.end(), bytes, bytes + size);
    if (buffer_.size() >= kCopyBlock) Drain();
  }
  // Everything on disk, so that no write-back of the build runs while the saves are timed.
  void Finish() {
    Drain();
    Check(::fsync(fd_) == 0 && ::close(fd_) == 0, path_.string());
  }

 private:
  void Drain() {
    Check(::write(fd_, buffer_.data(), buffer_.size()) == static_cast<ssize_t>(buffer_.size()),
          path_.string());
    buffer_.clear();
  }
  fs::path path_;
  int fd_;
  std::vector<std::uint8_t> buffer_;
};

void Sql(sqlite3* db, const char* statement) {
  char* message = nullptr;
  if (sqlite3_exec(db, statement, nullptr, nullptr, &message) != SQLITE_OK) {
    std::fprintf(stderr, "sqlite: %s: %s\n", statement, message ? message : "");
    std::exit(1);
  }
}

struct Statement {
  Statement(sqlite3* db, const char* text) {
    if (sqlite3_prepare_v2(db, text, -1, &handle, nullptr) != SQLITE_OK) {
      std::fprintf(stderr, "sqlite: %s: %s\n", text, sqlite3_errmsg(db));
      std::exit(1);
    }
  }
  ~Statement() { sqlite3_finalize(handle); }
  sqlite3_stmt* handle = nullptr;
};

sqlite3* OpenSqlite(const fs::path& path, int flags) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path.c_str(), &db, flags, nullptr) != SQLITE_OK) {
    std::fprintf(stderr, "sqlite: cannot open %s\n", path.c_str());
    std::exit(1);
  }
  return db;
}

// One database of `dogs` dogs in three forms: the program's two files in data/ (under the
// capitalised names an installation has), a pristine hard link of the index in keep/ to put
// the index back after a save, and the same records in SQLite.
struct Database {
  std::int64_t dogs = 0;
  fs::path root, data, info, index, kept_index, copy, sqlite;
  std::vector<std::int32_t> record_of;  // by name number
  std::vector<std::int64_t> lookups;    // name numbers, in lookup order
  std::vector<std::vector<std::int64_t>> probes;  // index entries the search reads per lookup
  std::array<DogEntry, kDogSlots> race;
  std::vector<std::string> new_names;

  platform::PosixFileSystem file_system;
  std::unique_ptr<platform::DataDirectory> directory;
};

void BuildFiles(Database& db) {
  db.record_of.assign(static_cast<std::size_t>(db.dogs), 0);
  {
    Writer info(db.info);
    std::array<std::uint8_t, kDogEntryBytes> image;
    for (std::int64_t record = 0; record < db.dogs; ++record) {
      const std::int64_t name = record * kSpread % db.dogs;
      db.record_of[static_cast<std::size_t>(name)] = static_cast<std::int32_t>(record);
      EncodeDogEntry(MakeDog(NameOf(name), name), image);
      info.Put(image.data(), image.size());
    }
    info.Finish();
  }
  Writer index(db.index);
  std::array<std::uint8_t, kDogIndexEntryBytes> entry;
  for (std::int64_t name = 0; name < db.dogs; ++name) {
    EncodeDogIndexEntry({NameOf(name), db.record_of[static_cast<std::size_t>(name)]}, entry);
    index.Put(entry.data(), entry.size());
  }
  index.Finish();
  Check(::link(db.index.c_str(), db.kept_index.c_str()) == 0, db.kept_index.string());
}

void BuildSqlite(const Database& db) {
  sqlite3* sql = OpenSqlite(db.sqlite, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
  Sql(sql, "CREATE TABLE dogs(name TEXT PRIMARY KEY, record BLOB NOT NULL)");
  // The build only; every later connection has SQLite's durable defaults.
  Sql(sql, "PRAGMA journal_mode=OFF");
  Sql(sql, "PRAGMA synchronous=OFF");
  Sql(sql, "BEGIN");
  {
    Statement insert(sql, "INSERT INTO dogs(name, record) VALUES(?, ?)");
    std::array<std::uint8_t, kDogEntryBytes> image;
    for (std::int64_t name = 0; name < db.dogs; ++name) {
      const std::string text = NameOf(name);
      EncodeDogEntry(MakeDog(text, name), image);
      sqlite3_bind_text(insert.handle, 1, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
      sqlite3_bind_blob(insert.handle, 2, image.data(), image.size(), SQLITE_STATIC);
      Check(sqlite3_step(insert.handle) == SQLITE_DONE, "sqlite insert");
      sqlite3_reset(insert.handle);
    }
  }
  Sql(sql, "COMMIT");
  sqlite3_close(sql);
  const int fd = ::open(db.sqlite.c_str(), O_RDONLY | O_CLOEXEC);
  Check(fd >= 0 && ::fsync(fd) == 0 && ::close(fd) == 0, db.sqlite.string());
}

// The index entries the program's binary search reads for a name, from 0, found the same way.
std::vector<std::int64_t> ProbesFor(std::int64_t dogs, const std::string& name) {
  std::vector<std::int64_t> read;
  std::int64_t lo = 1, hi = dogs;
  int order;
  do {
    const std::int64_t mid = (lo + hi) / 2;
    read.push_back(mid - 1);
    order = name.compare(NameOf(mid - 1));
    if (order < 0) {
      hi = mid - 1;
    } else {
      lo = mid + 1;
    }
  } while (order != 0 && lo <= hi);
  return read;
}

std::unique_ptr<Database> Build(const fs::path& root, std::int64_t dogs) {
  auto db = std::make_unique<Database>();
  db->dogs = dogs;
  db->root = root / std::to_string(dogs);
  db->data = db->root / "data";
  for (const char* sub : {"data", "keep", "sqlite"}) fs::create_directories(db->root / sub);
  db->info = db->data / "DOGINFO.DAT";
  db->index = db->data / "DOGINDEX.DAT";
  db->copy = db->data / "copy.tmp";
  db->kept_index = db->root / "keep" / "DOGINDEX.DAT";
  db->sqlite = db->root / "sqlite" / "dogs.db";

  const auto start = Clock::now();
  BuildFiles(*db);
  BuildSqlite(*db);
  std::printf("built %lld dogs in %.1f s\n", static_cast<long long>(dogs),
              std::chrono::duration<double>(Clock::now() - start).count());

  std::uint64_t random = 88172645463325252ull;  // xorshift: the same names in every run
  for (std::size_t i = 0; i < kLookupNames; ++i) {
    random ^= random << 13;
    random ^= random >> 7;
    random ^= random << 17;
    const auto name = static_cast<std::int64_t>(random % static_cast<std::uint64_t>(dogs));
    db->lookups.push_back(name);
    db->probes.push_back(ProbesFor(dogs, NameOf(name)));
  }

  // Four known dogs and five new ones, in no order, spread over the index.
  for (int slot = 0; slot < kDogSlots; ++slot) {
    const std::int64_t at = dogs * (2 * slot + 1) / (2 * kDogSlots);
    if (slot % 2 == 1) {
      db->race[static_cast<std::size_t>(slot)] = MakeDog(NameOf(at), at);
    } else {
      db->new_names.push_back(NewNameAfter(at));
      db->race[static_cast<std::size_t>(slot)] = MakeDog(db->new_names.back(), at);
    }
  }
  std::swap(db->race[0], db->race[7]);
  std::swap(db->race[2], db->race[5]);

  db->directory = std::make_unique<platform::DataDirectory>(db->file_system, db->data.string());
  return db;
}

// A database built the first time a benchmark asks for it, so that a filter that leaves out
// every benchmark of a size also leaves out its building.
class Lazy {
 public:
  Lazy(fs::path root, std::int64_t dogs) : root_(std::move(root)), dogs_(dogs) {}
  Database& Get() {
    if (!built_) built_ = Build(root_, dogs_);
    return *built_;
  }
  std::int64_t dogs() const { return dogs_; }

 private:
  fs::path root_;
  std::int64_t dogs_;
  std::unique_ptr<Database> built_;
};

// ---- The platform the program runs on ---------------------------------------------------------

platform::HeadlessBackend backend;
platform::Console console{backend};

struct Installed {
  explicit Installed(Database& db) : machine{console, *db.directory}, scope(machine) {}
  platform::Platform machine;
  platform::PlatformScope scope;
};

// The state before a save, outside the timed region: DOGINFO.DAT cut back to its records (the
// known dogs were written with the bytes they had), the pristine index back in place, and the
// directory's changes on disk so that no save pays for the previous one.
void RestoreAfterSave(const Database& db) {
  Check(::truncate(db.info.c_str(), static_cast<off_t>(db.dogs) * kDogEntryBytes) == 0,
        db.info.string());
  Check(::unlink(db.index.c_str()) == 0 && ::link(db.kept_index.c_str(), db.index.c_str()) == 0,
        db.index.string());
  const int fd = ::open(db.data.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  Check(fd >= 0 && ::syncfs(fd) == 0 && ::close(fd) == 0, db.data.string());
}

// ---- Loads --------------------------------------------------------------------------------------

void LoadProject(benchmark::State& state, Lazy* lazy) {
  Database* db = &lazy->Get();
  Installed installed(*db);
  std::size_t next = 0;
  for (auto _ : state) {
    const std::string name = NameOf(db->lookups[next]);
    if (!LoadDogByName(name, 1)) {
      state.SkipWithError("a stored dog was not found");
      break;
    }
    next = (next + 1) % db->lookups.size();
  }
}

void LoadFloor(benchmark::State& state, Lazy* lazy) {
  Database* db = &lazy->Get();
  std::array<std::uint8_t, kDogIndexEntryBytes> entry;
  std::array<std::uint8_t, kDogEntryBytes> record;
  std::size_t next = 0;
  for (auto _ : state) {
    const int index = ::open(db->index.c_str(), O_RDONLY | O_CLOEXEC);
    for (const std::int64_t probe : db->probes[next]) {
      benchmark::DoNotOptimize(::pread(index, entry.data(), entry.size(),
                                       static_cast<off_t>(probe * kDogIndexEntryBytes)));
    }
    ::close(index);
    const int info = ::open(db->info.c_str(), O_RDONLY | O_CLOEXEC);
    const std::int64_t at = db->record_of[static_cast<std::size_t>(db->lookups[next])];
    benchmark::DoNotOptimize(
        ::pread(info, record.data(), record.size(), static_cast<off_t>(at * kDogEntryBytes)));
    ::close(info);
    benchmark::ClobberMemory();
    next = (next + 1) % db->lookups.size();
  }
}

void LoadSqlite(benchmark::State& state, Lazy* lazy) {
  Database* db = &lazy->Get();
  std::array<std::uint8_t, kDogEntryBytes> record;
  std::size_t next = 0;
  for (auto _ : state) {
    const std::string name = NameOf(db->lookups[next]);
    sqlite3* sql = OpenSqlite(db->sqlite, SQLITE_OPEN_READONLY);
    {
      Statement select(sql, "SELECT record FROM dogs WHERE name = ?");
      sqlite3_bind_text(select.handle, 1, name.data(), static_cast<int>(name.size()),
                        SQLITE_STATIC);
      if (sqlite3_step(select.handle) != SQLITE_ROW ||
          sqlite3_column_bytes(select.handle, 0) != static_cast<int>(record.size())) {
        state.SkipWithError("sqlite: a stored dog was not found");
      } else {
        std::memcpy(record.data(), sqlite3_column_blob(select.handle, 0), record.size());
      }
    }
    sqlite3_close(sql);
    benchmark::ClobberMemory();
    next = (next + 1) % db->lookups.size();
  }
}

// ---- Saves --------------------------------------------------------------------------------------

void SaveProject(benchmark::State& state, Lazy* lazy) {
  Database* db = &lazy->Get();
  Installed installed(*db);
  for (auto _ : state) {
    for (int slot = 1; slot <= kDogSlots; ++slot) {
      TheRace.Dogs[slot] = db->race[static_cast<std::size_t>(slot - 1)];
    }
    TheRace.DogCount = kDogSlots;
    const auto start = Clock::now();
    SaveRaceDogs();
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    RestoreAfterSave(*db);
  }
}

void SaveFloor(benchmark::State& state, Lazy* lazy) {
  Database* db = &lazy->Get();
  std::vector<std::uint8_t> block(kCopyBlock);
  for (auto _ : state) {
    const auto start = Clock::now();
    const int from = ::open(db->index.c_str(), O_RDONLY | O_CLOEXEC);
    const int to = ::open(db->copy.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    Check(from >= 0 && to >= 0, db->copy.string());
    for (;;) {
      const ssize_t n = ::read(from, block.data(), block.size());
      Check(n >= 0, db->index.string());
      if (n == 0) break;
      Check(::write(to, block.data(), static_cast<std::size_t>(n)) == n, db->copy.string());
    }
    // The same three flushes a save makes: the records, the new index, the directory.
    const int records = ::open(db->info.c_str(), O_RDONLY | O_CLOEXEC);
    Check(records >= 0 && ::fsync(records) == 0 && ::close(records) == 0, db->info.string());
    Check(::fsync(to) == 0, db->copy.string());
    ::close(from);
    ::close(to);
    const int directory = ::open(db->data.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    Check(directory >= 0 && ::fsync(directory) == 0 && ::close(directory) == 0, db->data.string());
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    Check(::unlink(db->copy.c_str()) == 0, db->copy.string());
    RestoreAfterSave(*db);
  }
}

void SaveSqlite(benchmark::State& state, Lazy* lazy) {
  Database* db = &lazy->Get();
  std::array<std::uint8_t, kDogEntryBytes> image;
  for (auto _ : state) {
    const auto start = Clock::now();
    sqlite3* sql = OpenSqlite(db->sqlite, SQLITE_OPEN_READWRITE);
    Sql(sql, "BEGIN");
    {
      Statement replace(sql, "INSERT OR REPLACE INTO dogs(name, record) VALUES(?, ?)");
      for (const DogEntry& dog : db->race) {
        EncodeDogEntry(dog, image);
        const std::string_view name = dog.Name.view();
        sqlite3_bind_text(replace.handle, 1, name.data(), static_cast<int>(name.size()),
                          SQLITE_STATIC);
        sqlite3_bind_blob(replace.handle, 2, image.data(), image.size(), SQLITE_STATIC);
        Check(sqlite3_step(replace.handle) == SQLITE_DONE, "sqlite replace");
        sqlite3_reset(replace.handle);
      }
    }
    Sql(sql, "COMMIT");
    sqlite3_close(sql);
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());

    sql = OpenSqlite(db->sqlite, SQLITE_OPEN_READWRITE);
    {
      Statement remove(sql, "DELETE FROM dogs WHERE name = ?");
      for (const std::string& name : db->new_names) {
        sqlite3_bind_text(remove.handle, 1, name.data(), static_cast<int>(name.size()),
                          SQLITE_STATIC);
        Check(sqlite3_step(remove.handle) == SQLITE_DONE, "sqlite delete");
        sqlite3_reset(remove.handle);
      }
    }
    sqlite3_close(sql);
    RestoreAfterSave(*db);
  }
}

// ---- Figures ------------------------------------------------------------------------------------

std::string Key(const std::string& what, std::int64_t dogs) {
  std::string key = what;
  key += '/';
  key += std::to_string(dogs);
  return key;
}

// Keeps the time per iteration of every benchmark beside the usual console table: the median
// of its repetitions when it is repeated.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  RatioReporter() : ConsoleReporter(OO_Tabular) {}
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.error_occurred || run.iterations == 0) continue;
      const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
      if (run.run_type == Run::RT_Aggregate && !median) continue;
      if (run.run_type == Run::RT_Iteration && medians_.contains(run.run_name.function_name)) {
        continue;
      }
      if (median) medians_.insert(run.run_name.function_name);
      seconds[run.run_name.function_name] =
          run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
    }
  }
  std::map<std::string, double> seconds;

 private:
  std::set<std::string> medians_;
};

std::string FirstLineWith(const char* file, const std::string& key) {
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) {
    if (line.rfind(key, 0) == 0) {
      const auto colon = line.find(':');
      return colon == std::string::npos ? line : line.substr(line.find_first_not_of(" \t", colon + 1));
    }
  }
  return "unknown";
}

std::string FileSystemType(const fs::path& path) {
  struct statfs info {};
  if (::statfs(path.c_str(), &info) != 0) return "unknown";
  switch (static_cast<unsigned long>(info.f_type)) {
    case 0xEF53: return "ext4";
    case 0x01021994: return "tmpfs";
    case 0x58465342: return "xfs";
    case 0x9123683E: return "btrfs";
    case 0x794C7630: return "overlayfs";
    case 0x2FC12FC1: return "zfs";
    default: {
      char hex[32];
      std::snprintf(hex, sizeof hex, "f_type 0x%lx", static_cast<unsigned long>(info.f_type));
      return hex;
    }
  }
}

void DescribeMachine(const fs::path& root) {
  utsname system{};
  ::uname(&system);
  std::printf("machine: %s, %ld cores, %s memory\n",
              FirstLineWith("/proc/cpuinfo", "model name").c_str(),
              ::sysconf(_SC_NPROCESSORS_ONLN), FirstLineWith("/proc/meminfo", "MemTotal").c_str());
  std::printf("kernel: %s %s; temporary directory on %s\n", system.sysname, system.release,
              FileSystemType(root).c_str());
}

}  // namespace

int main(int argc, char** argv) {
  // The repetitions of all benchmarks run in a shuffled order, so that a machine that slows
  // down for a while slows a benchmark and its references alike. A flag given says otherwise.
  std::vector<char*> arguments(argv, argv + argc);
  std::string interleave = "--benchmark_enable_random_interleaving=true";
  arguments.insert(arguments.begin() + 1, interleave.data());
  int count = static_cast<int>(arguments.size());
  benchmark::Initialize(&count, arguments.data());
  std::string pattern = fs::temp_directory_path() / "dogdb-bench-XXXXXX";
  Check(::mkdtemp(pattern.data()) != nullptr, "mkdtemp");
  const fs::path root = pattern;
  DescribeMachine(root);

  platform::PosixFileSystem unused_files;
  platform::DataDirectory nowhere(unused_files, root.string());
  platform::Platform start{console, nowhere};
  platform::PlatformScope scope(start);
  StartToolkit();
  BuildDogForm();  // a load shows the dog's identity in the boxes of its row

  std::vector<std::unique_ptr<Lazy>> databases;
  for (const std::int64_t dogs : kSizes) databases.push_back(std::make_unique<Lazy>(root, dogs));

  // Each benchmark is repeated, after a warm-up that brings its files into the caches again; a
  // figure is the ratio of the medians, so a moment of load on the machine moves it little.
  for (const auto& db : databases) {
    using Body = void (*)(benchmark::State&, Lazy*);
    const std::pair<const char*, Body> loads[] = {
        {"load/project", LoadProject}, {"load/floor", LoadFloor}, {"load/sqlite", LoadSqlite}};
    for (const auto& [name, function] : loads) {
      benchmark::RegisterBenchmark(Key(name, db->dogs()).c_str(), function, db.get())
          ->MinWarmUpTime(0.2)
          ->Repetitions(kRepetitions)
          ->ReportAggregatesOnly(true);
    }
  }
  for (const auto& db : databases) {
    using Body = void (*)(benchmark::State&, Lazy*);
    const std::pair<const char*, Body> saves[] = {
        {"save/project", SaveProject}, {"save/floor", SaveFloor}, {"save/sqlite", SaveSqlite}};
    for (const auto& [name, function] : saves) {
      benchmark::RegisterBenchmark(Key(name, db->dogs()).c_str(), function, db.get())
          ->UseManualTime()
          ->Unit(benchmark::kMillisecond)
          ->MinWarmUpTime(0.1)
          ->Repetitions(kRepetitions)
          ->ReportAggregatesOnly(true);
    }
  }

  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);

  // A figure is printed only when both of its runs were measured (a filter may leave one out).
  const auto figure = [&](const std::string& measured, std::int64_t dogs,
                          const std::string& reference, std::int64_t reference_dogs,
                          double& value) {
    const auto a = reporter.seconds.find(Key(measured, dogs));
    const auto b = reporter.seconds.find(Key(reference, reference_dogs));
    if (a == reporter.seconds.end() || b == reporter.seconds.end()) return false;
    value = a->second / b->second;
    return true;
  };
  const struct {
    const char* label;
    const char* measured;
    const char* reference;
  } ratios[] = {{"load-vs-floor", "load/project", "load/floor"},
                {"load-vs-sqlite", "load/project", "load/sqlite"},
                {"save-vs-floor", "save/project", "save/floor"},
                {"save-vs-sqlite", "save/project", "save/sqlite"}};
  for (const auto& r : ratios) {
    for (const std::int64_t dogs : kSizes) {
      double value;
      if (figure(r.measured, dogs, r.reference, dogs, value)) {
        std::printf("ratio %s %lld %.2f\n", r.label, static_cast<long long>(dogs), value);
      }
    }
  }
  for (const char* measured : {"load/project", "save/project"}) {
    double value;
    if (figure(measured, 1'000'000, measured, 100'000, value)) {
      std::printf("growth %s 100000-1000000 %.2f\n", measured, value);
    }
  }

  databases.clear();
  fs::remove_all(root);
  benchmark::Shutdown();
  return 0;
}
