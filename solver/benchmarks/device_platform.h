// The platform of the in-process benchmarks: standard output a character device that
// takes every byte; nothing else is used.
#pragma once

#include <cstdint>

namespace circle::bench {

// Installs it, starts the run-time and sets n, as the main body would before the search.
void PrepareProgram(std::int16_t chords);

}  // namespace circle::bench
