// The runs as forked children, each the leader of a process group of its own, with the
// command as the subreaper of everything they start; their outputs come through pipes
// that one poll watches, with the wake-up of a stop or a child's end.
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "solver/program.h"
#include "trace/file_start.h"
#include "trace/host_files.h"
#include "trace/program_run.h"
#include "trace/stop_request.h"

extern char** environ;

namespace circle {
namespace {

using Clock = std::chrono::steady_clock;
// mkdtemp needs the six X at the end and replaces them in place, so run.directory then holds the
// real name.
constexpr char kDirectoryPattern[] = "circle-judge-XXXXXX";
constexpr char kDefaultTemporary[] = "/tmp";
constexpr char kNullDevice[] = "/dev/null";
// The exit status of a child that could not reach the program. Reap records it as the run's own
// status, since the fork had succeeded.
constexpr int kExecFailed = 127;
constexpr std::size_t kReadBlock = 65536;
// Two pipes for each of 256 runs and one slot for the wake-up: 513. It has to grow with
// kMostRunsAtOnce, as AwaitProgram's arrays are sized by it.
constexpr int kMostPolled = 2 * 256 + 1;
constexpr int kNoPipe = -1;

std::uint8_t block[kReadBlock];

int Fd(std::intptr_t value) { return static_cast<int>(value); }

// Directories can pass the X_OK test too, hence the test for a regular file.
bool Executable(const char* path) {
    struct stat status {};
    return ::stat(path, &status) == 0 && S_ISREG(status.st_mode) && ::access(path, X_OK) == 0;
}

// The path made absolute against the current directory.
bool Absolute(const char* path, char* into) {
    // The child changes directory before execve, so a relative path would no longer lead to the
    // program. snprintf returns the length it wanted, so a path that was cut gives false.
    if (path[0] == '/') return std::snprintf(into, kPathSize, "%s", path) < kPathSize;
    char current[kPathSize];
    if (!CurrentDirectory(current, sizeof current)) return false;
    const int length = std::snprintf(into, kPathSize, "%s/%s", current, path);
    return length > 0 && length < kPathSize;
}

// In the child: the case's directory, empty standard input, the pipes, the program.
[[noreturn]] void RunProgramIn(const char* program, const char* directory, int out, int err) {
    ::setpgid(0, 0);
    RestoreStartSignals();
    // The signal mask is kept across fork and execve: without this the program would start with
    // whatever signals the command had blocked.
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    const int input = ::open(kNullDevice, O_RDONLY);
    // The copies dup2 makes are not close-on-exec, so they stay open in the program while the
    // pipes' own descriptors close. _exit skips the stdio buffers copied from the command, which
    // would otherwise be written twice.
    if (::chdir(directory) != 0 || input < 0 || ::dup2(input, 0) < 0 || ::dup2(out, 1) < 0 || ::dup2(err, 2) < 0)
        ::_exit(kExecFailed);
    char* const arguments[] = {const_cast<char*>(program), nullptr};
    ::execve(program, arguments, environ);
    ::_exit(kExecFailed);
}

void RemoveTree(const char* path);

void RemoveEntry(const char* name, void* context) {
    char path[kPathSize];
    if (!JoinPath(path, static_cast<const char*>(context), name)) return;
    struct stat status {};
    // lstat looks at the link itself, so a link to a directory is unlinked and its target left
    // alone. A real directory first gets its owner's rights back, as the program may have removed
    // them and the entries could then not be listed or deleted.
    if (::lstat(path, &status) == 0 && S_ISDIR(status.st_mode)) {
        ::chmod(path, S_IRWXU);
        RemoveTree(path);
        return;
    }
    ::unlink(path);
}

void RemoveTree(const char* path) {
    // rmdir takes only an empty directory, so the entries go first. The path is passed as the
    // context from which RemoveEntry builds each full name.
    ListDirectory(path, RemoveEntry, const_cast<char*>(path));
    ::rmdir(path);
}

void ClosePipe(std::intptr_t& pipe) {
    if (pipe == kNoPipe) return;
    ::close(Fd(pipe));
    // Makes a second call do nothing, and is the mark Complete looks for.
    pipe = kNoPipe;
}

// A negative pid addresses the whole group, whose id is the child's pid.
void KillGroup(const ProgramRun& run) { ::kill(-static_cast<pid_t>(run.process), SIGKILL); }

// Takes what the pipe holds; closes it at its end, or when the output went past the cap
// (the run is then ended).
void Drain(ProgramRun& run, std::intptr_t& pipe, bool isStdout) {
    const ssize_t got = ::read(Fd(pipe), block, sizeof block);
    if (got < 0 && (errno == EINTR || errno == EAGAIN)) return;
    if (got <= 0) {
        ClosePipe(pipe);
        return;
    }
    const auto count = static_cast<std::uint32_t>(got);
    std::uint32_t& length = isStdout ? run.stdoutLength : run.stderrLength;
    if (isStdout) {
        // Bytes past kKeptStdout are counted but not kept. The length may grow only after this
        // loop, because it is the offset at which the block is stored.
        for (std::uint32_t i = 0; i < count && run.stdoutLength + i < kKeptStdout; ++i)
            run.stdoutBytes[run.stdoutLength + i] = block[i];
    } else {
        // The first line may come in several reads: "bad" and then " n\r\nmore" keep "bad n". What
        // exceeds kKeptErrorLine is dropped.
        for (std::uint32_t i = 0; i < count && !run.errorLineEnded; ++i) {
            if (block[i] == '\n' || block[i] == '\r') {
                run.errorLineEnded = true;
            } else if (run.errorLineLength < kKeptErrorLine) {
                run.errorLine[run.errorLineLength++] = block[i];
            }
        }
    }
    // The count stops at kOutputCap + 1, which is enough for a later test against the cap to see
    // that it was passed.
    length = length + count > kOutputCap ? kOutputCap + 1 : length + count;
    if (length > kOutputCap) {
        KillGroup(run);
        ClosePipe(pipe);
    }
}

// The child's end alone is not enough: output may still lie in the pipes, or a process it started
// may still be writing.
bool Complete(const ProgramRun& run) { return run.reaped && run.stdoutPipe == kNoPipe && run.stderrPipe == kNoPipe; }

// Reaps every child that has ended: a run's own child gives its status, and its group
// is ended with it; the others are processes a run started, which the subreaper collects.
void Reap(ProgramRun* runs, int count) {
    for (;;) {
        int status = 0;
        const pid_t pid = ::waitpid(-1, &status, WNOHANG);
        if (pid <= 0) return;
        for (int i = 0; i < count; ++i) {
            ProgramRun& run = runs[i];
            // A run already reaped is passed over, as the system may have given its pid to another
            // process since.
            if (!run.running || run.reaped || run.process != pid) continue;
            run.reaped = true;
            run.status = WIFEXITED(status) ? static_cast<std::uint32_t>(WEXITSTATUS(status)) : 0;
            // The SIGKILL sent at the time-out is the command's own and is not recorded as the
            // program's signal.
            if (WIFSIGNALED(status) && !run.timedOut) run.signal = WTERMSIG(status);
            KillGroup(run);
        }
    }
}

// Past its deadline a run is ended, and its outputs closed even where a process outside
// its group keeps them open.
void EndLate(ProgramRun& run, Clock::time_point now) {
    if (now < run.deadline) return;
    // The first call past the deadline kills, and a later one, after Reap has the child, closes
    // the pipes. A program that ended in time but left a pipe held open is closed here without
    // timedOut.
    if (!run.reaped) {
        run.timedOut = true;
        KillGroup(run);
    } else {
        ClosePipe(run.stdoutPipe);
        ClosePipe(run.stderrPipe);
    }
}

int MillisecondsUntil(Clock::time_point when, Clock::time_point now) {
    if (when <= now) return 0;
    // The cast drops the fraction, so 1 is added: with 0.4 ms left poll gets 1, not a 0 that would
    // make it return at once again and again.
    return static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(when - now).count()) + 1;
}

}  // namespace

