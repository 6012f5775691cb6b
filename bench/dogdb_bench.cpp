// The dog database at 10,000, 100,000 and 1,000,000 dogs (10,000,000 with --ten-million, only
// 1,000,000 with --only-million),
// measured against the limits of what it does and against SQLite used as well as it can be.
// Each figure is a ratio of medians measured in the same run, "ratio <name> <dogs> <value>":
//   load-vs-mmap           LoadDogByName / the binary search in the index mapped into memory
//                          and the one 565-byte read of the record
//   load-vs-sqlite         LoadDogByName / one SELECT through a prepared statement of a
//                          connection kept open (the faster of the two journal modes)
//   save-known-vs-records  SaveRaceDogs of nine known dogs / writing their nine records and one
//                          fsync
//   save-new-vs-copy       SaveRaceDogs of four known and five new dogs / writing the nine
//                          records with their fsync, then copying the index with the fsyncs and
//                          the rename a replacement of the index needs
//   save-vs-sqlite         SaveRaceDogs of the new dogs / the same nine records inserted or
//                          replaced in one transaction (the faster of the two journal modes)
// At 1,000,000 dogs, with an archive of 100,000 races (RACES.CSV) beside the database:
//   save-with-archive      the save of the nine known dogs with their race kept in the archive
//                          (appended) / the same save without the archive
//   save-new-with-archive  the same for the save with new dogs
//   replace-vs-copy        the save of a race the archive holds already (the archive rewritten
//                          without its earlier rows) / a durable copy of the archive, renamed
//                          over it
// With the page cache dropped (where the machine allows it) the first load of a session is
// measured too: "ratio cold-load-vs-mmap" and "ratio cold-load-vs-sqlite".
// The databases are built in a temporary directory ($TMPDIR) when first needed and removed at
// the end.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "archive/archive_rows.h"
#include "archive/race_archive.h"
#include "dogdb/dog_database.h"
#include "entry/dog_screen.h"
#include "entry/race_in_memory.h"
#include "platform/console.h"
#include "files/file_system.h"
#include "platform/headless_backend.h"
#include "platform/platform.h"
#include "race/dog_entry_image.h"
#include "screen/console_calls.h"

using namespace dogdb;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using DogImage = std::array<std::uint8_t, race::kDogEntryBytes>;

constexpr std::int64_t kSizes[] = {10'000, 100'000, 1'000'000};
constexpr std::int64_t kTenMillion = 10'000'000;
constexpr std::int64_t kOneMillion = 1'000'000;
constexpr std::int64_t kColdSize = kOneMillion;
constexpr int kColdRepetitions = 7;
constexpr std::size_t kLookupNames = 512;
constexpr int kRepetitions = 9;
// A save's time is mostly its flushes, which move with whatever else the disk is doing: more
// repetitions, so that their median holds still.
constexpr int kSaveRepetitions = 15;
constexpr int kRewriteRepetitions = 5;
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

race::DogEntry MakeDog(const std::string& name, std::int64_t seed) {
  race::DogEntry dog = race::BlankDogEntry();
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
  for (race::PPLine& line : dog.PP) {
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

DogImage ImageOf(const race::DogEntry& dog) {
  DogImage image;
  race::EncodeDogEntry(dog, image);
  return image;
}

void SyncFile(const fs::path& path, int flags = O_RDONLY) {
  const int fd = ::open(path.c_str(), flags | O_CLOEXEC);
  Check(fd >= 0 && ::fsync(fd) == 0 && ::close(fd) == 0, path.string());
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

// ---- SQLite ---------------------------------------------------------------------------------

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
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  sqlite3_stmt* handle = nullptr;
};

void BindText(sqlite3_stmt* statement, int at, std::string_view text) {
  sqlite3_bind_text(statement, at, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
}

sqlite3* OpenSqlite(const fs::path& path, int flags) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path.c_str(), &db, flags, nullptr) != SQLITE_OK) {
    std::fprintf(stderr, "sqlite: cannot open %s\n", path.c_str());
    std::exit(1);
  }
  return db;
}

enum class Journal { kRollback, kWal };
constexpr Journal kJournals[] = {Journal::kRollback, Journal::kWal};
const char* JournalName(Journal journal) { return journal == Journal::kWal ? "wal" : "rollback"; }

