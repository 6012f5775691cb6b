/*
 * Prepares a data directory for a run and answers questions about the frames recorded from it, for
 * which the constructor switches recording on.
 */
#include "support/handicapper_session.h"

#include <stdexcept>

#include "data_layout/data_layout.h"

namespace testing_support {

DataDirectorySession::DataDirectorySession() {
  if (!data_layout::LayOutDataDirectory(dir.path().string())) throw std::runtime_error("mkdata failed");
  session.backend.record_frames = true;
}

bool DataDirectorySession::Showed(int row, const std::string& text) const {
  return TimesShown(row, text) > 0;
}

int DataDirectorySession::TimesShown(int row, const std::string& text) const {
  int times = 0;
  bool previous = false;
  for (const auto& frame : session.backend.Frames()) {
    const bool shows = RowShows(frame.cells, row, text);
    // Frames that read absent, shown, shown, absent, shown count 2: a frame adds one just when the
    // frame before it lacked the text.
    if (shows && !previous) ++times;
    previous = shows;
  }
  return times;
}

}  // namespace testing_support
