// simulate's files: the same seed gives the same bytes (here and on any machine: a small
// recorded run), the card's tracks are the data directory's, and what simulate refuses.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string_view>

#include "cards/csv_reader.h"
#include "files/file_system.h"
#include "simulate_fixture.h"
#include "support/temp_dir.h"
#include "tracks/track_codes.h"
#include "tracks/track_records.h"

namespace {

using simulate_testing::FilesOf;
using simulate_testing::Simulate;
using testing_support::FileBytes;
using testing_support::TempDir;

const std::set<std::string> kWritten = {"DOGINFO.DAT", "DOGINDEX.DAT", "PPSCREEN.DAT",
                                        "MENUSCRN.DAT", "TKREC.DAT",   "card.csv",
                                        "results.csv"};

std::set<std::string> NamesOf(const std::map<std::string, std::string>& files) {
  std::set<std::string> names;
  for (const auto& [name, bytes] : files) names.insert(name);
  return names;
}

TEST(Simulate, TheSameSeedWritesTheSameBytesAndAnotherSeedOtherRaces) {
  const TempDir dir;
  ASSERT_EQ(Simulate(200, dir.path() / "first", {"--seed", "5"}).exit_status, 0);
  // An empty directory that is there already is taken as well as a new one.
  std::filesystem::create_directory(dir.path() / "second");
  const auto second = Simulate(200, dir.path() / "second", {"--seed", "5"});
  ASSERT_EQ(second.exit_status, 0) << second.err;
  ASSERT_EQ(Simulate(200, dir.path() / "other", {"--seed", "6"}).exit_status, 0);
  const auto first = FilesOf(dir.path() / "first");
  EXPECT_EQ(NamesOf(first), kWritten);
  EXPECT_TRUE(first == FilesOf(dir.path() / "second"));
  const auto other = FilesOf(dir.path() / "other");
  EXPECT_NE(first.at("card.csv"), other.at("card.csv"));
  EXPECT_NE(first.at("results.csv"), other.at("results.csv"));
  EXPECT_NE(second.out.find("Simulated 200 races of "), std::string::npos) << second.out;
}

// Recorded once: the distributions are the simulation's own, so a different machine, compiler
// or standard library must write these very bytes.
TEST(Simulate, TheDefaultSeedWritesTheRecordedRaces) {
  const TempDir dir;
  const auto run = Simulate(2, dir.path() / "out");
  ASSERT_EQ(run.exit_status, 0) << run.err;
  const std::filesystem::path recorded = std::filesystem::path(SOURCE_TOP) / "tests" / "simulate" /
                                         "fixtures";
  EXPECT_EQ(FileBytes(dir.path() / "out" / "card.csv"), FileBytes(recorded / "two_races.csv"));
  EXPECT_EQ(FileBytes(dir.path() / "out" / "results.csv"),
            FileBytes(recorded / "two_results.csv"));
}

// The card's rows by their header's names.
std::vector<std::map<std::string, std::string>> RowsOf(const std::string& text) {
  std::vector<std::vector<std::string>> records;
  cards::CsvParser parser([&](const cards::CsvRecord& record) {
    records.emplace_back(record.values.begin(), record.values.end());
    return true;
  });
  parser.Feed(text);
  EXPECT_FALSE(parser.Finish());
  std::vector<std::map<std::string, std::string>> rows;
  for (std::size_t r = 1; r < records.size(); ++r) {
    std::map<std::string, std::string>& row = rows.emplace_back();
    for (std::size_t c = 0; c < records[0].size(); ++c) row[records[0][c]] = records[r][c];
  }
  return rows;
}

TEST(Simulate, TheDataDirectoryHoldsTheRecordOfEveryTrackAndDistanceTheCardNames) {
  const TempDir dir;
  const std::filesystem::path out = dir.path() / "out";
  ASSERT_EQ(Simulate(100, out).exit_status, 0);
  files::PosixFileSystem file_system;
  files::DataDirectory files(file_system, out.string());
  const TrackRecords records(files);
  std::set<std::int16_t> tracks;
  for (const auto& row : RowsOf(FileBytes(out / "card.csv"))) {
    const std::int16_t track = LookupTrackNumber(row.at("track_code"));
    const auto feet = static_cast<std::int16_t>(std::stoi(row.at("distance")));
    EXPECT_DOUBLE_EQ(records.RecordTime(track, feet), std::stod(row.at("track_record")))
        << row.at("race");
    const std::int16_t past_track = LookupTrackNumber(row.at("pp_track_code"));
    const int past_feet = std::stoi(row.at("pp_distance"));
    bool recorded = false;
    for (const TrackRecordEntry& entry : records.Read(past_track)) {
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
    EXPECT_EQ(records.Read(track)[0].view(), kNoDistanceEntry) << track;
  }
}

TEST(Simulate, AnOutThatIsNotANewOrEmptyDirectoryOrCannotBeMadeIsLeftAsItWas) {
  const TempDir dir;
  const std::filesystem::path full = dir.path() / "full";
  std::filesystem::create_directory(full);
  std::ofstream(full / "notes.txt") << "mine\n";
  const std::filesystem::path file = dir.path() / "file";
  std::ofstream(file) << "not a directory\n";
  struct Case {
    std::filesystem::path out;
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

TEST(Simulate, ABadNumberOfRacesIsAUsageErrorThatWritesNothing) {
  const TempDir dir;
  const std::filesystem::path out = dir.path() / "out";
  const std::vector<std::vector<std::string>> lines = {
      {"simulate", "--races", "0", "--out", out.string()},
      {"simulate", "--races", "-3", "--out", out.string()},
      {"simulate", "--races", "ten", "--out", out.string()},
      {"simulate", "--races", "100001", "--out", out.string()},
      {"simulate", "--out", out.string()},
      {"simulate", "--races", "5"},
      {"simulate", "--races", "5", "--seed", "-1", "--out", out.string()},
  };
  for (const auto& line : lines) {
    const auto run = simulate_testing::Handicapper(line);
    std::string shown;
    for (const std::string& word : line) shown += word + " ";
    EXPECT_EQ(run.exit_status, 2) << shown;
    EXPECT_NE(run.err.find("\nTry 'handicapper simulate --help'.\n"), std::string::npos)
        << shown << "\n" << run.err;
    EXPECT_EQ(run.out, "") << shown;
    EXPECT_FALSE(std::filesystem::exists(out)) << shown;
  }
}

}  // namespace

namespace {

TEST(Simulate, TheProgramsHelpNamesItAndItsOwnHelpGivesItsOptions) {
  const auto help = simulate_testing::Handicapper({"--help"});
  EXPECT_EQ(help.exit_status, 0);
  EXPECT_NE(help.out.find("  simulate  "), std::string::npos) << help.out;
  const auto own = simulate_testing::Handicapper({"simulate", "--help"});
  EXPECT_EQ(own.exit_status, 0);
  for (const char* option : {"--races N", "--seed S", "--out DIR"}) {
    EXPECT_NE(own.out.find(option), std::string::npos) << option << "\n" << own.out;
  }
}

}  // namespace
