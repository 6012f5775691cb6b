// The second line of a failed save's alert: the file in capitals and the cause in a few words,
// never longer than the alert's 30 characters.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "platform/runtime_error.h"
#include "shell/failed_save.h"

namespace {

using platform::RuntimeError;

// Feeds SaveFailureLine a table of errors and compares the whole returned line, so wording,
// capitals, punctuation and length are pinned together.
TEST(FailedSave, TheAlertNamesTheFileAndTheCause) {
  struct Case {
    RuntimeError error;
    const char* line;
  };
  // The operation matters as well as the errno: EIO gives "write error" after a flush, "read
  // error" after a read and "disk error" after a rename. A path of "." or an absolute directory is
  // shown as DATA DIRECTORY. The last row pins the cut: 22 characters of name, 2 for the colon and
  // space, then 6 of the cause make 30.
  const Case cases[] = {
      {RuntimeError::FromErrno(ENOSPC, platform::Operation::kWrite, "dogindex.tmp"),
       "DOGINDEX.TMP: disk full."},
      {RuntimeError::FromErrno(EIO, platform::Operation::kFlush, "doginfo.dat"),
       "DOGINFO.DAT: write error."},
      {RuntimeError::FromErrno(EACCES, platform::Operation::kOpen, "dogindex.tmp"),
       "DOGINDEX.TMP: access denied."},
      {RuntimeError::FromErrno(EROFS, platform::Operation::kOpen, "dogindex.tmp"),
       "DOGINDEX.TMP: read-only disk."},
      {RuntimeError::FromErrno(EIO, platform::Operation::kRead, "DOGINDEX.DAT"),
       "DOGINDEX.DAT: read error."},
      {RuntimeError(platform::kErrorDiskRead, "doginfo.dat"), "DOGINFO.DAT: damaged."},
      {RuntimeError(platform::kErrorDiskWrite, "doginfo.dat"), "DOGINFO.DAT: write error."},
      {RuntimeError::FromErrno(EIO, platform::Operation::kFlush, "."),
       "DATA DIRECTORY: write error."},
      {RuntimeError::FromErrno(EIO, platform::Operation::kFlush, "/home/user/races"),
       "DATA DIRECTORY: write error."},
      {RuntimeError::FromErrno(EIO, platform::Operation::kRename, "dogindex.tmp"),
       "DOGINDEX.TMP: disk error."},
      {RuntimeError::FromErrno(ENOSPC, platform::Operation::kWrite, "a-much-longer-name.dat"),
       "A-MUCH-LONGER-NAME.DAT: disk f"},
  };
  for (const Case& c : cases) {
    // Adds the error's own text to a failure, since all cases share one assertion.
    SCOPED_TRACE(c.error.what());
    EXPECT_EQ(SaveFailureLine(c.error), c.line);
  }
}

}  // namespace