// Without it (an old kernel) what a run leaves goes to init instead: its group still ends.
void PrepareRuns() { ::prctl(PR_SET_CHILD_SUBREAPER, 1); }

bool ResolveProgram(const char* name, char* path) {
    if (std::strchr(name, '/') != nullptr) return Absolute(name, path) && Executable(path);
    const char* search = std::getenv("PATH");
    if (search == nullptr) return false;
    for (const char* at = search;;) {
        const char* end = std::strchr(at, ':');
        const int length = end == nullptr ? static_cast<int>(std::strlen(at)) : static_cast<int>(end - at);
        char candidate[kPathSize];
        const int made = std::snprintf(candidate, sizeof candidate, "%.*s/%s", length, length == 0 ? "." : at, name);
        if (made > 0 && made < kPathSize && Executable(candidate) && Absolute(candidate, path)) return true;
        if (end == nullptr) return false;
        at = end + 1;
    }
}

const char* StartProgram(const char* program, const std::uint8_t* input, std::uint32_t count, int timeoutSeconds,
                         ProgramRun& run) {
    run = ProgramRun{};
    // 0 is a valid descriptor, so the zeroed fields must be set to kNoPipe.
    run.stdoutPipe = run.stderrPipe = kNoPipe;
    run.timeoutSeconds = timeoutSeconds;
    const char* temporary = std::getenv("TMPDIR");
    if (temporary == nullptr || temporary[0] == '\0') temporary = kDefaultTemporary;
    if (!JoinPath(run.directory, temporary, kDirectoryPattern) || ::mkdtemp(run.directory) == nullptr)
        return "cannot make a temporary directory for the run";
    char path[kPathSize];
    if (!JoinPath(path, run.directory, kInputName) || !WriteNewFile(path, input, count)) {
        RemoveTree(run.directory);
        return "cannot write circle.in in the run's temporary directory";
    }
    // -1 marks an end that was never opened: if the second pipe2 fails, only the first pair is
    // closed.
    int out[2] = {-1, -1};
    int err[2] = {-1, -1};
    // Close-on-exec keeps these pipes out of programs started for other runs, where a write end
    // held open would delay the end of this run's output.
    if (::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0) {
        for (const int fd : {out[0], out[1], err[0], err[1]})
            if (fd >= 0) ::close(fd);
        RemoveTree(run.directory);
        return "cannot make the pipes for the run";
    }
    // The parent closes its write ends at once, or its own copies would keep the pipes from
    // reaching their end. Both sides set the group, so it exists before KillGroup can need it.
    const pid_t pid = ::fork();
    if (pid == 0) RunProgramIn(program, run.directory, out[1], err[1]);
    ::close(out[1]);
    ::close(err[1]);
    if (pid < 0) {
        ::close(out[0]);
        ::close(err[0]);
        RemoveTree(run.directory);
        return kCannotStartProcess;
    }
    ::setpgid(pid, pid);  // as the child does: whichever comes first
    run.process = pid;
    run.stdoutPipe = out[0];
    run.stderrPipe = err[0];
    // Set only when everything has succeeded, so the loops over the runs skip a failed start.
    run.running = true;
    run.deadline = Clock::now() + std::chrono::seconds{timeoutSeconds};
    return nullptr;
}

