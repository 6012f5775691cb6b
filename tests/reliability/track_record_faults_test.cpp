// recordbook's one write, of the edited track's record in TKREC.DAT, failed or cut short by a
// kill: the file keeps its size, the record is wholly old or wholly new, and no other track's
// records change.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data_layout.h"
#include "reliability/traced_run.h"

namespace {

using namespace reliability;

constexpr std::size_t kRecordBytes = 78;
constexpr std::size_t kTracks = 64;
constexpr std::size_t kEntryBytes = 13;  // a length byte and 12 characters
constexpr std::size_t kEditedTrack = 37;  // PL

// A track record entry as recordbook writes it: the distance in four, three blanks, the time.
std::string Entry(const std::string& text) {
  std::string entry(kEntryBytes, '\0');
  entry[0] = static_cast<char>(text.size());
  entry.replace(1, text.size(), text);
  return entry;
}

// Every track with records of its own; the edited one has its first row empty, which the edit
// fills, and a second row the edit keeps.
std::string StartingTrackRecords() {
  std::string file;
  for (std::size_t track = 1; track <= kTracks; ++track) {
    std::string record(kRecordBytes, '\0');
    if (track == kEditedTrack) {
      record.replace(kEntryBytes, kEntryBytes, Entry("1980   37.00"));
    } else {
      const std::string hundredths = std::to_string(100 + track).substr(1);
      record.replace(0, kEntryBytes, Entry("1650   30." + hundredths));
      record.replace(kEntryBytes, kEntryBytes, Entry(" 990   17." + hundredths));
    }
    file += record;
  }
  return file;
}

constexpr int kHighlight = 0 + 16 * 7;

bool WaitForHighlight(PtyRun& run, int column, int row) {
  return run.ReadUntil(
      [column, row](const Terminal& t) { return t.Attribute(column, row) == kHighlight; },
      kRunPatience);
}

// PL: 1650 in row 1 and 2310 in row 6, the record 29.75 for row 1, F10 and yes. The first and
// the last entry of the record change, so a record written in part is neither old nor new.
void EditOneTrack(PtyRun& run) {
  const auto fail = [](const char* what) { ADD_FAILURE() << "recordbook never showed " << what; };
  if (!run.ReadUntil([](const Terminal& t) { return t.Shows("Track code:"); }, kRunPatience)) {
    return fail("its form");
  }
  run.Send("pl");
  if (!WaitForHighlight(run, 45, 5)) return fail("the first distance");
  run.Send("1650");
  if (!WaitForHighlight(run, 45, 7)) return fail("the second distance");
  run.Send("\x1b[B\x1b[B\x1b[B\x1b[B");  // Down to row 6
  if (!WaitForHighlight(run, 45, 15)) return fail("the sixth distance");
  run.Send("2310");  // fills it; on to the record of row 1
  if (!WaitForHighlight(run, 54, 5)) return fail("the first record");
  run.Send("2975\x1b[21~");  // and F10
  if (!run.ReadUntil([](const Terminal& t) { return t.Shows("Change them?"); }, kRunPatience)) {
    return fail("its question");
  }
  run.Send("y");
}

std::string RecordOf(const std::string& file, std::size_t track) {
  return file.substr((track - 1) * kRecordBytes, kRecordBytes);
}

fs::path FreshDataDirectory(const testing_support::TempDir& place) {
  const fs::path directory = fs::canonical(place.path());
  if (!tools::LayOutDataDirectory(directory.string())) ADD_FAILURE() << "no data directory";
  PutFile(directory / "TKREC.DAT", StartingTrackRecords());
  return directory;
}

class TrackRecordWrite : public StraceTest {};

TEST_F(TrackRecordWrite, KeepsEveryRecordWholeWhenItFails) {
  const std::string before = StartingTrackRecords();
  ASSERT_EQ(before.size(), kTracks * kRecordBytes);
  const std::string calls = "pwrite64,write";
  const auto trace_in = [&](const fs::path& directory) {
    return Trace{calls, {(directory / "TKREC.DAT").string()}};
  };

  // A clean traced run: the writes there are to fail, and the file it makes.
  testing_support::TempDir clean_place;
  const fs::path clean = FreshDataDirectory(clean_place);
  const RunResult reference =
      RunTraced(strace_, RECORDBOOK_PATH, clean, trace_in(clean), Fault::None(), EditOneTrack);
  ASSERT_TRUE(reference.Exited(0)) << reference.DescribeStatus() << "\n" << reference.errors;
  ASSERT_EQ(reference.errors, "");
  ExpectTerminalRestored(reference);
  const std::string after = FileBytes(clean / "TKREC.DAT");
  ASSERT_EQ(after.size(), before.size());
  std::string edited(kRecordBytes, '\0');
  edited.replace(0, kEntryBytes, Entry("1650   29.75"));
  edited.replace(kEntryBytes, kEntryBytes, Entry("1980   37.00"));
  edited.replace(5 * kEntryBytes, kEntryBytes, Entry("2310   00.00"));
  std::string expected = before;
  expected.replace((kEditedTrack - 1) * kRecordBytes, kRecordBytes, edited);
  ASSERT_EQ(after, expected);
  const std::vector<LoggedCall> writes = LoggedCalls(reference.log, calls);
  ASSERT_FALSE(writes.empty()) << reference.log;

  const std::vector<Fault> faults = [&] {
    std::vector<Fault> all;
    for (int n = 1; n <= static_cast<int>(writes.size()); ++n) {
      all.push_back(Fault::Error("ENOSPC", n));
      all.push_back(Fault::Error("EIO", n));
      all.push_back(Fault::Kill(n));
    }
    return all;
  }();
  for (const Fault& fault : faults) {
    SCOPED_TRACE(fault.Describe());
    testing_support::TempDir place;
    const fs::path directory = FreshDataDirectory(place);
    const RunResult run =
        RunTraced(strace_, RECORDBOOK_PATH, directory, trace_in(directory), fault, EditOneTrack);
    const std::optional<LoggedCall> fired = FiredCall(run, calls, fault.kind);
    ASSERT_TRUE(fired.has_value()) << "the fault never fired";
    EXPECT_EQ(fired->number, fault.when);
    EXPECT_EQ(FileIn(directory, *fired), "TKREC.DAT");

    const std::string now = FileBytes(directory / "TKREC.DAT");
    ASSERT_EQ(now.size(), before.size());
    const std::string record = RecordOf(now, kEditedTrack);
    EXPECT_TRUE(record == RecordOf(before, kEditedTrack) || record == edited)
        << "the edited record is neither old nor new";
    for (std::size_t track = 1; track <= kTracks; ++track) {
      if (track == kEditedTrack) continue;
      EXPECT_EQ(RecordOf(now, track), RecordOf(before, track)) << "track " << track;
    }
    if (fault.kind == Fault::Kind::kKill) {
      EXPECT_TRUE(run.Killed()) << run.DescribeStatus();
      continue;
    }
    EXPECT_EQ(LoggedCalls(run.log, calls).size(), static_cast<std::size_t>(fault.when))
        << "written again after the failure:\n" << run.log;
    EXPECT_TRUE(run.Exited(101)) << run.DescribeStatus();
    EXPECT_TRUE(SameIgnoringCase(run.errors, Report(101, "disk write error", "TKREC.DAT")))
        << run.errors;
    ExpectTerminalRestored(run);
  }
}

}  // namespace
