// The race library drawing a box: the check must refuse this include.
#include "race/race.h"
#include "screen/boxes.h"
