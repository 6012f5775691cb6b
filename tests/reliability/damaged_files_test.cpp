// Damaged data files, made by byte surgery on a database and a track file the program wrote
// itself. Each case names the file, the damage and what the user does, and fixes the outcome in
// advance: the run goes on as designed, or it stops with its run-time error and the report of
// it. No case crashes or hangs, no file appears or vanishes (but the archive of a save), and no
// file changes that the action has no business writing: a damaged index never makes DOGINFO.DAT
// grow.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "dogdb/dog_database.h"
#include "entry/dog_screen.h"
#include "entry/form_transfers.h"
#include "entry/race_in_memory.h"
#include "entry/race_info_screen.h"
#include "files/data_directory_lock.h"
#include "platform/key_decoder.h"
#include "race/dog_entry_image.h"
#include "recordbook/run_recordbook.h"
#include "shell/init_all.h"
#include "shell/run_handicapper.h"
#include "support/handicapper_session.h"
#include "support/race_script.h"
#include "tracks/track_codes.h"
#include "tracks/track_records.h"

namespace {

namespace fs = std::filesystem;
namespace scan = platform::scan;
using namespace std::string_literals;
using testing_support::DataDirectorySession;
using testing_support::KeyScript;

constexpr std::int64_t kInfoBytes = race::kDogEntryBytes;               // 565
constexpr std::int64_t kIndexBytes = dogdb::kDogIndexEntryBytes;        // 22
constexpr std::int64_t kTrackBytes = tracks::kTrackRecordSetBytes;      // 78
constexpr std::int64_t kImageBytes = 4000;
constexpr std::int64_t kHuge = std::int64_t{100} << 20;  // grown sparse: zeros after the data
constexpr std::int64_t kSameFile = -1;

std::string FileBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFile(const fs::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string I32LE(std::int32_t value) {
  std::string bytes(4, '\0');
  const auto bits = static_cast<std::uint32_t>(value);
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<char>(bits >> (8 * i));
  return bytes;
}

// The same bytes on every run, with no meaning in any layout.
std::string Garbage(std::size_t size, std::uint32_t seed) {
  std::string bytes(size, '\0');
  for (char& byte : bytes) {
    seed = seed * 1664525u + 1013904223u;
    byte = static_cast<char>(seed >> 24);
  }
  return bytes;
}

// ---- The database of a saved race ---------------------------------------------------------

// The sample race typed, saved and left by the real program: ALPHA ARROW, BRAVO BELLE and
// CHARLIE CHASE are records 0, 1 and 2 and index entries 0, 1 and 2; SO (track 47) holds 1650
// feet in 30.00 as entry 1 of its record.
struct SavedFiles {
  std::string info, index, tkrec;
};

constexpr std::int64_t kSoRecordAt = (testing_support::kSampleTrack - 1) * kTrackBytes;

const SavedFiles& SavedRace() {
  static const SavedFiles saved = [] {
    DataDirectorySession run;
    std::string tkrec = FileBytes(run.File("TKREC.DAT"));
    std::string record(kTrackBytes, '\0');
    record[0] = 12;
    record.replace(1, 12, "1650   30.00");
    tkrec.replace(kSoRecordAt, kTrackBytes, record);
    WriteFile(run.File("TKREC.DAT"), tkrec);
    KeyScript keys = testing_support::EnterNewRaceKeys(testing_support::SampleRace());
    keys.Press(scan::kRight).Press(scan::kRight).Enter().Type("y");  // Save Data
    keys.Press(scan::kLeft).Enter().Type("y").Enter();               // Exit
    keys.To(run.keys());
    EXPECT_EQ(RunHandicapper(run.session.machine), 0);
    SavedFiles files{FileBytes(run.File("DOGINFO.DAT")), FileBytes(run.File("DOGINDEX.DAT")),
                     FileBytes(run.File("TKREC.DAT"))};
    EXPECT_EQ(files.info.size(), 3u * kInfoBytes);
    EXPECT_EQ(files.index.substr(1, 11), "ALPHA ARROW");
    return files;
  }();
  return saved;
}

// The three saved dogs in slots 1..3, as recalling them on the dog screen leaves them.
void PutSavedDogs() {
  const std::string& info = SavedRace().info;
  TheRace.DogCount = 3;
  for (int slot = 1; slot <= 3; ++slot) {
    std::array<std::uint8_t, race::kDogEntryBytes> image{};
    std::copy_n(info.begin() + (slot - 1) * kInfoBytes, kInfoBytes, image.begin());
    TheRace.Dogs[slot] = race::DecodeDogEntry(image);
  }
}

// ---- Damage -------------------------------------------------------------------------------

using Damage = std::function<void(const fs::path&)>;

// Cut to `size` bytes, or grown to it (sparse: the new bytes read as zeros).
Damage SizeTo(std::int64_t size) {
  return [size](const fs::path& file) { fs::resize_file(file, static_cast<std::uintmax_t>(size)); };
}
Damage OneByteShort() {
  return [](const fs::path& file) { fs::resize_file(file, fs::file_size(file) - 1); };
}
Damage Append(std::string bytes) {
  return [bytes](const fs::path& file) {
    std::ofstream(file, std::ios::binary | std::ios::app) << bytes;
  };
}
// Overwrites bytes in place.
Damage Poke(std::int64_t at, std::string bytes) {
  return [at, bytes](const fs::path& file) {
    std::fstream out(file, std::ios::binary | std::ios::in | std::ios::out);
    out.seekp(at);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  };
}
// Every byte replaced, the size kept.
Damage Scramble(std::uint32_t seed) {
  return [seed](const fs::path& file) {
    WriteFile(file, Garbage(static_cast<std::size_t>(fs::file_size(file)), seed));
  };
}
// The index entries in another order, each still pointing at its dog's record.
Damage Reorder(std::vector<int> order) {
  return [order](const fs::path& file) {
    const std::string index = FileBytes(file);
    std::string shuffled;
    for (int entry : order) shuffled += index.substr(entry * kIndexBytes, kIndexBytes);
    WriteFile(file, shuffled);
  };
}
// The name taken by a directory: it opens for reading, but nothing can be read from it.
Damage Directory() {
  return [](const fs::path& file) {
    fs::remove(file);
    fs::create_directory(file);
  };
}

// ---- What the user does -------------------------------------------------------------------

enum class Action { kStartAndExit, kRecall, kPredict, kSave, kRecordbook };

const char* ActionName(Action action) {
  switch (action) {
    case Action::kStartAndExit: return "start up and exit";
    case Action::kRecall: return "recall on the dog screen";
    case Action::kPredict: return "predict";
    case Action::kSave: return "save";
    case Action::kRecordbook: return "recordbook";
  }
  return "";
}

// Exit from the menu, answering N when it offers to save.
KeyScript ExitKeys(bool asks_to_save) {
  KeyScript keys;
  keys.Press(scan::kLeft).Enter().Type("y");
  if (asks_to_save) keys.Type("n");
  keys.Enter();  // "Hit ENTER... "
  return keys;
}

// `typed` is the dog's name for a recall and the track code for recordbook. A save that fails
// shows its alert, which a key takes away; the race is still unsaved at the exit.
KeyScript KeysOf(Action action, const std::string& typed, bool save_fails) {
  KeyScript keys;
  switch (action) {
    case Action::kStartAndExit:
      keys.Then(ExitKeys(false));
      break;
    case Action::kRecall:
      // Found or not, Enter moves on, and F10 passes the checks of a row with a name.
      keys.Enter().Type(typed).Enter().Press(scan::kF10).Then(ExitKeys(true));
      break;
    case Action::kPredict:
      keys.Enter().Then(testing_support::RaceInfoKeys(testing_support::SampleRace()));
      keys.Press(scan::kRight).Enter().Enter().Enter().Type("n");  // both screens, no printout
      keys.Then(ExitKeys(true));
      break;
    case Action::kSave:
      keys.Enter().Press(scan::kRight).Press(scan::kRight).Enter().Type("y");
      if (save_fails) keys.Type(" ");
      keys.Then(ExitKeys(save_fails));
      break;
    case Action::kRecordbook:
      // Distance 1 becomes 1980 and fills its box; F10 in the next one, and Y to write.
      keys.Type(typed).Type("1980").Press(scan::kF10).Type("y");
      break;
  }
  return keys;
}

// The dog screen and Predict on the real screens; the dogs put straight into their slots where
// the action is not about typing them.
MenuActions ActionsOf(Action action) {
  MenuActions actions = DefaultMenuActions();
  switch (action) {
    case Action::kRecall:
      actions.EnterData = [] {
        TheRace.DogCount = 1;
        DogScreen();
        StoreDogForm();
      };
      break;
    case Action::kPredict:
      actions.EnterData = [] {
        RaceInfoScreen();
        StoreRaceInfoForm();
        PutSavedDogs();
      };
      break;
    case Action::kSave:
      actions.EnterData = PutSavedDogs;
      break;
    default:
      break;
  }
  return actions;
}

// ---- What must come of it -----------------------------------------------------------------

struct Outcome {
  int status = 0;
  std::string report{};  // standard error
  int row = 0;         // a row that some frame shows `text` on; 0: nothing to look for
  std::string text{};
  bool menu_over_image = false;  // the menu's background is the image file's first 4000 bytes
  // After a save that ends normally: the sizes of the database files. kSameFile: byte for byte
  // as before.
  std::int64_t info_size = kSameFile, index_size = kSameFile;
  // After recordbook ends normally: the edited track's whole record. Empty: TKREC.DAT as before.
  std::string track_record{};
  bool save_fails = false;  // the save's alert shows `text` on `row`; the program goes on
};

Outcome Stops(int number, const char* text, const char* file) {
  return {.status = number,
          .report = "Runtime error " + std::to_string(number) + ": " + text + " (" + file + ")\n"};
}
// The alert of a failed save, its second line naming the file and the cause; nothing changed.
Outcome FailsToSave(std::string line) {
  return {.row = 13, .text = std::move(line), .save_fails = true};
}
Outcome Shows(int row, std::string text) { return {.row = row, .text = std::move(text)}; }
Outcome MenuOverImage() { return {.row = 2, .text = " Enter Data ", .menu_over_image = true}; }
Outcome Saves(std::int64_t info_size, std::int64_t index_size) {
  return {.info_size = info_size, .index_size = index_size};
}
// The track's 78 bytes: entry 1 as given, then five empty entries, zero-filled as the writer
// leaves them.
Outcome Rewrites(std::string entry_1) {
  std::string record(kTrackBytes, '\0');
  record[0] = static_cast<char>(entry_1.size());
  record.replace(1, entry_1.size(), entry_1);
  return {.track_record = record};
}

const Outcome kNotFound = Shows(13, "Not found...");
const Outcome kMenu = Shows(2, " Enter Data ");
// The dog screen's row of a dog recalled: all ten boxes filled from its record.
const std::string kAlphaRow =
    "      ALPHA ARROW 12 10  4  2  1 M 03/23          SIRE ONE           DAM ONE";
const std::string kBravoRow =
    "      BRAVO BELLE 07  8  1  3  2 F 06/23          SIRE TWO           DAM TWO";
const std::string kCharlieRow =
    "    CHARLIE CHASE 03  3  1  1  0 M 01/24        SIRE THREE         DAM THREE";
// ALPHA ARROW's figures (row 3 of the first result screen) when SO's record is read as 1650
// feet in 30.00, and when it is taken as 1650 x 0.01832 = 30.228 seconds.
const Outcome kFiguresFromTheRecord = Shows(3, " 30.50  30.40   7.50   2.00  40.00  20.00  10.00");
const Outcome kFiguresFromThePace = Shows(3, " 30.27  30.17   7.50   2.00  40.00  20.00  10.00");

struct Case {
  const char* file;
  const char* damage;
  Damage apply;
  Action action;
  std::string typed;
  Outcome outcome;
};

// ---- Checking a directory -----------------------------------------------------------------

// A file's size and a hash of its bytes, read a block at a time (some files are 100 MB); the
// bytes of [skip_at, skip_at + skip) are left out.
struct FileState {
  std::int64_t size = -1;  // -1: a directory
  std::size_t hash = 0;
  bool operator==(const FileState&) const = default;
};

FileState StateOf(const fs::path& path, std::int64_t skip_at = 0, std::int64_t skip = 0) {
  if (fs::is_directory(path)) return {};
  FileState state{static_cast<std::int64_t>(fs::file_size(path)), 0};
  std::ifstream in(path, std::ios::binary);
  std::string block(1 << 20, '\0');
  for (std::int64_t at = 0; at < state.size;) {
    in.read(block.data(), static_cast<std::streamsize>(block.size()));
    const auto got = static_cast<std::int64_t>(in.gcount());
    if (got <= 0) break;
    for (std::int64_t i = std::max(skip_at, at); i < std::min(skip_at + skip, at + got); ++i) {
      block[static_cast<std::size_t>(i - at)] = '\0';
    }
    const std::string_view read(block.data(), static_cast<std::size_t>(got));
    state.hash = state.hash * 1000003u ^ std::hash<std::string_view>{}(read);
    at += got;
  }
  return state;
}

std::ostream& operator<<(std::ostream& out, const FileState& state) {
  if (state.size < 0) return out << "a directory";
  return out << state.size << " bytes, hash " << state.hash;
}

// Every file but the lock that each run takes (and leaves, for the next one to take).
std::map<std::string, FileState> Listing(const fs::path& directory) {
  std::map<std::string, FileState> files;
  for (const auto& entry : fs::directory_iterator(directory)) {
    if (entry.path().filename() == files::kDataDirectoryLockName) continue;
    files[entry.path().filename().string()] = StateOf(entry.path());
  }
  return files;
}

std::vector<std::string> Names(const std::map<std::string, FileState>& listing) {
  std::vector<std::string> names;
  for (const auto& [name, state] : listing) names.push_back(name);
  return names;
}

// ---- One case -----------------------------------------------------------------------------

void RunCase(const Case& c) {
  const SavedFiles& saved = SavedRace();
  DataDirectorySession run;
  WriteFile(run.File("DOGINFO.DAT"), saved.info);
  WriteFile(run.File("DOGINDEX.DAT"), saved.index);
  WriteFile(run.File("TKREC.DAT"), saved.tkrec);
  c.apply(run.File(c.file));
  const auto before = Listing(run.dir.path());
  // Where recordbook's track lies in TKREC.DAT, and the file around it.
  const std::int64_t track_at =
      c.action == Action::kRecordbook ? (tracks::LookupTrackNumber(c.typed) - 1) * kTrackBytes : 0;
  const FileState around_track = StateOf(run.File("TKREC.DAT"), track_at, kTrackBytes);

  KeysOf(c.action, c.typed, c.outcome.save_fails).To(run.keys());
  ::testing::internal::CaptureStderr();
  int status = -1;
  bool ran_out = false;
  try {
    platform::Platform& machine = run.session.machine;
    status = c.action == Action::kRecordbook ? RunRecordbook(machine)
                                             : RunHandicapper(machine, ActionsOf(c.action));
  } catch (const platform::KeyScriptExhausted&) {
    ran_out = true;
  }
  const std::string report = ::testing::internal::GetCapturedStderr();
  // A run that stopped left the objects of its start-up behind; the process would end here.
  if (status != 0 && c.action != Action::kRecordbook) DisposeAll();

  const Outcome& expected = c.outcome;
  ASSERT_FALSE(ran_out) << "the keys ran out: the run went another way";
  EXPECT_EQ(status, expected.status);
  EXPECT_EQ(report, expected.report);
  if (expected.status == 0) {
    EXPECT_EQ(run.keys().KeysLeft(), 0u);
  }
  if (expected.row != 0) {
    EXPECT_TRUE(run.Showed(expected.row, expected.text))
        << "row " << expected.row << " never showed \"" << expected.text << "\"";
  }
  if (expected.menu_over_image) {
    // The first wait is the menu's: the image as far as the file goes, the rest of the slot
    // blank, and the selected item drawn over it.
    std::string image(kImageBytes, '\0');
    std::ifstream(run.File(c.file), std::ios::binary).read(image.data(), kImageBytes);
    ASSERT_FALSE(run.keys().Frames().empty());
    const auto& menu = run.keys().Frames().front().cells;
    for (std::size_t at = 0; at < kImageBytes; ++at) {
      const bool selected_item = at / 160 == 1 && at % 160 < 24;
      if (selected_item) continue;
      ASSERT_EQ(menu[at], static_cast<std::uint8_t>(image[at])) << "byte " << at;
    }
  }

  // No file came or went but the archive a save makes; only what the action writes changed.
  auto after = Listing(run.dir.path());
  const bool saved_normally = c.action == Action::kSave && status == 0;
  if (c.action == Action::kSave && after.contains("RACES.CSV")) {
    const bool saved = saved_normally && !expected.save_fails;
    // It holds the race once the save went through, and nothing where it failed: the save
    // stopped before a byte of the change was written, or took it back.
    const std::string archive = FileBytes(run.dir.path() / "RACES.CSV");
    if (saved) {
      EXPECT_TRUE(archive.starts_with("race,date,") &&
                  archive.find("\r\n") + 2 < archive.size())
          << "no race after the header: " << archive;
    } else {
      EXPECT_EQ(archive, "");
    }
    after.erase("RACES.CSV");
  }
  ASSERT_EQ(Names(after), Names(before));
  const bool rewrote_track = c.action == Action::kRecordbook && status == 0;
  for (const auto& [name, state] : before) {
    SCOPED_TRACE(name);
    if (saved_normally && name == "DOGINFO.DAT" && expected.info_size != kSameFile) {
      EXPECT_EQ(after.at(name).size, expected.info_size);
    } else if (saved_normally && name == "DOGINDEX.DAT" && expected.index_size != kSameFile) {
      EXPECT_EQ(after.at(name).size, expected.index_size);
    } else if (rewrote_track && name == "TKREC.DAT" && !expected.track_record.empty()) {
      EXPECT_EQ(StateOf(run.File(name), track_at, kTrackBytes), around_track);
      std::ifstream in(run.File(name), std::ios::binary);
      in.seekg(track_at);
      std::string record(kTrackBytes, '\0');
      in.read(record.data(), kTrackBytes);
      EXPECT_EQ(record, expected.track_record);
    } else {
      EXPECT_EQ(after.at(name), state) << "changed";
    }
  }
}

// Offsets into the saved files.
constexpr std::int64_t kAlphaNameLength = 0;         // DOGINFO.DAT record 0
constexpr std::int64_t kAlphaStaleNameBytes = 12;    // its name's characters after "ALPHA ARROW"
constexpr std::int64_t kAlphaKennelLength = 18;
constexpr std::int64_t kAlphaCommentLength = 475;    // its most recent line's comment
constexpr std::int64_t kAlphaRecordNumber = 18;      // DOGINDEX.DAT entry 0
constexpr std::int64_t kCharlieEntryLength = 2 * kIndexBytes;
constexpr std::int64_t kSoTimeAt = kSoRecordAt + 1 + 7;  // the record time of SO's entry 1

const std::vector<Case>& Cases() {
  using A = Action;
  static const std::vector<Case> cases = {
      // DOGINFO.DAT: a load asking for a record that is not there stops; a save fails before
      // anything is written, and the program goes on.
      {"DOGINFO.DAT", "0 bytes", SizeTo(0), A::kRecall, "ALPHA ARROW",
       Stops(100, "disk read error", "doginfo.dat")},
      {"DOGINFO.DAT", "0 bytes", SizeTo(0), A::kSave, "", FailsToSave("DOGINFO.DAT: damaged.")},
      {"DOGINFO.DAT", "one byte short", OneByteShort(), A::kRecall, "CHARLIE CHASE",
       Stops(100, "disk read error", "doginfo.dat")},
      {"DOGINFO.DAT", "one byte short", OneByteShort(), A::kRecall, "BRAVO BELLE",
       Shows(7, kBravoRow)},
      {"DOGINFO.DAT", "one byte short", OneByteShort(), A::kSave, "",
       FailsToSave("DOGINFO.DAT: damaged.")},
      {"DOGINFO.DAT", "100 bytes past its last record", Append(Garbage(100, 1)), A::kRecall,
       "CHARLIE CHASE", Shows(7, kCharlieRow)},
      {"DOGINFO.DAT", "100 bytes past its last record", Append(Garbage(100, 1)), A::kSave, "",
       Saves(3 * kInfoBytes + 100, 3 * kIndexBytes)},
      {"DOGINFO.DAT", "100 MB, sparse", SizeTo(kHuge), A::kRecall, "CHARLIE CHASE",
       Shows(7, kCharlieRow)},
      {"DOGINFO.DAT", "100 MB, sparse", SizeTo(kHuge), A::kSave, "",
       Saves(kHuge, 3 * kIndexBytes)},
      // A text longer than its box is in no record a save wrote: the record is damaged, and a
      // recall stops rather than show it as a dog.
      {"DOGINFO.DAT", "name, kennel and comment lengths 255",
       [](const fs::path& file) {
         Poke(kAlphaNameLength, "\xff")(file);
         Poke(kAlphaStaleNameBytes, "XYZXYZ")(file);
         Poke(kAlphaKennelLength, "\xff")(file);
         Poke(kAlphaCommentLength, "\xff")(file);
       },
       A::kRecall, "ALPHA ARROW", Stops(100, "disk read error", "doginfo.dat")},
      {"DOGINFO.DAT", "binary garbage", Scramble(2), A::kRecall, "ALPHA ARROW",
       Stops(100, "disk read error", "doginfo.dat")},
      {"DOGINFO.DAT", "binary garbage", Scramble(2), A::kSave, "",
       Saves(3 * kInfoBytes, 3 * kIndexBytes)},

      // DOGINDEX.DAT: a search over what is there finds what it finds; an entry naming a
      // record past the end of DOGINFO.DAT stops a load and fails a save.
      {"DOGINDEX.DAT", "0 bytes", SizeTo(0), A::kRecall, "ALPHA ARROW", kNotFound},
      {"DOGINDEX.DAT", "0 bytes", SizeTo(0), A::kSave, "",
       Saves(6 * kInfoBytes, 3 * kIndexBytes)},  // all three are new again
      {"DOGINDEX.DAT", "one byte short", OneByteShort(), A::kRecall, "CHARLIE CHASE", kNotFound},
      {"DOGINDEX.DAT", "one byte short", OneByteShort(), A::kSave, "",
       Saves(4 * kInfoBytes, 3 * kIndexBytes)},  // CHARLIE CHASE is new again
      {"DOGINDEX.DAT", "7 bytes past its last entry", Append(Garbage(7, 3)), A::kRecall,
       "CHARLIE CHASE", Shows(7, kCharlieRow)},
      {"DOGINDEX.DAT", "7 bytes past its last entry", Append(Garbage(7, 3)), A::kSave, "",
       Saves(3 * kInfoBytes, 3 * kIndexBytes)},
      {"DOGINDEX.DAT", "100 MB, sparse", SizeTo(kHuge), A::kRecall, "ALPHA ARROW", kNotFound},
      {"DOGINDEX.DAT", "length byte 255 after CHARLIE CHASE", Poke(kCharlieEntryLength, "\xff"),
       A::kRecall, "CHARLIE CHASE", kNotFound},  // read as its 17 bytes, four of them NUL
      {"DOGINDEX.DAT", "not sorted", Reorder({2, 0, 1}), A::kRecall, "CHARLIE CHASE", kNotFound},
      {"DOGINDEX.DAT", "not sorted", Reorder({2, 0, 1}), A::kRecall, "ALPHA ARROW",
       Shows(7, kAlphaRow)},
      // CHARLIE CHASE is not found, so it is new again; the two old entries that stood behind
      // it are copied after the new ones.
      {"DOGINDEX.DAT", "not sorted", Reorder({2, 0, 1}), A::kSave, "",
       Saves(4 * kInfoBytes, 5 * kIndexBytes)},
      {"DOGINDEX.DAT", "record number 3 of 3", Poke(kAlphaRecordNumber, I32LE(3)), A::kRecall,
       "ALPHA ARROW", Stops(100, "disk read error", "doginfo.dat")},
      {"DOGINDEX.DAT", "record number 3 of 3", Poke(kAlphaRecordNumber, I32LE(3)), A::kSave, "",
       FailsToSave("DOGINFO.DAT: damaged.")},
      {"DOGINDEX.DAT", "record number 2^31 - 1", Poke(kAlphaRecordNumber, I32LE(0x7fffffff)),
       A::kRecall, "ALPHA ARROW", Stops(100, "disk read error", "doginfo.dat")},
      {"DOGINDEX.DAT", "record number 2^31 - 1", Poke(kAlphaRecordNumber, I32LE(0x7fffffff)),
       A::kSave, "", FailsToSave("DOGINFO.DAT: damaged.")},
      {"DOGINDEX.DAT", "record number -1", Poke(kAlphaRecordNumber, I32LE(-1)), A::kRecall,
       "ALPHA ARROW", Stops(100, "disk read error", "doginfo.dat")},
      {"DOGINDEX.DAT", "record number -1", Poke(kAlphaRecordNumber, I32LE(-1)), A::kSave, "",
       FailsToSave("DOGINFO.DAT: damaged.")},
      {"DOGINDEX.DAT", "binary garbage", Scramble(4), A::kRecall, "ALPHA ARROW", kNotFound},
      // Its entries name records far past the end: appending there would give the new dogs'
      // records to them.
      {"DOGINDEX.DAT", "binary garbage", Scramble(4), A::kSave, "",
       FailsToSave("DOGINFO.DAT: damaged.")},

      // TKREC.DAT: read only by a lookup, one record at a time.
      {"TKREC.DAT", "0 bytes", SizeTo(0), A::kStartAndExit, "", kMenu},
      {"TKREC.DAT", "0 bytes", SizeTo(0), A::kPredict, "",
       Stops(100, "disk read error", "tkrec.dat")},
      {"TKREC.DAT", "0 bytes", SizeTo(0), A::kRecordbook, "SO",
       Stops(100, "disk read error", "tkrec.dat")},
      {"TKREC.DAT", "one byte short", OneByteShort(), A::kPredict, "", kFiguresFromTheRecord},
      {"TKREC.DAT", "one byte short", OneByteShort(), A::kRecordbook, "LS",  // track 64, cut
       Stops(100, "disk read error", "tkrec.dat")},
      {"TKREC.DAT", "ends inside SO's record", SizeTo(kSoRecordAt + 40), A::kPredict, "",
       Stops(100, "disk read error", "tkrec.dat")},
      {"TKREC.DAT", "ends inside SO's record", SizeTo(kSoRecordAt + 40), A::kRecordbook, "SO",
       Stops(100, "disk read error", "tkrec.dat")},
      {"TKREC.DAT", "100 MB, sparse", SizeTo(kHuge), A::kPredict, "", kFiguresFromTheRecord},
      {"TKREC.DAT", "100 MB, sparse", SizeTo(kHuge), A::kRecordbook, "SO",
       Rewrites("1980   30.00")},
      {"TKREC.DAT", "SO's entry 1 of length 255", Poke(kSoRecordAt, "\xff"), A::kPredict, "",
       kFiguresFromTheRecord},
      {"TKREC.DAT", "SO's entry 1 of length 255", Poke(kSoRecordAt, "\xff"), A::kRecordbook, "SO",
       Rewrites("1980   30.00")},
      // A time that reads as 0 falls back on the default pace; recordbook gives it back as read.
      {"TKREC.DAT", "SO's record time of control bytes", Poke(kSoTimeAt, "\x1b[2J\x07"),
       A::kPredict, "", kFiguresFromThePace},
      {"TKREC.DAT", "SO's record time of control bytes", Poke(kSoTimeAt, "\x1b[2J\x07"),
       A::kRecordbook, "SO", Rewrites("1980   \x1b[2J\x07")},
      {"TKREC.DAT", "binary garbage", Scramble(5), A::kPredict, "", kFiguresFromThePace},
      {"TKREC.DAT", "binary garbage", Scramble(5), A::kRecordbook, "SO", Rewrites("1980   00.00")},

      // The screen images: as much of the first 4000 bytes as there is, nothing after them.
      {"MENUSCRN.DAT", "0 bytes", SizeTo(0), A::kStartAndExit, "", MenuOverImage()},
      {"MENUSCRN.DAT", "one byte short", OneByteShort(), A::kStartAndExit, "", MenuOverImage()},
      {"MENUSCRN.DAT", "2000 bytes past the image", Append(Garbage(2000, 6)), A::kStartAndExit, "",
       MenuOverImage()},
      {"MENUSCRN.DAT", "100 MB, sparse", SizeTo(kHuge), A::kStartAndExit, "", MenuOverImage()},
      {"MENUSCRN.DAT", "binary garbage", Scramble(7), A::kStartAndExit, "", MenuOverImage()},
      {"MENUSCRN.DAT", "a directory", Directory(), A::kStartAndExit, "",
       Stops(5, "file access denied", "menuscrn.dat")},
      {"PPSCREEN.DAT", "0 bytes", SizeTo(0), A::kStartAndExit, "", kMenu},
      {"PPSCREEN.DAT", "one byte short", OneByteShort(), A::kStartAndExit, "", kMenu},
      {"PPSCREEN.DAT", "2000 bytes past the image", Append(Garbage(2000, 8)), A::kStartAndExit, "",
       kMenu},
      {"PPSCREEN.DAT", "100 MB, sparse", SizeTo(kHuge), A::kStartAndExit, "", kMenu},
      {"PPSCREEN.DAT", "binary garbage", Scramble(9), A::kStartAndExit, "", kMenu},
  };
  return cases;
}

TEST(DamagedFiles, EachDamageEndsAsDesignedWithoutTouchingOtherFiles) {
  SavedRace();  // before any case installs its own session
  for (const Case& c : Cases()) {
    SCOPED_TRACE(std::string(c.file) + ", " + c.damage + ": " + ActionName(c.action) +
                 (c.typed.empty() ? "" : " " + c.typed));
    RunCase(c);
  }
}

}  // namespace
