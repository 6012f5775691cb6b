// recordbook's rewrite of TKREC.DAT, through tkrec.tmp, with one of its writes, flushes or its
// rename failed or cut short by a kill: the file keeps its size, the record is wholly old or
// wholly new, no other track's records change, and an error leaves no tkrec.tmp and is reported
// as the run-time error it is.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data_layout/data_layout.h"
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
  if (!data_layout::LayOutDataDirectory(directory.string())) ADD_FAILURE() << "no data directory";
  PutFile(directory / "TKREC.DAT", StartingTrackRecords());
  return directory;
}

// The calls the rewrite makes, on the files it makes them on.
const Calls kWrites{"pwrite64,write", {"tkrec.tmp", "TKREC.DAT"}};
const Calls kFlushes{"fsync,fdatasync", {"tkrec.tmp", "TKREC.DAT", "."}};
const Calls kOwners{"fchown", {"tkrec.tmp"}};
const Calls kModes{"fchmod", {"tkrec.tmp"}};
const Calls kRenames{"rename,renameat,renameat2", {}};  // a path does not match a rename onto it
const RewriteCalls kRewrite{kWrites, kFlushes, kOwners, kModes, kRenames};

// The edited record as the clean run writes it.
std::string EditedRecord() {
  std::string edited(kRecordBytes, '\0');
  edited.replace(0, kEntryBytes, Entry("1650   29.75"));
  edited.replace(kEntryBytes, kEntryBytes, Entry("1980   37.00"));
  edited.replace(5 * kEntryBytes, kEntryBytes, Entry("2310   00.00"));
  return edited;
}

class TrackRecordWrite : public StraceTest, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(TrackRecordWrite, KeepsEveryRecordWholeWhenItFails) {
  const FaultCase& fault_case = GetParam();
  const std::string calls = fault_case.calls->calls;
  const std::string before = StartingTrackRecords();
  ASSERT_EQ(before.size(), kTracks * kRecordBytes);

  // A clean traced run: the calls there are to fail, and the file it makes, with the mode the
  // user gave the old one.
  testing_support::TempDir clean_place;
  const fs::path clean = FreshDataDirectory(clean_place);
  const fs::perms mode = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read;
  fs::permissions(clean / "TKREC.DAT", mode);
  const RunResult reference = RunTraced(strace_, RECORDBOOK_PATH, clean,
                                        TraceIn(clean, *fault_case.calls), Fault::None(),
                                        EditOneTrack);
  ASSERT_TRUE(reference.Exited(0)) << reference.DescribeStatus() << "\n" << reference.errors;
  ASSERT_EQ(reference.errors, "");
  ExpectTerminalRestored(reference);
  const std::string after = FileBytes(clean / "TKREC.DAT");
  std::string expected = before;
  expected.replace((kEditedTrack - 1) * kRecordBytes, kRecordBytes, EditedRecord());
  ASSERT_EQ(after, expected);
  EXPECT_EQ(fs::status(clean / "TKREC.DAT").permissions(), mode);
  EXPECT_FALSE(HasFileIgnoringCase(clean, "tkrec.tmp"));
  const std::vector<std::string> targets = Targets(reference.log, calls, clean);
  ASSERT_FALSE(targets.empty()) << reference.log;

  AtEachCall(fault_case, targets, [&](const Fault& fault, const std::string& target,
                                      const std::string& file) {
    testing_support::TempDir place;
    const fs::path directory = FreshDataDirectory(place);
    const RunResult run = RunTraced(strace_, RECORDBOOK_PATH, directory,
                                    TraceIn(directory, *fault_case.calls), fault, EditOneTrack);
    ASSERT_TRUE(FiredAt(run, calls, fault, directory, target));

    const std::string now = FileBytes(directory / "TKREC.DAT");
    ASSERT_EQ(now.size(), before.size());
    const std::string record = RecordOf(now, kEditedTrack);
    // The directory is flushed only once the new file has the name.
    if (file == "." || fault_case.kind == Fault::Kind::kKill) {
      EXPECT_TRUE(record == RecordOf(before, kEditedTrack) || record == EditedRecord())
          << "the edited record is neither old nor new";
    } else {
      EXPECT_EQ(record, RecordOf(before, kEditedTrack)) << "the edited record is not the old one";
    }
    for (std::size_t track = 1; track <= kTracks; ++track) {
      if (track == kEditedTrack) continue;
      EXPECT_EQ(RecordOf(now, track), RecordOf(before, track)) << "track " << track;
    }
    if (fault_case.kind == Fault::Kind::kKill) {
      EXPECT_TRUE(run.Killed()) << run.DescribeStatus();
      return;
    }
    EXPECT_FALSE(HasFileIgnoringCase(directory, "tkrec.tmp")) << "tkrec.tmp left behind";
    EXPECT_EQ(LoggedCalls(run.log, calls).size(), static_cast<std::size_t>(fault.when))
        << "calls after the failed one:\n" << run.log;
    EXPECT_TRUE(run.Exited(fault_case.number)) << run.DescribeStatus();
    EXPECT_TRUE(SameIgnoringCase(run.errors, Report(fault_case.number, fault_case.text, file)))
        << run.errors;
    ExpectTerminalRestored(run);
  });
}

INSTANTIATE_TEST_SUITE_P(EachCallOfTheRewrite, TrackRecordWrite,
                         ::testing::ValuesIn(FaultTable(kRewrite)), CaseName);

}  // namespace
