// The judged program run on one case as circle is run: in a fresh temporary directory
// holding the case's bytes as circle.in, with no arguments, standard input empty, the
// command's environment and limits; standard output and error captured (at most
// kOutputCap bytes each), circle.out read back; the program and every process it started
// ended at the time-out (a process group with the command as their subreaper on Linux,
// a job object on Windows).
#pragma once

#include <chrono>
#include <cstdint>

#include "trace/run_output.h"
#include "trace/verdict.h"

namespace circle {

// The most runs at once: on Windows one wait watches at most 64 processes.
#ifdef _WIN32
inline constexpr int kMostRunsAtOnce = 64;
#else
inline constexpr int kMostRunsAtOnce = 256;
#endif

struct ProgramRun {
    // The system's part.
    bool running;
    std::intptr_t process;  // the process id (its group's too), or the process handle
    std::intptr_t job;      // the job object on Windows
    std::intptr_t stdoutPipe;
    std::intptr_t stderrPipe;
    bool reaped;
    std::chrono::steady_clock::time_point deadline;
    int timeoutSeconds;
    char directory[kPathSize];
    // What it gave.
    bool timedOut;
    int signal;
    std::uint32_t status;
    std::uint8_t stdoutBytes[kKeptStdout];
    std::uint32_t stdoutLength;
    std::uint8_t errorLine[kKeptErrorLine];
    std::uint32_t errorLineLength;
    bool errorLineEnded;
    std::uint32_t stderrLength;
    bool outPresent;
    std::uint8_t outBytes[kKeptOut];
    std::uint32_t outLength;
};

// Makes the command the subreaper of what the runs start, where the system has one.
void PrepareRuns();
// The program named as a command names it (a name without a slash searched in PATH; on
// Windows as CreateProcess searches), as a path that holds from any directory; false when
// there is no such program or it is not executable.
bool ResolveProgram(const char* name, char* path);
// Why a run could not start when the system refused the new process: a state of the
// moment (under Wine, under load), worth another try.
inline constexpr char kCannotStartProcess[] = "cannot start a process";
// Starts the program on the bytes. nullptr, or why it could not start (an error of the
// command's own, never the program's).
const char* StartProgram(const char* program, const std::uint8_t* input, std::uint32_t count, int timeoutSeconds,
                         ProgramRun& run);
// Waits until one of the running runs has ended and its outputs are closed; its index, or
// -1 on a stop or with none running.
int AwaitProgram(ProgramRun* runs, int count);
// Reads circle.out back and removes the run's directory with all in it.
void FinishProgram(ProgramRun& run);
// On a stop: ends every running program and all it started, and removes their directories.
void EndPrograms(ProgramRun* runs, int count);
// What the ended run showed, for its verdict.
Observed ObservedOf(const ProgramRun& run);

}  // namespace circle
