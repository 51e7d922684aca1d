// The program's loop ported plainly to double with the C library's square root and
// arctangent: no six-byte rounding, so not its bytes. A benchmark only, the yardstick of
// the software unit's speed.
#pragma once

namespace circle::bench {

// The angle sum of chords 1..n on a circle of radius x, in double.
double DoubleAngleSum(double x, int n);

// The search's 20 halvings over 0..10000 with that sum; calls trace(n) before every
// evaluation.
double DoubleSearch(int n, void (*trace)(int));

}  // namespace circle::bench
