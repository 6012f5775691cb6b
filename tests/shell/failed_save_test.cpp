// The second line of a failed save's alert: the file in capitals and the cause in a few words,
// never longer than the alert's 30 characters.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "files/runtime_error.h"
#include "shell/failed_save.h"

namespace {

using files::RuntimeError;

TEST(FailedSave, TheAlertNamesTheFileAndTheCause) {
  struct Case {
    RuntimeError error;
    const char* line;
  };
  const Case cases[] = {
      {RuntimeError::FromErrno(ENOSPC, files::Operation::kWrite, "dogindex.tmp"),
       "DOGINDEX.TMP: disk full."},
      {RuntimeError::FromErrno(EIO, files::Operation::kFlush, "doginfo.dat"),
       "DOGINFO.DAT: write error."},
      {RuntimeError::FromErrno(EACCES, files::Operation::kOpen, "dogindex.tmp"),
       "DOGINDEX.TMP: access denied."},
      {RuntimeError::FromErrno(EROFS, files::Operation::kOpen, "dogindex.tmp"),
       "DOGINDEX.TMP: read-only disk."},
      {RuntimeError::FromErrno(EIO, files::Operation::kRead, "DOGINDEX.DAT"),
       "DOGINDEX.DAT: read error."},
      {RuntimeError(files::kErrorDiskRead, "doginfo.dat"), "DOGINFO.DAT: damaged."},
      {RuntimeError(files::kErrorDiskWrite, "doginfo.dat"), "DOGINFO.DAT: write error."},
      {RuntimeError::FromErrno(EIO, files::Operation::kFlush, "."),
       "DATA DIRECTORY: write error."},
      {RuntimeError::FromErrno(EIO, files::Operation::kFlush, "/home/user/races"),
       "DATA DIRECTORY: write error."},
      {RuntimeError::FromErrno(EIO, files::Operation::kRename, "dogindex.tmp"),
       "DOGINDEX.TMP: disk error."},
      {RuntimeError::FromErrno(ENOSPC, files::Operation::kWrite, "a-much-longer-name.dat"),
       "A-MUCH-LONGER-NAME.DAT: disk f"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error.what());
    EXPECT_EQ(SaveFailureLine(c.error), c.line);
  }
}

}  // namespace