// Each pass reaps, ends late runs and returns a complete one before it looks for a stop, and only
// then sleeps in poll. The returned run counts as running until FinishProgram, so without that
// call the next wait can return it again.
int AwaitProgram(ProgramRun* runs, int count) {
    for (;;) {
        Reap(runs, count);
        const Clock::time_point now = Clock::now();
        for (int i = 0; i < count; ++i) {
            if (!runs[i].running) continue;
            EndLate(runs[i], now);
            if (Complete(runs[i])) return i;
        }
        if (StopStatus() != 0) return -1;
        pollfd polled[kMostPolled];
        ProgramRun* owners[kMostPolled];
        bool isStdout[kMostPolled];
        int watched = 0;
        Clock::time_point next = now + std::chrono::hours{1};
        bool any = false;
        for (int i = 0; i < count; ++i) {
            ProgramRun& run = runs[i];
            if (!run.running) continue;
            any = true;
            if (run.deadline < next) next = run.deadline;
            for (const bool out : {true, false}) {
                const std::intptr_t pipe = out ? run.stdoutPipe : run.stderrPipe;
                if (pipe == kNoPipe) continue;
                polled[watched] = pollfd{Fd(pipe), POLLIN, 0};
                owners[watched] = &run;
                isStdout[watched++] = out;
            }
        }
        if (!any) return -1;
        // The wake-up takes the slot after the last pipe. It has no owner, so the loop over the
        // results ends before it.
        polled[watched] = pollfd{WakeDescriptor(), POLLIN, 0};
        const int ready = ::poll(polled, static_cast<nfds_t>(watched + 1), MillisecondsUntil(next, now));
        // After a time-out or an interrupted poll, the top of the loop does the reaping and ends
        // what is late.
        if (ready <= 0) continue;
        DrainWake();
        for (int k = 0; k < watched; ++k) {
            // Any event counts, not just POLLIN: a pipe with no writer left may report POLLHUP
            // alone, and Drain then reads the end and closes it.
            if (polled[k].revents == 0) continue;
            ProgramRun& run = *owners[k];
            Drain(run, isStdout[k] ? run.stdoutPipe : run.stderrPipe, isStdout[k]);
        }
    }
}

void FinishProgram(ProgramRun& run) {
    run.running = false;
    char path[kPathSize];
    run.outPresent = JoinPath(path, run.directory, kOutputName) && KindOf(path) == PathKind::File &&
                     ReadFileStart(path, run.outBytes, kKeptOut, &run.outLength);
    RemoveTree(run.directory);
}

void EndPrograms(ProgramRun* runs, int count) {
    // All groups are killed before any child is waited for, so the runs end side by side.
    for (int i = 0; i < count; ++i)
        if (runs[i].running) KillGroup(runs[i]);
    for (int i = 0; i < count; ++i) {
        ProgramRun& run = runs[i];
        if (!run.running) continue;
        // A child already reaped cannot be waited for again. The directory is removed after this
        // wait, so the program can no longer add files to it.
        while (!run.reaped && ::waitpid(static_cast<pid_t>(run.process), nullptr, 0) < 0 && errno == EINTR) {
        }
        ClosePipe(run.stdoutPipe);
        ClosePipe(run.stderrPipe);
        run.running = false;
        RemoveTree(run.directory);
    }
}

}  // namespace circle
