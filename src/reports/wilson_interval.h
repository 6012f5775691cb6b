// How sure a hit rate is: the 95 % Wilson score interval, which stays inside [0, 1] and is
// sound for few races and for rates near 0 or 1.
#pragma once

#include <optional>

#include "chances/scoring.h"

namespace reports {

using chances::Interval;

// The interval of `hits` in `races`; none for no races.
std::optional<Interval> WilsonInterval(long hits, long races);

}  // namespace reports
