// e to a power and the natural logarithm from additions, multiplications, divisions and exact
// scalings alone, so that they give the same bits everywhere (a library's exp and log may differ
// in their last bit, and so a pay-off in its last cent).
#pragma once

namespace simulate {

// e^x, to within a few parts in 10^16; x is held within +-700.
double PortableExp(double x);
// ln x of a finite x > 0, to within a few parts in 10^16.
double PortableLog(double x);

}  // namespace simulate
