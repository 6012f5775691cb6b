// e to a power from additions, multiplications and exact scalings alone, so that it gives the
// same bits everywhere (a library's exp may differ in its last bit, and so a pay-off in its
// last cent).
#pragma once

namespace simulate {

// e^x, to within a few parts in 10^16; x is held within +-700.
double PortableExp(double x);

}  // namespace simulate
