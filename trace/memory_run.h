// circle's whole program run inside this process, on a platform that holds its files in
// memory: circle.in is the case's file, read only as far as the program reads it;
// circle.out and standard output are kept; standard input is empty; the environment is
// the process's own. Nothing of the run touches the file system, so no state of the
// machine (a full disk, a closed descriptor, a limit) can change what it gives.
#pragma once

#include <cstdint>

#include "trace/host_files.h"
#include "trace/run_output.h"

namespace circle {

// A case whose number has not ended within this many bytes is not run.
inline constexpr std::uint32_t kLongestCase = 16u << 20;

enum class MemoryRunEnd : std::uint8_t { Ended, InputTooLong, InputUnreadable, Stopped, OutputTooLong };

// Runs the program on the open file; output holds what the run gave when it Ended, and
// *n the number it read, or nullopt-like false in *numberRead where it refused it.
MemoryRunEnd RunInMemory(HostFile input, CircleRunOutput& output, bool* numberRead, std::int16_t* n);
// The same with circle.in's bytes given whole.
MemoryRunEnd RunInMemory(const std::uint8_t* bytes, std::uint32_t count, CircleRunOutput& output, bool* numberRead,
                         std::int16_t* n);

}  // namespace circle