// One connection for a whole benchmark, with its statements prepared once: the way an
// application that cares keeps SQLite. Rollback: the default journal; WAL with synchronous=FULL
// so that a commit is on disk when it returns, as a save of the program is.
class SqliteSession {
 public:
  SqliteSession(const fs::path& path, Journal journal)
      : connection_{OpenSqlite(path, SQLITE_OPEN_READWRITE)},
        select_(connection_.db, "SELECT record FROM dogs WHERE name = ?"),
        replace_(connection_.db, "INSERT OR REPLACE INTO dogs(name, record) VALUES(?, ?)"),
        remove_(connection_.db, "DELETE FROM dogs WHERE name = ?") {
    Sql(connection_.db,
        journal == Journal::kWal ? "PRAGMA journal_mode=WAL" : "PRAGMA journal_mode=DELETE");
    Sql(connection_.db, "PRAGMA synchronous=FULL");
  }

  bool Select(std::string_view name, DogImage& record) {
    BindText(select_.handle, 1, name);
    const bool found = sqlite3_step(select_.handle) == SQLITE_ROW &&
                       sqlite3_column_bytes(select_.handle, 0) == static_cast<int>(record.size());
    if (found) std::memcpy(record.data(), sqlite3_column_blob(select_.handle, 0), record.size());
    sqlite3_reset(select_.handle);
    return found;
  }
  void Save(const std::array<race::DogEntry, race::kDogSlots>& race) {
    Sql(connection_.db, "BEGIN");
    for (const race::DogEntry& dog : race) {
      const DogImage image = ImageOf(dog);
      BindText(replace_.handle, 1, dog.Name.view());
      sqlite3_bind_blob(replace_.handle, 2, image.data(), image.size(), SQLITE_TRANSIENT);
      Check(sqlite3_step(replace_.handle) == SQLITE_DONE, "sqlite replace");
      sqlite3_reset(replace_.handle);
    }
    Sql(connection_.db, "COMMIT");
  }
  void Remove(const std::vector<std::string>& names) {
    Sql(connection_.db, "BEGIN");
    for (const std::string& name : names) {
      BindText(remove_.handle, 1, name);
      Check(sqlite3_step(remove_.handle) == SQLITE_DONE, "sqlite delete");
      sqlite3_reset(remove_.handle);
    }
    Sql(connection_.db, "COMMIT");
  }

 private:
  // Closed after the statements are finalized.
  struct Connection {
    sqlite3* db;
    ~Connection() { sqlite3_close(db); }
  };
  Connection connection_;
  Statement select_, replace_, remove_;
};

// ---- The databases --------------------------------------------------------------------------

enum class RaceKind { kKnown, kNew };

// One database of `dogs` dogs in three forms: the program's two files in data/ (under the
// capitalised names an installation has), a pristine hard link of the index in keep/ to put
// the index back after a save, and the same records in SQLite, once per journal mode.
struct Database {
  std::int64_t dogs = 0;
  fs::path root, data, info, index, kept_index, copy;
  std::map<Journal, fs::path> sqlite;
  std::vector<std::int32_t> record_of;  // by name number
  std::vector<std::string> lookups;     // names of stored dogs, in lookup order
  // Nine known dogs; four known and five new ones. Both spread over the index in no order.
  std::map<RaceKind, std::array<race::DogEntry, race::kDogSlots>> races;
  std::vector<std::string> new_names;
  // Where each race's records go (new dogs at the end) and their bytes.
  std::map<RaceKind, std::vector<std::pair<std::int64_t, DogImage>>> record_writes;

  files::PosixFileSystem file_system;
  std::unique_ptr<files::DataDirectory> directory;

  // The archive beside the database, made when a benchmark first needs it, and what the saves
  // of the run know of it: read once, by the first save, as a session of the screens does.
  bool archive_made = false;
  archive::ArchiveNames archive_names;
  std::string first_race;    // the archive's first race, which the replacing save saves again
  long saves_appended = 0;   // each appended race is one more, of a name of its own
};

