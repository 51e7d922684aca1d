// Runs a built executable as a child process in a directory of the test's choosing and
// reports how it ended: exit status or signal, what reached standard output and error,
// and, when it was traced, what it asked of the kernel.
#pragma once

#include <sys/resource.h>
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace circle::testing {

// Where the child's standard output goes.
enum class Stdout {
    Pipe,            // captured
    RegularFile,     // a file beside the working directory, read back afterwards
    Terminal,        // a pseudo-terminal in raw mode, so that the bytes arrive unchanged; captured
    Closed,          // descriptor 1 closed
    FullPipe,        // captured, non-blocking, and full when the run starts: writes meet EAGAIN
    BlockedPipe,     // captured and full when the run starts: a write waits until the runner reads
    BrokenPipe,      // a pipe whose reading end is closed: writes raise SIGPIPE
    DeviceFull,      // /dev/full: every write fails with ENOSPC
    HungUpTerminal,  // a terminal whose master side is closed: every write fails with EIO
};

// Whether the kind of standard output is read back into ChildOutcome::stdoutBytes.
bool Captured(Stdout kind);

// Follows the child's system calls up to the open of the named file and runs action
// there, given the child's process id, before the open is carried out; the child then
// goes on untraced.
struct StopAtOpen {
    std::string name;
    std::function<void(pid_t)> action;
};

struct ChildOptions {
    std::filesystem::path executable;
    std::vector<std::string> arguments = {};
    std::filesystem::path directory = ".";  // the working directory
    // Variables set (a value) or removed (none) in the environment the child inherits;
    // any name that holds no '=' ("87" too).
    std::vector<std::pair<std::string, std::optional<std::string>>> environment = {};
    Stdout stdoutTo = Stdout::Pipe;
    std::chrono::seconds timeout{60};  // then the child is killed
    // Resource limits set in the child before exec, soft and hard limit alike.
    std::vector<std::pair<int, rlim_t>> limits = {};
    // A command the executable runs under ("valgrind", "qemu-aarch64", "wine"), searched
    // on PATH; the executable and its arguments follow it.
    std::vector<std::string> wrapper = {};
    // Runs in the child after the redirections and limits, just before exec; false when
    // the child cannot set up the condition under test (ChildOutcome::setupUnavailable).
    std::function<bool()> inChild = {};
    // Runs in the parent while the child runs, given its process id. Exclusive with the
    // tracing options below.
    std::function<void(pid_t)> whileRunning = {};
    // Tracing; at most one of them. The traced process is the first one exec'd: the
    // wrapper where there is one.
    std::optional<StopAtOpen> stopAtOpen = {};
    // Collects the bytes of every write the child asks to make to this descriptor,
    // whether the write takes them or not (a closed descriptor, a full device).
    std::optional<int> collectWritesTo = {};
};

struct ChildOutcome {
    bool exited = false;            // ended through exit, not by a signal or the time-out
    int status = -1;                // its exit status
    int signal = 0;                 // the signal that ended it, if one did
    bool timedOut = false;          // killed after the time-out
    bool setupUnavailable = false;  // a limit or inChild could not be set up; nothing ran
    std::string stdoutBytes;        // what the run put on a captured standard output
    std::string stderrBytes;        // what reached standard error
    bool stoppedAtOpen = false;     // stopAtOpen met the open and ran its action
    std::string writes;             // for collectWritesTo

    // The status as a shell reports it: 128 + the signal for a run a signal ended.
    int ShellStatus() const { return signal != 0 ? 128 + signal : status; }
};

// What Wine says on standard error, exiting with kWineStartFailureStatus, when under load
// it fails to set up a new process before the program runs.
inline constexpr std::string_view kWineStartFailure = "wine: failed to map the shared user data";
inline constexpr int kWineStartFailureStatus = 1;
// The runs in all of a child that Wine failed to start.
inline constexpr int kWineStartAttempts = 3;

// Runs the child and waits for it to end, killing it after the time-out. A run under a
// wrapper that ends with kWineStartFailureStatus, nothing on standard output and
// kWineStartFailure on standard error never reached the program: it is made again, up
// to kWineStartAttempts runs in all, each retry said on standard output.
ChildOutcome RunChild(const ChildOptions& options);

// Waits until the process runs the executable and sleeps in the kernel inside the system
// call with the given number (where /proc shows the call; else inside any call).
bool WaitUntilBlockedIn(pid_t pid, const std::filesystem::path& executable, long syscallNumber,
                        std::chrono::seconds limit = std::chrono::seconds{30});

// Waits until a thread of the process sleeps in the kernel in a write to its standard
// output, then sends the signal and waits until the process has taken it: the signal is
// no longer pending, a thread that slept in the write has run since and sleeps in it
// again, and no thread is left of those that taking it started (Wine starts one for each
// console event). True too when the process has ended; false past the limit.
bool SignalWhileWritingToStdout(pid_t pid, int signal, std::chrono::seconds limit = std::chrono::seconds{30});

// Opens the FIFO for writing once a reader has opened it, or returns -1 after the limit.
int OpenFifoWriter(const std::filesystem::path& fifo, std::chrono::seconds limit = std::chrono::seconds{30});

}  // namespace circle::testing
