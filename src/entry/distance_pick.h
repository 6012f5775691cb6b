// F3 in a DIST box: the pick list of the distances TKREC.DAT holds for a track.
#pragma once

#include <string_view>

#include "base/text.h"

class StatusLine;

// Lists the filled entries of the track named by the first two characters of `code` and returns
// the first four characters of the one chosen. An unknown code is reported in an alert, a
// record with no filled entry gets a beep; both return four blanks.
Text<4> PickTrackDistance(std::string_view code, StatusLine& status_line);
