// What one run of circle gives (its exit status, standard output and circle.out), and
// the paths the commands build.
#pragma once

#include <cstdint>

namespace circle {

inline constexpr std::uint16_t kPathSize = 4096;
// Room for everything a run can put on standard output (20 trace lines of at most 8
// bytes and the 33-byte message) and in circle.out (one radius and CR LF), with margin.
inline constexpr std::uint16_t kRunStdoutRoom = 1024;
inline constexpr std::uint16_t kRunOutRoom = 64;

// What one run of circle left: its exit status, the bytes of its standard output, and
// circle.out's bytes when it created the file.
struct CircleRunOutput {
    int status;
    std::uint8_t stdoutBytes[kRunStdoutRoom];
    std::uint16_t stdoutLength;
    bool outPresent;
    std::uint8_t outBytes[kRunOutRoom];
    std::uint16_t outLength;
};

// "directory", "/" and "name" into a buffer of kPathSize; false
// when it does not fit.
bool JoinPath(char* into, const char* directory, const char* name);

}  // namespace circle
