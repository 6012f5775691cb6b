// The grades the simulated races are run in: from the grade table, the first grade of each
// class 1..8, lowest first, so that a step up the ladder is a step up in class.
#pragma once

#include <span>
#include <string_view>

#include "simulate/random_source.h"

namespace simulate {

std::span<const std::string_view> GradeLadder();
// A step of the ladder for today's race: the middle grades most often.
int DrawGradeStep(RandomSource& random);

}  // namespace simulate
