// simulate's files: the same seed gives the same bytes (here and on any machine: a small
// recorded run), the public's options change only what the public makes, the card's tracks are
// the data directory's, where the truth file goes, and what simulate refuses; and that a run
// that is interrupted or fails leaves nothing at OUT.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>

#include <fstream>
#include <set>
#include <string_view>

#include "cards/csv_reader.h"
#include "files/file_system.h"
#include "simulate_fixture.h"
#include "support/pty_run.h"
#include "support/temp_dir.h"
#include "tracks/track_codes.h"
#include "tracks/track_records.h"

namespace {

namespace fs = std::filesystem;
using simulate_testing::FilesOf;
using simulate_testing::Simulate;
using testing_support::FileBytes;
using testing_support::TempDir;

// Runs the built program through simulate_testing into temporary directories and judges it by exit
// status, captured output and the files it leaves. FilesOf turns a directory into a map from name
// to bytes, so two runs, or one directory before and after a run, compare in a single step. RowsOf
// reads card.csv back so that its track columns can be checked against TKREC's reader,
// TrackRecords. Exit status 1 goes with an unusable output directory, 2 with a bad command line.
const std::set<std::string> kWritten = {"DOGINFO.DAT", "DOGINDEX.DAT", "PPSCREEN.DAT",
                                        "MENUSCRN.DAT", "TKREC.DAT",   "card.csv",
                                        "results.csv"};

// Drops the bytes, so that comparing with kWritten fails on a file too many as well as on one
// missing.
std::set<std::string> NamesOf(const std::map<std::string, std::string>& files) {
  std::set<std::string> names;
  for (const auto& [name, bytes] : files) names.insert(name);
  return names;
}

TEST(Simulate, TheSameSeedWritesTheSameBytesAndAnotherSeedOtherRaces) {
  const TempDir dir;
  ASSERT_EQ(Simulate(100, dir.path() / "first", {"--seed", "5"}).exit_status, 0);
  // An empty directory that is there already is taken as well as a new one.
  fs::create_directory(dir.path() / "second");
  const auto second = Simulate(100, dir.path() / "second", {"--seed", "5"});
  ASSERT_EQ(second.exit_status, 0) << second.err;
  ASSERT_EQ(Simulate(100, dir.path() / "other", {"--seed", "6"}).exit_status, 0);
  const auto first = FilesOf(dir.path() / "first");
  EXPECT_EQ(NamesOf(first), kWritten);
  EXPECT_TRUE(first == FilesOf(dir.path() / "second"));
  const auto other = FilesOf(dir.path() / "other");
  EXPECT_NE(first.at("card.csv"), other.at("card.csv"));
  EXPECT_NE(first.at("results.csv"), other.at("results.csv"));
  EXPECT_NE(second.out.find("Simulated 100 races of "), std::string::npos) << second.out;
  // Built beside OUT under a name of its own, and nothing of that is left.
  std::set<std::string> beside;
  for (const auto& entry : fs::directory_iterator(dir.path())) {
    beside.insert(entry.path().filename().string());
  }
  EXPECT_EQ(beside, (std::set<std::string>{"first", "second", "other"}));
}

// Recorded once: the distributions are the simulation's own, so a different machine, compiler
// or standard library must write these very bytes.
TEST(Simulate, TheDefaultSeedWritesTheRecordedRaces) {
  const TempDir dir;
  const auto run = Simulate(2, dir.path() / "out", {"--truth", (dir.path() / "truth.csv").string()});
  ASSERT_EQ(run.exit_status, 0) << run.err;
  const fs::path recorded = fs::path(SOURCE_TOP) / "tests" / "simulate" / "fixtures";
  EXPECT_EQ(FileBytes(dir.path() / "out" / "card.csv"), FileBytes(recorded / "two_races.csv"));
  EXPECT_EQ(FileBytes(dir.path() / "out" / "results.csv"),
            FileBytes(recorded / "two_results.csv"));
  EXPECT_EQ(FileBytes(dir.path() / "truth.csv"), FileBytes(recorded / "two_truth.csv"));
}

// A CSV text's records.
std::vector<std::vector<std::string>> RecordsOf(const std::string& text) {
  std::vector<std::vector<std::string>> records;
  cards::CsvParser parser([&](const cards::CsvRecord& record) {
    records.emplace_back(record.values.begin(), record.values.end());
    return true;
  });
  parser.Feed(text);
  EXPECT_FALSE(parser.Finish());
  return records;
}

// The card's rows by their header's names.
std::vector<std::map<std::string, std::string>> RowsOf(const std::string& text) {
  const std::vector<std::vector<std::string>> records = RecordsOf(text);
  std::vector<std::map<std::string, std::string>> rows;
  for (std::size_t r = 1; r < records.size(); ++r) {
    std::map<std::string, std::string>& row = rows.emplace_back();
    for (std::size_t c = 0; c < records[0].size(); ++c) row[records[0][c]] = records[r][c];
  }
  return rows;
}

// The records with the columns named left out.
std::vector<std::vector<std::string>> Without(const std::string& text,
                                              const std::set<std::string>& columns) {
  std::vector<std::vector<std::string>> records = RecordsOf(text);
  std::vector<std::size_t> dropped;
  for (std::size_t c = 0; c < records[0].size(); ++c) {
    if (columns.contains(records[0][c])) dropped.push_back(c);
  }
  for (std::vector<std::string>& record : records) {
    for (auto c = dropped.rbegin(); c != dropped.rend(); ++c) {
      record.erase(record.begin() + static_cast<std::ptrdiff_t>(*c));
    }
  }
  return records;
}

// The public's options, the truth file among them, draw nothing of their own: the card is the
// same but for today's odds, the results the same but for the pay-offs, whatever the public.
TEST(Simulate, ThePublicsOptionsChangeOnlyTheOddsAndThePayoffs) {
  const TempDir dir;
  ASSERT_EQ(Simulate(80, dir.path() / "plain").exit_status, 0);
  const std::string card = FileBytes(dir.path() / "plain" / "card.csv");
  const std::string results = FileBytes(dir.path() / "plain" / "results.csv");
  const std::set<std::string> payoffs = {"win", "quiniela", "perfecta", "trifecta"};
  const std::vector<std::vector<std::string>> options = {
      {"--public", "efficient"}, {"--public-noise", "0.8"}, {"--longshot-bias", "0.15"}};
  for (const std::vector<std::string>& option : options) {
    const fs::path out = dir.path() / option[0].substr(2);
    const auto run = Simulate(80, out, option);
    ASSERT_EQ(run.exit_status, 0) << run.err;
    const std::string other_card = FileBytes(out / "card.csv");
    EXPECT_NE(other_card, card) << option[0];
    EXPECT_EQ(Without(other_card, {"odds"}), Without(card, {"odds"})) << option[0];
    EXPECT_EQ(Without(FileBytes(out / "results.csv"), payoffs), Without(results, payoffs))
        << option[0];
  }
  const auto with_truth =
      Simulate(80, dir.path() / "truth", {"--truth", (dir.path() / "truth" / "chances.csv").string()});
  ASSERT_EQ(with_truth.exit_status, 0) << with_truth.err;
  EXPECT_EQ(FileBytes(dir.path() / "truth" / "card.csv"), card);
  EXPECT_EQ(FileBytes(dir.path() / "truth" / "results.csv"), results);
}

TEST(Simulate, TheDataDirectoryHoldsTheRecordOfEveryTrackAndDistanceTheCardNames) {
  const TempDir dir;
  const fs::path out = dir.path() / "out";
  ASSERT_EQ(Simulate(40, out).exit_status, 0);
  files::PosixFileSystem file_system;
  files::DataDirectory files(file_system, out.string());
  const tracks::TrackRecords records(files);
  std::set<std::int16_t> tracks;
  for (const auto& row : RowsOf(FileBytes(out / "card.csv"))) {
    const std::int16_t track = tracks::LookupTrackNumber(row.at("track_code"));
    const auto feet = static_cast<std::int16_t>(std::stoi(row.at("distance")));
    EXPECT_DOUBLE_EQ(records.RecordTime(track, feet), std::stod(row.at("track_record")))
        << row.at("race");
    const std::int16_t past_track = tracks::LookupTrackNumber(row.at("pp_track_code"));
    const int past_feet = std::stoi(row.at("pp_distance"));
    bool recorded = false;
    for (const tracks::TrackRecordEntry& entry : records.Read(past_track)) {
      recorded |= entry.size() == 12 && std::stoi(entry.str().substr(0, 4)) == past_feet;
    }
    EXPECT_TRUE(recorded) << row.at("race") << " " << row.at("name") << " line "
                          << row.at("line");
    tracks.insert(track);
    tracks.insert(past_track);
  }
  EXPECT_GE(tracks.size(), 3u) << "several tracks";
  // A track no race names keeps the empty record of a new data directory.
  for (std::int16_t track = 1; track <= 64; ++track) {
    if (tracks.contains(track)) continue;
    EXPECT_EQ(records.Read(track)[0].view(), tracks::kNoDistanceEntry) << track;
  }
}

// The truth file goes where FILE says: into OUT with the rest, or anywhere else once OUT is in
// place; a name simulate writes itself is refused, and a FILE that cannot be made fails the run.
TEST(Simulate, TheTruthFileGoesWhereItIsNamedAndFailsTheRunWhereItCannot) {
  const TempDir dir;
  // OUT written with its slash is the same directory.
  const fs::path inside = dir.path() / "inside";
  ASSERT_EQ(Simulate(20, inside.string() + "/", {"--truth", (inside / "truth.csv").string()})
                .exit_status,
            0);
  const std::string truth = FileBytes(inside / "truth.csv");
  EXPECT_EQ(truth.substr(0, 18), "race,post,chance\r\n");
  std::ofstream(dir.path() / "old.csv") << "an older file is replaced\n";
  ASSERT_EQ(Simulate(20, dir.path() / "beside", {"--truth", (dir.path() / "old.csv").string()})
                .exit_status,
            0);
  EXPECT_EQ(FileBytes(dir.path() / "old.csv"), truth);

  const auto refused = Simulate(20, dir.path() / "own", {"--truth", (dir.path() / "own" / "card.csv").string()});
  EXPECT_EQ(refused.exit_status, 1);
  EXPECT_NE(refused.err.find("simulate writes a file of that name itself"), std::string::npos)
      << refused.err;
  const auto nowhere =
      Simulate(20, dir.path() / "lost", {"--truth", (dir.path() / "no" / "truth.csv").string()});
  EXPECT_EQ(nowhere.exit_status, 1);
  EXPECT_NE(nowhere.err.find("No such file or directory"), std::string::npos) << nowhere.err;
  for (const char* left : {"own", "lost", "no"}) EXPECT_FALSE(fs::exists(dir.path() / left));
  for (const auto& entry : fs::directory_iterator(dir.path())) {
    EXPECT_NE(entry.path().filename().string()[0], '.') << entry.path();
  }
}

TEST(Simulate, AnOutThatIsNotANewOrEmptyDirectoryOrCannotBeMadeIsLeftAsItWas) {
  const TempDir dir;
  const fs::path full = dir.path() / "full";
  fs::create_directory(full);
  std::ofstream(full / "notes.txt") << "mine\n";
  const fs::path file = dir.path() / "file";
  std::ofstream(file) << "not a directory\n";
  struct Case {
    fs::path out;
    std::string_view message;
  };
  // The last cannot be made: a file stands in its way.
  for (const Case& refused : {Case{full, "is not empty: simulate writes into a new or empty "
                                         "directory only; nothing was written"},
                              Case{file, "is there and is not a directory; nothing was written"},
                              Case{file / "below", "Not a directory"}}) {
    const auto before = FilesOf(dir.path());
    const auto before_inside = FilesOf(full);
    const auto run = Simulate(10, refused.out);
    EXPECT_EQ(run.exit_status, 1) << refused.out;
    EXPECT_NE(run.err.find(refused.message), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_TRUE(FilesOf(dir.path()) == before) << refused.out;
    EXPECT_TRUE(FilesOf(full) == before_inside) << refused.out;
  }
}

// A write that fails half-way (the file size limit, which the shell sets) takes back all of it.
TEST(Simulate, AFailedWriteLeavesNothingAtOutNorBesideIt) {
  const TempDir dir;
  const fs::path out = dir.path() / "out";
  const std::string line = "ulimit -f 2000; trap '' XFSZ; exec " + std::string(HANDICAPPER_PATH) +
                           " simulate --races 2000 --out " + out.string();
  const auto run = testing_support::RunCaptured("/bin/sh", {"-c", line});
  EXPECT_EQ(run.exit_status, 1);
  EXPECT_NE(run.err.find("card.csv: cannot be written"), std::string::npos) << run.err;
  EXPECT_TRUE(FilesOf(dir.path()).empty());
}

// Run on a terminal, simulate shows its progress; interrupted by any of the three signals, it
// ends with 128 + the signal and leaves nothing at OUT, nor the directory it was building.
TEST(Simulate, AnInterruptedRunLeavesNothingAtOut) {
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    const TempDir dir;
    // The shell gives it the terminal for its standard error too, where the bar is drawn.
    const std::string line =
        "exec " + std::string(HANDICAPPER_PATH) + " simulate --races 400000 --out out 2>&1";
    // On one thread: the second it must run before its bar shows need not take every core.
    testing_support::PtyRun run(testing_support::PtyRun::Setup{
        "/bin/sh", {"-c", line}, dir.path().string(), 80, 25, {"HANDICAPPER_THREADS=1"}});
    ASSERT_TRUE(run.started());
    ASSERT_TRUE(run.ReadUntil([](const testing_support::Terminal& terminal) {
      return terminal.Shows("Simulating [");
    })) << "the progress bar";
    if (signal == SIGINT) {
      run.Send("\x03");  // as the user types it
    } else {
      kill(run.pid(), signal);
    }
    int status = 0;
    ASSERT_TRUE(run.WaitForExit(status));
    ASSERT_TRUE(WIFEXITED(status)) << signal;
    EXPECT_EQ(WEXITSTATUS(status), 128 + signal);
    EXPECT_TRUE(FilesOf(dir.path()).empty()) << signal;
  }
}

TEST(Simulate, ABadNumberOrOptionIsAUsageErrorThatWritesNothing) {
  const TempDir dir;
  const fs::path out = dir.path() / "out";
  const std::vector<std::vector<std::string>> lines = {
      {"--races", "0"},
      {"--races", "-3"},
      {"--races", "ten"},
      {"--races", "400001"},
      {},  // no --races
      {"--races", "5", "--seed", "-1"},
      {"--races", "5", "--public-noise", "-0.1"},
      {"--races", "5", "--public-noise", "nan"},
      {"--races", "5", "--public-noise", "1e3"},
      {"--races", "5", "--public", "shrewd"},
      {"--races", "5", "--public", "efficient", "--public-noise", "0.2"},
      {"--races", "5", "--longshot-bias", "1"},
      {"--races", "5", "--longshot-bias", "-0.95"},
  };
  for (const auto& options : lines) {
    std::vector<std::string> line = {"simulate", "--out", out.string()};
    line.insert(line.end(), options.begin(), options.end());
    const auto run = simulate_testing::Handicapper(line);
    std::string shown;
    for (const std::string& word : line) shown += word + " ";
    EXPECT_EQ(run.exit_status, 2) << shown;
    EXPECT_NE(run.err.find("\nTry 'handicapper simulate --help'.\n"), std::string::npos)
        << shown << "\n" << run.err;
    EXPECT_EQ(run.out, "") << shown;
    EXPECT_FALSE(fs::exists(out)) << shown;
  }
  const auto no_out = simulate_testing::Handicapper({"simulate", "--races", "5"});
  EXPECT_EQ(no_out.exit_status, 2);
}

TEST(Simulate, TheProgramsHelpNamesItAndItsOwnHelpGivesItsOptions) {
  const auto help = simulate_testing::Handicapper({"--help"});
  EXPECT_EQ(help.exit_status, 0);
  EXPECT_NE(help.out.find("  simulate  "), std::string::npos) << help.out;
  const auto own = simulate_testing::Handicapper({"simulate", "--help"});
  EXPECT_EQ(own.exit_status, 0);
  for (const char* option : {"--races N", "--seed S", "--out DIR", "--public-noise X",
                             "--public KIND", "--longshot-bias B", "--truth FILE"}) {
    EXPECT_NE(own.out.find(option), std::string::npos) << option << "\n" << own.out;
  }
}

}  // namespace
