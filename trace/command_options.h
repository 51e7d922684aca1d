// The options of --expect, --judge and --check: after the mode (and PROGRAM for
// --judge), options in any order, each value the next argument; "--" ends them, and so
// does the first argument that is not one of them.
#pragma once

#include <cstdint>

namespace circle {

inline constexpr unsigned kTsvOption = 1;
inline constexpr unsigned kOutOption = 2;
inline constexpr unsigned kJobsOption = 4;
inline constexpr unsigned kFromOption = 8;
inline constexpr unsigned kTimeoutOption = 16;

inline constexpr int kMostJobs = 256;
inline constexpr int kDefaultTimeout = 10;
inline constexpr int kLongestTimeout = 3600;

struct CommandOptions {
    bool valid;  // false: an option the command does not take, a value missing or refused
    bool tsv;
    const char* outDirectory;  // or nullptr
    int jobs;
    const char* fromList;  // or nullptr
    int timeout;           // seconds
    int firstOperand;
};

// Reads the options from argv[at] on; allowed is the set of options the command takes.
CommandOptions ReadCommandOptions(int argc, const char* const* argv, int at, unsigned allowed);

}  // namespace circle
