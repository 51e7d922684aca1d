// circle's whole program run as a child process on a copy of one circle.in, in a fresh
// directory of its own, so that several runs can go at once: the run-time's state is
// the process's. What the run left is read back from that directory.
#pragma once

#include <cstdint>

namespace circle {

inline constexpr std::uint16_t kPathSize = 4096;
// Where a child cannot be a fork of this process (Windows), it is this executable started
// again with this one argument in the run's directory: it then runs circle's program.
inline constexpr char kRunCircleOption[] = "--run-circle";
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

// A run in progress; the fields are the system's.
struct CircleChild {
    bool running;
    std::intptr_t process;  // the process id, or the process handle
    int status;             // once it has ended
    char directory[kPathSize];
};

// The processors this process may run on (at least 1).
int AvailableProcessors();

// Copies the file input to circle.in in a fresh directory and starts circle there, its
// standard output going to a file beside it. Returns nullptr, or why it could not start.
const char* StartCircle(const char* input, CircleChild& child);

// Waits until one of the count children that are running ends; returns its index.
int AwaitCircle(CircleChild* children, int count);

// Reads back what the ended child left and removes its directory. Returns nullptr, or
// why it could not.
const char* CollectCircle(CircleChild& child, CircleRunOutput& output);

// The system's part of CollectCircle. The status of a child that could not set up its
// run (circle never ends with it).
inline constexpr int kChildFailure = 127;
inline constexpr char kRunStdoutName[] = "stdout";
// "directory" and the separator and "name" into a buffer of kPathSize; false when it
// does not fit.
bool JoinPath(char* into, const char* directory, const char* name);
// Up to room bytes of the file; false when it is absent. A file that holds more than
// room is cut, which the caller sees as a length of room.
bool ReadBack(const char* path, std::uint8_t* bytes, std::uint16_t room, std::uint16_t* length);
void RemoveFile(const char* path);
void RemoveEmptyDirectory(const char* path);
// Removes the directory with circle.in, circle.out and the standard output in it.
void RemoveRunDirectory(const char* directory);

}  // namespace circle
