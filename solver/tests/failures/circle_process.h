// Runs the built circle executable as a child process in a scratch directory, with its
// standard output and error captured, and reports how it ended.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "runtime/testing/scratch_directory.h"

namespace circle::process {

using testing::ReadFile;
using testing::ScratchDirectory;
using testing::WriteFile;

// Where the child's standard output goes.
enum class Stdout {
    Pipe,            // captured
    RegularFile,     // a file beside the scratch directory, read back afterwards
    Closed,          // descriptor 1 closed
    FullPipe,        // captured, non-blocking, and full when the run starts: writes meet EAGAIN
    BlockedPipe,     // captured and full when the run starts: a write waits until the runner reads
    BrokenPipe,      // a pipe whose reading end is closed: writes raise SIGPIPE
    DeviceFull,      // /dev/full: every write fails with ENOSPC
    HungUpTerminal,  // a terminal whose master side is closed: every write fails with EIO
};

// The trace of a run: n's line, lines times.
inline std::string Trace(const std::string& n, int lines) {
    std::string trace;
    for (int i = 0; i < lines; ++i) trace += n + "\r\n";
    return trace;
}
// n = 5: 19 evaluations of the angle sum, radius 2.72.
inline const std::string kTraceOf5 = Trace("5", 19);
inline constexpr char kResultOf5[] = "2.72\r\n";

// The path of the executable under test.
const char* CircleExecutable();
// The command the executables under test run under (an emulator such as Wine), from the
// build; empty when they run directly.
std::vector<std::string> BuildWrapper();

struct RunOptions {
    Stdout stdoutTo = Stdout::Pipe;
    // The program and its arguments; the wrapper's words go before them.
    std::vector<std::string> command = {CircleExecutable()};
    std::vector<std::string> wrapper = BuildWrapper();
    // Runs in the child after the redirections, just before exec.
    std::function<void()> inChild;
    // Runs in the parent while the child runs, given its process id.
    std::function<void(pid_t)> whileRunning;
    std::chrono::seconds timeout{60};
};

struct Outcome {
    bool exited = false;      // ended through exit, not by a signal or the time-out
    int status = -1;          // its exit status
    int signal = 0;           // the signal that ended it, if one did
    bool timedOut = false;    // killed after the time-out
    std::string stdoutBytes;  // what the run put on standard output (pipes and RegularFile)
    std::string stderrBytes;  // what reached standard error
};

// Runs the command (circle by default) in directory, waits for it to end (killing it after the time-out).
Outcome RunCircle(const std::filesystem::path& directory, const RunOptions& options = {});

// Waits until the process has exec'd circle and sleeps in the kernel inside the system
// call with the given number (where /proc shows the call; else inside any call).
bool WaitUntilBlockedIn(pid_t pid, long syscallNumber, std::chrono::seconds limit = std::chrono::seconds{30});

// Opens the FIFO for writing once a reader has opened it, or returns -1 after the limit.
int OpenFifoWriter(const std::filesystem::path& fifo, std::chrono::seconds limit = std::chrono::seconds{30});

// In the child before exec: be traced, so that the parent can stop at a request.
void TraceMe();
// In the parent: follows the traced child's system calls up to the open of the named
// file, runs action there, before the open is carried out, and lets the child go on
// untraced. False when the child never opened the file.
bool AtOpenOf(pid_t pid, const std::string& name, const std::function<void()>& action);

// In the parent: follows the traced child's system calls to its end and returns the
// bytes of every write it asked to make to the descriptor, whether the write took them
// or not (a closed descriptor, a full device).
std::string WritesTo(pid_t pid, int fd);

}  // namespace circle::process