void BuildFiles(Database& db) {
  db.record_of.assign(static_cast<std::size_t>(db.dogs), 0);
  {
    Writer info(db.info);
    for (std::int64_t record = 0; record < db.dogs; ++record) {
      const std::int64_t name = record * kSpread % db.dogs;
      db.record_of[static_cast<std::size_t>(name)] = static_cast<std::int32_t>(record);
      const DogImage image = ImageOf(MakeDog(NameOf(name), name));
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

// The name as the key, its table stored in key order (WITHOUT ROWID), names compared byte by
// byte as the index compares them.
void BuildSqlite(const Database& db) {
  const fs::path& first = db.sqlite.at(Journal::kRollback);
  sqlite3* sql = OpenSqlite(first, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
  Sql(sql, "CREATE TABLE dogs(name TEXT PRIMARY KEY, record BLOB NOT NULL) WITHOUT ROWID");
  // The build only; the benchmarks' connections set their own journal and synchronous.
  Sql(sql, "PRAGMA journal_mode=OFF");
  Sql(sql, "PRAGMA synchronous=OFF");
  Sql(sql, "BEGIN");
  {
    Statement insert(sql, "INSERT INTO dogs(name, record) VALUES(?, ?)");
    for (std::int64_t name = 0; name < db.dogs; ++name) {
      const std::string text = NameOf(name);
      const DogImage image = ImageOf(MakeDog(text, name));
      BindText(insert.handle, 1, text);
      sqlite3_bind_blob(insert.handle, 2, image.data(), image.size(), SQLITE_TRANSIENT);
      Check(sqlite3_step(insert.handle) == SQLITE_DONE, "sqlite insert");
      sqlite3_reset(insert.handle);
    }
  }
  Sql(sql, "COMMIT");
  sqlite3_close(sql);
  SyncFile(first);
  const fs::path& wal = db.sqlite.at(Journal::kWal);
  fs::copy_file(first, wal);
  SyncFile(wal);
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
  for (const Journal journal : kJournals) {
    db->sqlite[journal] = db->root / "sqlite" / (std::string(JournalName(journal)) + ".db");
  }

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
    db->lookups.push_back(NameOf(static_cast<std::int64_t>(random % static_cast<std::uint64_t>(dogs))));
  }

  auto& known = db->races[RaceKind::kKnown];
  auto& mixed = db->races[RaceKind::kNew];
  auto& known_writes = db->record_writes[RaceKind::kKnown];
  auto& mixed_writes = db->record_writes[RaceKind::kNew];
  const auto record = [&](std::int64_t name) {
    return static_cast<std::int64_t>(db->record_of[static_cast<std::size_t>(name)]);
  };
  for (int slot = 0; slot < race::kDogSlots; ++slot) {
    const std::int64_t at = dogs * (2 * slot + 1) / (2 * race::kDogSlots);
    race::DogEntry& known_dog = known[static_cast<std::size_t>(slot)];
    race::DogEntry& mixed_dog = mixed[static_cast<std::size_t>(slot)];
    known_dog = MakeDog(NameOf(at + 1), at + 1);
    known_writes.emplace_back(record(at + 1), ImageOf(known_dog));
    if (slot % 2 == 1) {
      mixed_dog = MakeDog(NameOf(at), at);
      mixed_writes.emplace_back(record(at), ImageOf(mixed_dog));
    } else {
      db->new_names.push_back(NewNameAfter(at));
      mixed_dog = MakeDog(db->new_names.back(), at);
      mixed_writes.emplace_back(dogs + static_cast<std::int64_t>(db->new_names.size()) - 1,
                                ImageOf(mixed_dog));
    }
  }
  for (auto* race : {&known, &mixed}) {
    std::swap((*race)[0], (*race)[7]);
    std::swap((*race)[2], (*race)[5]);
  }

  db->directory = std::make_unique<files::DataDirectory>(db->file_system, db->data.string());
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

// ---- The archive ----------------------------------------------------------------------------

constexpr std::int64_t kArchiveRaces = 100'000;
constexpr int kArchiveDogs = 8;
constexpr int kArchiveRacesADay = 14;

// A race of the archive: a meeting's race, its eight dogs each with six past performances.
race::Race ArchiveRace(std::int64_t number) {
  race::Race race;
  race.Header = race::BlankRaceInfo();
  const std::int64_t day = number / kArchiveRacesADay;
  const auto two = [](std::int64_t value) {
    return std::string(1, static_cast<char>('0' + value / 10)) + static_cast<char>('0' + value % 10);
  };
  race.Header.Date = two(day / 28 % 12 + 1) + "/" + two(day % 28 + 1) + "/" + two(day / 336 % 100);
  race.Header.TimeCode = "E";
  race.Header.RaceNumber = std::to_string(number % kArchiveRacesADay + 1);
  race.Header.TrackCode = "SO";
  race.Header.Distance = "1650";
  race.Header.TrackRecord = "30.00";
  race.Header.Grade = "A";
  race.Header.DogCountText = std::to_string(kArchiveDogs);
  race.DogCount = kArchiveDogs;
  for (int slot = 1; slot <= kArchiveDogs; ++slot) {
    const std::int64_t dog = number * kArchiveDogs + slot;
    race.Dogs[slot] = MakeDog(NameOf(dog), dog);
    race.Dogs[slot].Post = std::to_string(slot);
  }
  return race;
}

// RACES.CSV of 100,000 races in the data directory, written as the saves write it, flushed; then
// read once, as the first save of a session reads it.
void MakeArchive(Database& db) {
  if (db.archive_made) return;
  const fs::path path = db.data / "RACES.CSV";
  {
    std::ofstream out(path, std::ios::binary);
    out << archive::ArchiveHeader();
    for (std::int64_t number = 0; number < kArchiveRaces; ++number) {
      const race::Race race = ArchiveRace(number);
      const std::string name = archive::RaceName(race.Header);
      if (number == 0) db.first_race = name;
      out << archive::ArchiveRows(name, race, {});
    }
    Check(static_cast<bool>(out.flush()), path.string());
  }
  SyncFile(path);
  const auto start = Clock::now();
  files::RecordFile file(*db.directory, "RACES.CSV", 1);
  file.Open(files::RecordFile::Access::kRead);
  db.archive_names.Refresh(file);
  std::printf("archive of %zu races, %.1f MB; read for the first save of a session in %.0f ms\n",
              db.archive_names.races(), static_cast<double>(fs::file_size(path)) / 1e6,
              std::chrono::duration<double>(Clock::now() - start).count() * 1e3);
  db.archive_made = true;
}

// ---- The platform the program runs on -------------------------------------------------------

platform::HeadlessBackend backend;
platform::Console console{backend};

struct Installed {
  explicit Installed(files::DataDirectory& directory)
      : machine{console, directory}, scope(machine) {}
  platform::Platform machine;
  platform::PlatformScope scope;
};

// The state before a save, outside the timed region: DOGINFO.DAT cut back to its records (the
// known dogs were written with the bytes they had), the pristine index back in place, and the
// file system's changes on disk so that no save pays for the previous one.
void RestoreAfterSave(const Database& db) {
  Check(::truncate(db.info.c_str(), static_cast<off_t>(db.dogs) * race::kDogEntryBytes) == 0,
        db.info.string());
  Check(::unlink(db.index.c_str()) == 0 && ::link(db.kept_index.c_str(), db.index.c_str()) == 0,
        db.index.string());
  const int fd = ::open(db.data.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  Check(fd >= 0 && ::syncfs(fd) == 0 && ::close(fd) == 0, db.data.string());
}

// ---- The limits -----------------------------------------------------------------------------

// The index mapped into memory and DOGINFO.DAT open: the least a lookup of a sorted index must
// do is the binary search over the mapping and the one read of the record. Mapped afresh for a
// cold lookup, the mapping is part of it.
class MappedIndex {
 public:
  explicit MappedIndex(const Database& db)
      : index_(::open(db.index.c_str(), O_RDONLY | O_CLOEXEC)),
        info_(::open(db.info.c_str(), O_RDONLY | O_CLOEXEC)) {
    struct stat status {};
    Check(index_ >= 0 && info_ >= 0 && ::fstat(index_, &status) == 0, db.index.string());
    bytes_ = static_cast<std::size_t>(status.st_size);
    void* map = ::mmap(nullptr, bytes_, PROT_READ, MAP_SHARED, index_, 0);
    Check(map != MAP_FAILED, db.index.string());
    // Read here and there: a cold probe reads its page only.
    Check(::madvise(map, bytes_, MADV_RANDOM) == 0, db.index.string());
    entries_ = static_cast<const std::uint8_t*>(map);
  }
  ~MappedIndex() {
    ::munmap(const_cast<std::uint8_t*>(entries_), bytes_);
    ::close(index_);
    ::close(info_);
  }
  MappedIndex(const MappedIndex&) = delete;
  MappedIndex& operator=(const MappedIndex&) = delete;

  bool Load(std::string_view name, DogImage& record) const {
    std::int64_t lo = 1, hi = static_cast<std::int64_t>(bytes_ / kDogIndexEntryBytes);
    while (lo <= hi) {
      const std::int64_t mid = (lo + hi) / 2;
      const std::uint8_t* entry = entries_ + (mid - 1) * kDogIndexEntryBytes;
      const int order = name.compare(std::string_view(reinterpret_cast<const char*>(entry + 1),
                                                      std::min<std::size_t>(entry[0], 17)));
      if (order == 0) {
        std::int32_t at;
        std::memcpy(&at, entry + 18, sizeof at);  // little-endian, as this machine is
        return ::pread(info_, record.data(), record.size(),
                       static_cast<off_t>(at) * static_cast<off_t>(race::kDogEntryBytes)) ==
               static_cast<ssize_t>(record.size());
      }
      if (order < 0) {
        hi = mid - 1;
      } else {
        lo = mid + 1;
      }
    }
    return false;
  }

 private:
  int index_, info_;
  std::size_t bytes_ = 0;
  const std::uint8_t* entries_ = nullptr;
};

// What any save of these dogs must do: their records written where they go, and flushed.
void WriteRecordsDurably(const Database& db, int info, RaceKind race) {
  for (const auto& [position, image] : db.record_writes.at(race)) {
    Check(::pwrite(info, image.data(), image.size(),
                   static_cast<off_t>(position) * static_cast<off_t>(race::kDogEntryBytes)) ==
              static_cast<ssize_t>(image.size()),
          db.info.string());
  }
  Check(::fsync(info) == 0, db.info.string());
}

// ---- Loads ----------------------------------------------------------------------------------

void LoadProject(benchmark::State& state, Lazy* lazy) {
  Database& db = lazy->Get();
  Installed installed(*db.directory);
  std::size_t next = 0;
  for (auto _ : state) {
    if (!LoadDogByName(db.lookups[next], 1)) {
      state.SkipWithError("a stored dog was not found");
      break;
    }
    next = (next + 1) % db.lookups.size();
  }
}

void LoadMapped(benchmark::State& state, Lazy* lazy) {
  Database& db = lazy->Get();
  const MappedIndex mapped(db);
  DogImage record;
  std::size_t next = 0;
  for (auto _ : state) {
    if (!mapped.Load(db.lookups[next], record)) {
      state.SkipWithError("a stored dog was not found");
      break;
    }
    benchmark::DoNotOptimize(record.data());
    benchmark::ClobberMemory();
    next = (next + 1) % db.lookups.size();
  }
}

void LoadSqlite(benchmark::State& state, Lazy* lazy, Journal journal) {
  Database& db = lazy->Get();
  SqliteSession sql(db.sqlite.at(journal), journal);
  DogImage record;
  std::size_t next = 0;
  for (auto _ : state) {
    if (!sql.Select(db.lookups[next], record)) {
      state.SkipWithError("sqlite: a stored dog was not found");
      break;
    }
    benchmark::DoNotOptimize(record.data());
    benchmark::ClobberMemory();
    next = (next + 1) % db.lookups.size();
  }
}

// ---- Saves ----------------------------------------------------------------------------------

// Times `save` alone, then puts the database back the way it was.
void TimeSaves(benchmark::State& state, const Database& db, const std::function<void()>& save,
               const std::function<void()>& undo = {}) {
  for (auto _ : state) {
    const auto start = Clock::now();
    save();
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    if (undo) undo();
    RestoreAfterSave(db);
  }
}

void SaveProject(benchmark::State& state, Lazy* lazy, RaceKind race) {
  Database& db = lazy->Get();
  Installed installed(*db.directory);
  const auto& dogs = db.races.at(race);
  TimeSaves(state, db, [&] {
    for (int slot = 1; slot <= race::kDogSlots; ++slot)
      TheRace.Dogs[slot] = dogs[static_cast<std::size_t>(slot - 1)];
    TheRace.DogCount = race::kDogSlots;
    SaveRaceDogs();
  });
}

// The floor of a file's replacement: `file` copied (read and written a block at a time) into
// `copy`, flushed, renamed over it, and the directory flushed.
void ReplaceByCopy(const fs::path& file, const fs::path& copy, std::vector<std::uint8_t>& block) {
  const int from = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  const int to = ::open(copy.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  Check(from >= 0 && to >= 0, copy.string());
  for (;;) {
    const ssize_t n = ::read(from, block.data(), block.size());
    Check(n >= 0, file.string());
    if (n == 0) break;
    Check(::write(to, block.data(), static_cast<std::size_t>(n)) == n, copy.string());
  }
  Check(::fsync(to) == 0 && ::close(to) == 0 && ::close(from) == 0, copy.string());
  Check(::rename(copy.c_str(), file.c_str()) == 0, file.string());
  SyncFile(file.parent_path(), O_RDONLY | O_DIRECTORY);
}

// The save as the screens make it: the race kept in the archive, then its dogs saved. Each race
// is one more in the archive, appended; the database is put back after each.
void SaveWithArchive(benchmark::State& state, Lazy* lazy, RaceKind race) {
  Database& db = lazy->Get();
  MakeArchive(db);
  const auto& dogs = db.races.at(race);
  race::Race saved;
  saved.Header = ArchiveRace(0).Header;
  saved.DogCount = race::kDogSlots;
  for (int slot = 1; slot <= race::kDogSlots; ++slot)
    saved.Dogs[slot] = dogs[static_cast<std::size_t>(slot - 1)];
  TimeSaves(state, db, [&] {
    const std::string name = "SAVED " + std::to_string(++db.saves_appended);
    archive::SaveRace(*db.directory, db.archive_names, {name, saved});
  });
}

// The save of the archive's first race again: the archive rewritten without its earlier rows and
// with its new ones at the end, then the race's known dogs saved.
void SaveReplacing(benchmark::State& state, Lazy* lazy) {
  Database& db = lazy->Get();
  MakeArchive(db);
  race::Race saved = ArchiveRace(0);
  const auto& dogs = db.races.at(RaceKind::kKnown);
  for (int slot = 1; slot <= kArchiveDogs; ++slot) saved.Dogs[slot] = dogs[static_cast<std::size_t>(slot - 1)];
  TimeSaves(state, db, [&] { archive::SaveRace(*db.directory, db.archive_names, {db.first_race, saved}); });
}

// A rewrite of the archive at its limit. The saves after it find the archive as they left it:
// the same bytes, the same size.
void CopyArchive(benchmark::State& state, Lazy* lazy) {
  Database& db = lazy->Get();
  MakeArchive(db);
  std::vector<std::uint8_t> block(kCopyBlock);
  TimeSaves(state, db, [&] { ReplaceByCopy(db.data / "RACES.CSV", db.data / "races.copy", block); });
}

// The known dogs' save at its limit: the nine records and one fsync.
void SaveRecords(benchmark::State& state, Lazy* lazy) {
  Database& db = lazy->Get();
  const int info = ::open(db.info.c_str(), O_RDWR | O_CLOEXEC);
  Check(info >= 0, db.info.string());
  TimeSaves(state, db, [&] { WriteRecordsDurably(db, info, RaceKind::kKnown); });
  ::close(info);
}

// The save with new dogs at its limit: the records with their fsync, then a new index made
// beside the old one (here a byte-for-byte copy, read and written a MiB at a time), flushed,
// renamed over the old one, and the directory flushed.
void SaveCopy(benchmark::State& state, Lazy* lazy) {
  Database& db = lazy->Get();
  const int info = ::open(db.info.c_str(), O_RDWR | O_CLOEXEC);
  Check(info >= 0, db.info.string());
  std::vector<std::uint8_t> block(kCopyBlock);
  TimeSaves(state, db, [&] {
    WriteRecordsDurably(db, info, RaceKind::kNew);
    ReplaceByCopy(db.index, db.copy, block);
  });
  ::close(info);
}

void SaveSqlite(benchmark::State& state, Lazy* lazy, Journal journal, RaceKind race) {
  Database& db = lazy->Get();
  SqliteSession sql(db.sqlite.at(journal), journal);
  const auto& dogs = db.races.at(race);
  TimeSaves(
      state, db, [&] { sql.Save(dogs); },
      [&] {
        if (race == RaceKind::kNew) sql.Remove(db.new_names);
      });
}

// ---- A cold page cache ----------------------------------------------------------------------

// Everything written is on disk first, so dropping the cache loses nothing.
bool DropPageCache(std::string& why) {
  ::sync();
  const int fd = ::open("/proc/sys/vm/drop_caches", O_WRONLY | O_CLOEXEC);
  if (fd < 0 || ::write(fd, "3\n", 2) != 2) {
    why = std::strerror(errno);
    if (fd >= 0) ::close(fd);
    return false;
  }
  ::close(fd);
  return true;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// The first load of a session, each kind after the page cache was dropped: the program in a
// fresh data directory (it opens and maps the index), the mapped search opening and mapping it
// too, SQLite opening its connection. Medians in seconds by kind; empty when the cache cannot
// be dropped here.
std::map<std::string, double> ColdLoads(Database& db) {
  std::map<std::string, std::vector<double>> times;
  DogImage record;
  for (int repetition = 0; repetition < kColdRepetitions; ++repetition) {
    const std::string& name = db.lookups[static_cast<std::size_t>(repetition) * 37 % kLookupNames];
    const std::pair<std::string, std::function<bool()>> kinds[] = {
        {"load/project",
         [&] {
           files::PosixFileSystem files;
           files::DataDirectory directory(files, db.data.string());
           Installed installed(directory);
           return LoadDogByName(name, 1);
         }},
        {"load/mmap", [&] { return MappedIndex(db).Load(name, record); }},
        {"load/sqlite-rollback",
         [&] { return SqliteSession(db.sqlite.at(Journal::kRollback), Journal::kRollback).Select(name, record); }},
        {"load/sqlite-wal",
         [&] { return SqliteSession(db.sqlite.at(Journal::kWal), Journal::kWal).Select(name, record); }},
    };
    for (const auto& [kind, load] : kinds) {
      std::string why;
      if (!DropPageCache(why)) {
        std::printf("cold: skipped, the page cache cannot be dropped here (%s)\n", why.c_str());
        return {};
      }
      const auto start = Clock::now();
      Check(load(), "a cold load found no dog");
      times[kind].push_back(std::chrono::duration<double>(Clock::now() - start).count());
    }
  }
  std::map<std::string, double> medians;
  for (const auto& [kind, values] : times) medians[kind] = Median(values);
  return medians;
}

// ---- Figures --------------------------------------------------------------------------------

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
  std::printf("kernel: %s %s; temporary directory on %s; SQLite %s\n", system.sysname,
              system.release, FileSystemType(root).c_str(), sqlite3_libversion());
}

// Takes `flag` out of the arguments; whether it was there.
bool TakeFlag(std::vector<char*>& arguments, std::string_view flag) {
  const auto at = std::find_if(arguments.begin() + 1, arguments.end(),
                               [&](const char* argument) { return argument == flag; });
  if (at == arguments.end()) return false;
  arguments.erase(at);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<char*> arguments(argv, argv + argc);
  std::vector<std::int64_t> sizes(std::begin(kSizes), std::end(kSizes));
  if (TakeFlag(arguments, "--ten-million")) sizes.push_back(kTenMillion);
  if (TakeFlag(arguments, "--only-million")) sizes.assign({kOneMillion});
  const bool cold = !TakeFlag(arguments, "--no-cold");
  // The repetitions of all benchmarks run in a shuffled order, so that a machine that slows
  // down for a while slows a benchmark and its references alike. A flag given says otherwise.
  std::string interleave = "--benchmark_enable_random_interleaving=true";
  arguments.insert(arguments.begin() + 1, interleave.data());
  int count = static_cast<int>(arguments.size());
  benchmark::Initialize(&count, arguments.data());
  std::string pattern = fs::temp_directory_path() / "dogdb-bench-XXXXXX";
  Check(::mkdtemp(pattern.data()) != nullptr, "mkdtemp");
  const fs::path root = pattern;
  DescribeMachine(root);

  files::PosixFileSystem unused_files;
  files::DataDirectory nowhere(unused_files, root.string());
  platform::Platform start{console, nowhere};
  platform::PlatformScope scope(start);
  StartToolkit();
  BuildDogForm();  // a load shows the dog's identity in the boxes of its row

  std::map<std::int64_t, std::unique_ptr<Lazy>> databases;
  for (const std::int64_t dogs : sizes) databases[dogs] = std::make_unique<Lazy>(root, dogs);

  // Each benchmark is repeated, after a warm-up that brings its files into the caches again; a
  // figure is the ratio of the medians, so a moment of load on the machine moves it little.
  using Body = std::function<void(benchmark::State&)>;
  for (const auto& [dogs, lazy] : databases) {
    Lazy* db = lazy.get();
    std::vector<std::pair<std::string, Body>> loads = {
        {"load/project", [db](benchmark::State& s) { LoadProject(s, db); }},
        {"load/mmap", [db](benchmark::State& s) { LoadMapped(s, db); }},
    };
    std::vector<std::pair<std::string, Body>> saves;
    for (const RaceKind race : {RaceKind::kKnown, RaceKind::kNew}) {
      const std::string what = race == RaceKind::kKnown ? "save-known" : "save-new";
      saves.emplace_back(what + "/project", [db, race](benchmark::State& s) { SaveProject(s, db, race); });
      if (race == RaceKind::kKnown) {
        saves.emplace_back(what + "/records", [db](benchmark::State& s) { SaveRecords(s, db); });
      } else {
        saves.emplace_back(what + "/copy", [db](benchmark::State& s) { SaveCopy(s, db); });
      }
      for (const Journal journal : kJournals) {
        saves.emplace_back(what + "/sqlite-" + JournalName(journal),
                           [db, journal, race](benchmark::State& s) { SaveSqlite(s, db, journal, race); });
      }
    }
    for (const Journal journal : kJournals) {
      loads.emplace_back(std::string("load/sqlite-") + JournalName(journal),
                         [db, journal](benchmark::State& s) { LoadSqlite(s, db, journal); });
    }
    for (const auto& [name, body] : loads) {
      benchmark::RegisterBenchmark(Key(name, dogs).c_str(), body)
          ->MinWarmUpTime(0.2)
          ->Repetitions(kRepetitions)
          ->ReportAggregatesOnly(true);
    }
    if (dogs == kOneMillion) {
      saves.emplace_back("save-known/archive",
                         [db](benchmark::State& s) { SaveWithArchive(s, db, RaceKind::kKnown); });
      saves.emplace_back("save-new/archive",
                         [db](benchmark::State& s) { SaveWithArchive(s, db, RaceKind::kNew); });
    }
    for (const auto& [name, body] : saves) {
      benchmark::RegisterBenchmark(Key(name, dogs).c_str(), body)
          ->UseManualTime()
          ->Unit(benchmark::kMillisecond)
          ->MinWarmUpTime(0.1)
          ->MinTime(0.2)
          ->Repetitions(kSaveRepetitions)
          ->ReportAggregatesOnly(true);
    }
    // A rewrite of the archive takes a second or more: a few, each one save.
    if (dogs == kOneMillion) {
      const std::pair<std::string, Body> rewrites[] = {
          {"save-replace/archive", [db](benchmark::State& s) { SaveReplacing(s, db); }},
          {"save-replace/copy", [db](benchmark::State& s) { CopyArchive(s, db); }},
      };
      for (const auto& [name, body] : rewrites) {
        benchmark::RegisterBenchmark(Key(name, dogs).c_str(), body)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1)
            ->Repetitions(kRewriteRepetitions)
            ->ReportAggregatesOnly(true);
      }
    }
  }

  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::map<std::string, double>& seconds = reporter.seconds;

  if (cold && databases.contains(kColdSize)) {
    Database& db = databases.at(kColdSize)->Get();
    // Pages mapped by a process are not dropped with the cache: the benchmarks' data directory,
    // which keeps the index mapped, goes first.
    db.directory = std::make_unique<files::DataDirectory>(db.file_system, db.data.string());
    for (const auto& [kind, median] : ColdLoads(db)) {
      seconds["cold-" + Key(kind, kColdSize)] = median;
    }
  }

  // The medians, then the ratios. A figure is printed only when all its runs were measured (a
  // filter may leave some out); against SQLite the faster of its two journal modes counts.
  const auto time = [&](const std::string& what, std::int64_t dogs, double& value) {
    const auto at = seconds.find(Key(what, dogs));
    if (at == seconds.end()) return false;
    value = at->second;
    return true;
  };
  const auto sqlite_time = [&](const std::string& what, std::int64_t dogs, double& value) {
    double rollback, wal;
    if (!time(what + "/sqlite-rollback", dogs, rollback) || !time(what + "/sqlite-wal", dogs, wal)) {
      return false;
    }
    value = std::min(rollback, wal);
    return true;
  };
  for (const auto& [key, value] : seconds) std::printf("median %s %.2f us\n", key.c_str(), value * 1e6);
  struct Ratio {
    const char* label;
    std::string measured;
    std::string reference;  // "<what>/sqlite": the faster SQLite
  };
  const Ratio ratios[] = {
      {"load-vs-mmap", "load/project", "load/mmap"},
      {"load-vs-sqlite", "load/project", "load/sqlite"},
      {"save-known-vs-records", "save-known/project", "save-known/records"},
      {"save-new-vs-copy", "save-new/project", "save-new/copy"},
      {"save-vs-sqlite", "save-new/project", "save-new/sqlite"},
      {"save-known-vs-sqlite", "save-known/project", "save-known/sqlite"},
      {"save-with-archive", "save-known/archive", "save-known/project"},
      {"save-new-with-archive", "save-new/archive", "save-new/project"},
      {"replace-vs-copy", "save-replace/archive", "save-replace/copy"},
      {"cold-load-vs-mmap", "cold-load/project", "cold-load/mmap"},
      {"cold-load-vs-sqlite", "cold-load/project", "cold-load/sqlite"},
  };
  for (const Ratio& r : ratios) {
    for (const std::int64_t dogs : sizes) {
      double measured, reference;
      const bool sqlite = r.reference.ends_with("/sqlite");
      const std::string what = r.reference.substr(0, r.reference.rfind('/'));
      if (!time(r.measured, dogs, measured)) continue;
      if (!(sqlite ? sqlite_time(what, dogs, reference) : time(r.reference, dogs, reference))) continue;
      std::printf("ratio %s %lld %.2f\n", r.label, static_cast<long long>(dogs), measured / reference);
    }
  }
  for (const char* measured : {"load/project", "save-known/project", "save-new/project"}) {
    for (std::size_t i = 1; i < sizes.size(); ++i) {
      double before, after;
      if (time(measured, sizes[i - 1], before) && time(measured, sizes[i], after)) {
        std::printf("growth %s %lld-%lld %.2f\n", measured, static_cast<long long>(sizes[i - 1]),
                    static_cast<long long>(sizes[i]), after / before);
      }
    }
  }

  databases.clear();
  fs::remove_all(root);
  benchmark::Shutdown();
  return 0;
}
