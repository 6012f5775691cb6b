// A failed save's alert: the file in capitals and the cause in a few words, each whole inside
// the alert's window, the file on a line of its own where the two do not fit on one.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "entry/run_state.h"
#include "files/runtime_error.h"
#include "shell/failed_save.h"
#include "support/headless_session.h"
#include "support/started_toolkit.h"

namespace {

using files::RuntimeError;

TEST(FailedSave, TheAlertNamesTheFileAndTheCause) {
  struct Case {
    RuntimeError error;
    std::array<std::string, 3> lines;
  };
  const std::string any_key = "ANY KEY to continue...";
  const Case cases[] = {
      {RuntimeError::FromErrno(ENOSPC, files::Operation::kWrite, "dogindex.tmp"),
       {"Save failed.", "DOGINDEX.TMP: disk full.", any_key}},
      {RuntimeError::FromErrno(EIO, files::Operation::kFlush, "doginfo.dat"),
       {"Save failed.", "DOGINFO.DAT: write error.", any_key}},
      {RuntimeError::FromErrno(EACCES, files::Operation::kOpen, "dogindex.tmp"),
       {"Save failed.", "DOGINDEX.TMP: access denied.", any_key}},
      {RuntimeError::FromErrno(EROFS, files::Operation::kOpen, "dogindex.tmp"),
       {"Save failed.", "DOGINDEX.TMP: read-only disk.", any_key}},
      {RuntimeError::FromErrno(EIO, files::Operation::kRead, "DOGINDEX.DAT"),
       {"Save failed.", "DOGINDEX.DAT: read error.", any_key}},
      {RuntimeError(files::kErrorDiskRead, "doginfo.dat"),
       {"Save failed.", "DOGINFO.DAT: damaged.", any_key}},
      {RuntimeError::FromErrno(EIO, files::Operation::kFlush, "/home/user/races"),
       {"Save failed.", "DATA DIRECTORY: write error.", any_key}},
      {RuntimeError::FromErrno(EIO, files::Operation::kRename, "dogindex.tmp"),
       {"Save failed.", "DOGINDEX.TMP: disk error.", any_key}},
      // Too long for one line: the file goes up beside "Save failed".
      {RuntimeError::FromErrno(EMFILE, files::Operation::kOpen, "dogindex.dat"),
       {"Save failed: DOGINDEX.DAT", "too many open files.", any_key}},
      {RuntimeError::FromErrno(EFBIG, files::Operation::kWrite, "handicapper.lock"),
       {"Save failed: HANDICAPPER.LOCK", "file too large.", any_key}},
      // Thirty characters are a whole line of the box.
      {RuntimeError::FromErrno(EACCES, files::Operation::kFlush, "."),
       {"Save failed.", "DATA DIRECTORY: access denied.", any_key}},
      // Too long even for that: the prompt gives way.
      {RuntimeError::FromErrno(ENOSPC, files::Operation::kWrite, "a-much-longer-name.dat"),
       {"Save failed.", "A-MUCH-LONGER-NAME.DAT", "disk full."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error.what());
    EXPECT_EQ(SaveFailureLines(c.error), c.lines);
  }
}

// The text of the alert's window, (25,11)-(55,15), row by row, as it was shown.
std::vector<std::string> AlertWindow(const testing_support::HeadlessSession& session) {
  const auto& frame = session.backend.LastFrame();
  std::vector<std::string> rows;
  for (int row = 11; row <= 15; ++row) {
    std::string text;
    for (int column = 25; column <= 55; ++column) {
      text.push_back(static_cast<char>(frame[static_cast<std::size_t>(((row - 1) * 80 + column - 1) * 2)]));
    }
    rows.push_back(text);
  }
  return rows;
}

// Every cause, for every file a save writes and the directory: the alert holds the file's
// name and the cause whole, inside its window, the frame left as it is.
TEST(FailedSave, EveryCauseIsShownWholeInsideTheAlert) {
  struct Cause {
    int number;
    int system_error;
    const char* text;
  };
  const Cause causes[] = {
      {files::kErrorDiskWrite, ENOSPC, "disk full."},
      {files::kErrorDiskWrite, EDQUOT, "disk full."},
      {files::kErrorDiskWrite, EFBIG, "file too large."},
      {files::kErrorAccessDenied, EROFS, "read-only disk."},
      {files::kErrorAccessDenied, EACCES, "access denied."},
      {files::kErrorAccessDenied, EPERM, "access denied."},
      {files::kErrorAccessDenied, EISDIR, "a directory."},
      {files::kErrorPathNotFound, ELOOP, "a link."},
      {files::kErrorHardwareFailure, EEXIST, "in the way."},
      {files::kErrorFileNotFound, ENOENT, "missing."},
      {files::kErrorTooManyOpenFiles, EMFILE, "too many open files."},
      {files::kErrorTooManyOpenFiles, ENFILE, "too many open files."},
      {files::kErrorDiskRead, 0, "damaged."},
      {files::kErrorDiskRead, EIO, "read error."},
      {files::kErrorDiskWrite, EIO, "write error."},
      {files::kErrorAccessDenied, 0, "access denied."},
      {files::kErrorFileNotFound, 0, "missing."},
      {files::kErrorHardwareFailure, EXDEV, "disk error."},
  };
  struct File {
    const char* name;
    const char* shown;
  };
  const File files_saved[] = {
      {"doginfo.dat", "DOGINFO.DAT"},       {"DOGINDEX.DAT", "DOGINDEX.DAT"},
      {"dogindex.tmp", "DOGINDEX.TMP"},     {"handicapper.lock", "HANDICAPPER.LOCK"},
      {".", "DATA DIRECTORY"},              {"/home/user/races", "DATA DIRECTORY"},
  };
  for (const File& file : files_saved) {
    for (const Cause& cause : causes) {
      SCOPED_TRACE(std::string(file.name) + ": " + cause.text);
      testing_support::HeadlessSession session;
      std::vector<std::string> rows;
      {
        const testing_support::StartedToolkit toolkit;
        session.backend.Type(" ");
        EXPECT_FALSE(SaveOrAlert([&] { throw RuntimeError(cause.number, file.name, cause.system_error); }));
        rows = AlertWindow(session);
      }
      EXPECT_EQ(rows[0], "\xC9" + std::string(29, '\xCD') + "\xBB");
      EXPECT_EQ(rows[4], "\xC8" + std::string(29, '\xCD') + "\xBC");
      std::string text;
      for (int row = 1; row <= 3; ++row) text += rows[static_cast<std::size_t>(row)] + "\n";
      EXPECT_NE(text.find("Save failed"), std::string::npos) << text;
      EXPECT_NE(text.find(file.shown), std::string::npos) << text;
      EXPECT_NE(text.find(cause.text), std::string::npos) << text;
      EXPECT_FALSE(TheRunFlags.DataSaved);
    }
  }
}

}  // namespace
