// How many threads a command may start, counting every stage of its work: HANDICAPPER_THREADS
// when it is a number from 1 up, else the cores the process may run on (its CPU set, which
// `taskset` can make fewer than the machine's). 1 means none: everything on the calling thread.
#pragma once

namespace base {

unsigned ThreadBudget();

}  // namespace base
