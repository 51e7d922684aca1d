// The radius search written as a bare loop of x87 operations: long double arithmetic,
// fsqrt and fpatan, and the Real6 rounding of every stored value inline. It gives the
// same radius as the program and sets the speed the program is held to.
#pragma once

namespace circle::bench {

// The lower end of the final interval for n chords, as the program finds it.
long double BareSearch(int n);

// How many chords the bare search has summed since the start.
extern long long bareChords;

}  // namespace circle::bench
