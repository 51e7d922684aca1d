#include "runtime/testing/child_process/child_process.h"

#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ptrace.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <thread>

#include "runtime/testing/scratch_directory/scratch_directory.h"

extern char** environ;

namespace circle::testing {
namespace {

constexpr int kExecFailed = 127;
constexpr char kSetupFailed = 'S';
constexpr auto kPollStep = std::chrono::milliseconds{10};
// Between looks at a signal on its way: short, as a storm sends thousands one by one.
constexpr auto kSignalPollStep = std::chrono::microseconds{100};
constexpr int kSmallPipe = 4096;

[[noreturn]] void Fail(const std::string& what) { throw std::runtime_error(what + ": " + std::strerror(errno)); }

struct Pipe {
    int readEnd = -1;
    int writeEnd = -1;
    Pipe() {
        int ends[2];
        if (::pipe2(ends, O_CLOEXEC) != 0) Fail("pipe2");
        readEnd = ends[0];
        writeEnd = ends[1];
    }
};

struct Terminal {
    int master = -1;
    int slave = -1;
};

Terminal OpenTerminal() {
    Terminal terminal;
    terminal.master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (terminal.master < 0 || ::grantpt(terminal.master) != 0 || ::unlockpt(terminal.master) != 0)
        Fail("posix_openpt");
    terminal.slave = ::open(::ptsname(terminal.master), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (terminal.slave < 0) Fail("open terminal");
    return terminal;
}

// Makes the pipe non-blocking and fills it; returns how many bytes it took.
std::size_t Fill(const Pipe& pipe) {
    ::fcntl(pipe.writeEnd, F_SETPIPE_SZ, kSmallPipe);
    ::fcntl(pipe.writeEnd, F_SETFL, O_NONBLOCK);
    const std::string filler(kSmallPipe, 'x');
    std::size_t filled = 0;
    for (ssize_t put; (put = ::write(pipe.writeEnd, filler.data(), filler.size())) > 0;)
        filled += static_cast<std::size_t>(put);
    return filled;
}

// The child's standard output as the parent sets it up: the descriptor the child gets
// (-1 for none) and the one the parent reads (-1 for none).
struct StdoutEnds {
    int child = -1;
    int reader = -1;
    std::size_t prefilled = 0;  // filler bytes ahead of the run's own
};

StdoutEnds OpenStdout(Stdout kind, const std::string& filePath) {
    switch (kind) {
        case Stdout::Pipe: {
            const Pipe pipe;
            return {pipe.writeEnd, pipe.readEnd};
        }
        case Stdout::FullPipe: {
            const Pipe pipe;
            const std::size_t prefilled = Fill(pipe);
            return {pipe.writeEnd, pipe.readEnd, prefilled};
        }
        case Stdout::BlockedPipe: {
            const Pipe pipe;
            const std::size_t prefilled = Fill(pipe);
            ::fcntl(pipe.writeEnd, F_SETFL, 0);
            return {pipe.writeEnd, pipe.readEnd, prefilled};
        }
        case Stdout::BrokenPipe: {
            const Pipe broken;
            ::close(broken.readEnd);
            return {broken.writeEnd, -1};
        }
        case Stdout::RegularFile:
            return {::open(filePath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644), -1};
        case Stdout::Terminal: {
            const Terminal terminal = OpenTerminal();
            termios mode{};
            ::tcgetattr(terminal.slave, &mode);
            ::cfmakeraw(&mode);
            ::tcsetattr(terminal.slave, TCSANOW, &mode);
            return {terminal.slave, terminal.master};
        }
        case Stdout::DeviceFull:
            return {::open("/dev/full", O_WRONLY | O_CLOEXEC), -1};
        case Stdout::HungUpTerminal: {
            // The slave descriptor stays open; every write to it fails with EIO.
            const Terminal terminal = OpenTerminal();
            ::close(terminal.master);
            return {terminal.slave, -1};
        }
        case Stdout::Closed:
            return {};
    }
    return {};
}

// The child's environment: this process's, with the options' changes.
std::vector<std::string> ChildEnvironment(const ChildOptions& options) {
    std::vector<std::string> entries;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string_view text(*entry);
        bool changed = false;
        for (const auto& [name, value] : options.environment)
            changed = changed || (text.size() > name.size() && text.starts_with(name) && text[name.size()] == '=');
        if (!changed) entries.emplace_back(text);
    }
    for (const auto& [name, value] : options.environment)
        if (value) entries.push_back(name + "=" + *value);
    return entries;
}

std::vector<char*> Pointers(std::vector<std::string>& strings) {
    std::vector<char*> pointers;
    for (std::string& s : strings) pointers.push_back(s.data());
    pointers.push_back(nullptr);
    return pointers;
}

struct Command {
    std::vector<std::string> argv;
    std::vector<std::string> envp;
    std::vector<char*> argvPointers;
    std::vector<char*> envpPointers;
};

Command CommandOf(const ChildOptions& options) {
    Command command;
    command.argv = options.wrapper;
    command.argv.push_back(options.executable.string());
    command.argv.insert(command.argv.end(), options.arguments.begin(), options.arguments.end());
    command.envp = ChildEnvironment(options);
    command.argvPointers = Pointers(command.argv);
    command.envpPointers = Pointers(command.envp);
    return command;
}

// The file a RegularFile standard output goes to: beside the working directory, so that
// the run does not see it.
std::string StdoutFileBeside(const std::filesystem::path& directory) {
    std::filesystem::path path = std::filesystem::absolute(directory).lexically_normal();
    if (!path.has_filename()) path = path.parent_path();
    return path.string() + ".stdout";
}

bool Traced(const ChildOptions& options) { return options.stopAtOpen || options.collectWritesTo; }

[[noreturn]] void SetupFailed(int report) {
    [[maybe_unused]] const ssize_t put = ::write(report, &kSetupFailed, 1);
    ::_exit(kExecFailed);
}

[[noreturn]] void ExecChild(const ChildOptions& options, Command& command, int stdoutFd, int stderrFd, int report) {
    const int null = ::open("/dev/null", O_RDONLY);
    if (null < 0 || ::dup2(null, 0) < 0) ::_exit(kExecFailed);
    if (stdoutFd >= 0) {
        if (::dup2(stdoutFd, 1) < 0) ::_exit(kExecFailed);
    } else {
        ::close(1);
    }
    if (::dup2(stderrFd, 2) < 0) ::_exit(kExecFailed);
    if (null > 2) ::close(null);
    if (::chdir(options.directory.c_str()) != 0) ::_exit(kExecFailed);
    // The run starts as from a shell: default signal actions, nothing blocked, whatever
    // the test runner set.
    for (const int signal : {SIGPIPE, SIGINT, SIGXFSZ, SIGFPE}) ::signal(signal, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    for (const auto& [resource, value] : options.limits) {
        const rlimit limit{value, value};
        if (::setrlimit(static_cast<__rlimit_resource_t>(resource), &limit) != 0) SetupFailed(report);
    }
    if (options.inChild && !options.inChild()) SetupFailed(report);
    if (Traced(options)) ::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
    if (options.wrapper.empty()) {
        ::execve(command.argv[0].c_str(), command.argvPointers.data(), command.envpPointers.data());
    } else {
        ::execvpe(command.argv[0].c_str(), command.argvPointers.data(), command.envpPointers.data());
    }
    ::_exit(kExecFailed);
}

// True when the child reported that it could not set up the run; waits for its exec.
bool SetupReported(int report) {
    char byte = 0;
    ssize_t got;
    while ((got = ::read(report, &byte, 1)) < 0 && errno == EINTR) {
    }
    ::close(report);
    return got == 1 && byte == kSetupFailed;
}

// Reads the descriptors (-1 for none) until they close or the deadline passes. A
// terminal's master side reports the end with EIO once the last writer has gone.
void Collect(int outFd, int errFd, ChildOutcome& outcome, std::chrono::steady_clock::time_point deadline) {
    struct pollfd fds[2] = {{outFd, POLLIN, 0}, {errFd, POLLIN, 0}};
    std::string* sinks[2] = {&outcome.stdoutBytes, &outcome.stderrBytes};
    int open = (outFd >= 0) + (errFd >= 0);
    while (open > 0 && std::chrono::steady_clock::now() < deadline) {
        if (::poll(fds, 2, static_cast<int>(kPollStep.count())) < 0 && errno != EINTR) Fail("poll");
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || fds[i].revents == 0) continue;
            char chunk[4096];
            const ssize_t got = ::read(fds[i].fd, chunk, sizeof chunk);
            if (got > 0) {
                sinks[i]->append(chunk, static_cast<std::size_t>(got));
            } else if (got == 0 || (errno != EINTR && errno != EAGAIN)) {
                ::close(fds[i].fd);
                fds[i].fd = -1;
                --open;
            }
        }
    }
    for (const auto& entry : fds)
        if (entry.fd >= 0) ::close(entry.fd);
}

void Reap(pid_t pid, ChildOutcome& outcome, std::chrono::steady_clock::time_point deadline) {
    int wstatus = 0;
    for (;;) {
        const pid_t done = ::waitpid(pid, &wstatus, WNOHANG);
        if (done == pid) break;
        if (done < 0 && errno != EINTR) Fail("waitpid");
        if (std::chrono::steady_clock::now() >= deadline && !outcome.timedOut) {
            outcome.timedOut = true;
            ::kill(pid, SIGKILL);
        }
        std::this_thread::sleep_for(kPollStep);
    }
    outcome.exited = WIFEXITED(wstatus) && !outcome.timedOut;
    if (WIFEXITED(wstatus)) outcome.status = WEXITSTATUS(wstatus);
    if (WIFSIGNALED(wstatus)) outcome.signal = WTERMSIG(wstatus);
}

std::string BytesAt(pid_t pid, std::uint64_t address, std::size_t count) {
    const std::string memory = "/proc/" + std::to_string(pid) + "/mem";
    const int fd = ::open(memory.c_str(), O_RDONLY | O_CLOEXEC);
    std::string bytes(count, '\0');
    const ssize_t got = ::pread(fd, bytes.data(), count, static_cast<off_t>(address));
    ::close(fd);
    bytes.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    return bytes;
}

std::string StringAt(pid_t pid, std::uint64_t address) { return BytesAt(pid, address, PATH_MAX).c_str(); }

bool OpensFile(const __ptrace_syscall_info& info, pid_t pid, const std::string& name) {
    if (info.entry.nr == SYS_openat) return StringAt(pid, info.entry.args[1]) == name;
#ifdef SYS_open
    if (info.entry.nr == SYS_open) return StringAt(pid, info.entry.args[0]) == name;
#endif
    return false;
}

// Follows the traced child from its stop at exec, showing each system call's entry to
// atEntry until that returns true, then lets the child go on untraced. False when the
// child ended or the tracing failed first.
template <class AtEntry>
bool FollowSystemCalls(pid_t pid, AtEntry atEntry) {
    constexpr int kSyscallStop = SIGTRAP | 0x80;
    int wstatus = 0;
    if (::waitpid(pid, &wstatus, 0) != pid || !WIFSTOPPED(wstatus)) return false;
    ::ptrace(PTRACE_SETOPTIONS, pid, nullptr, PTRACE_O_TRACESYSGOOD);
    int pass = 0;  // a signal to hand on
    for (;;) {
        if (::ptrace(PTRACE_SYSCALL, pid, nullptr, pass) != 0) return false;
        if (::waitpid(pid, &wstatus, 0) != pid || !WIFSTOPPED(wstatus)) return false;
        pass = 0;
        const int stop = WSTOPSIG(wstatus);
        if (stop != kSyscallStop) {
            pass = stop == SIGTRAP ? 0 : stop;
            continue;
        }
        __ptrace_syscall_info info{};
        if (::ptrace(PTRACE_GET_SYSCALL_INFO, pid, sizeof info, &info) <= 0) return false;
        if (info.op == PTRACE_SYSCALL_INFO_ENTRY && atEntry(info)) {
            ::ptrace(PTRACE_DETACH, pid, nullptr, 0);
            return true;
        }
    }
}

bool AtOpenOf(pid_t pid, const StopAtOpen& stop) {
    return FollowSystemCalls(pid, [&](const __ptrace_syscall_info& info) {
        if (!OpensFile(info, pid, stop.name)) return false;
        stop.action(pid);
        return true;
    });
}

std::string WritesTo(pid_t pid, int fd) {
    std::string written;
    FollowSystemCalls(pid, [&](const __ptrace_syscall_info& info) {
        if (info.entry.nr == SYS_write && info.entry.args[0] == static_cast<std::uint64_t>(fd))
            written += BytesAt(pid, info.entry.args[1], static_cast<std::size_t>(info.entry.args[2]));
        return info.entry.nr == SYS_exit_group;  // detach before the end, which the runner reaps
    });
    return written;
}

// While the child runs: the tracing or the test's own action.
void Accompany(pid_t pid, const ChildOptions& options, ChildOutcome& outcome) {
    if (options.stopAtOpen) outcome.stoppedAtOpen = AtOpenOf(pid, *options.stopAtOpen);
    if (options.collectWritesTo) outcome.writes = WritesTo(pid, *options.collectWritesTo);
    if (options.whileRunning) options.whileRunning(pid);
}

}  // namespace

bool Captured(Stdout kind) {
    return kind == Stdout::Pipe || kind == Stdout::FullPipe || kind == Stdout::BlockedPipe ||
           kind == Stdout::RegularFile || kind == Stdout::Terminal;
}

namespace {

// One run of the child, from the fork to its reaping.
ChildOutcome RunOnce(const ChildOptions& options) {
    Command command = CommandOf(options);
    const std::string stdoutFile = StdoutFileBeside(options.directory);
    const StdoutEnds out = OpenStdout(options.stdoutTo, stdoutFile);
    if (options.stdoutTo != Stdout::Closed && out.child < 0) Fail("standard output");
    const Pipe err;
    const Pipe report;
    const pid_t pid = ::fork();
    if (pid < 0) Fail("fork");
    if (pid == 0) ExecChild(options, command, out.child, err.writeEnd, report.writeEnd);
    if (out.child >= 0) ::close(out.child);
    ::close(err.writeEnd);
    ::close(report.writeEnd);

    const auto deadline = std::chrono::steady_clock::now() + options.timeout;
    ChildOutcome outcome;
    outcome.setupUnavailable = SetupReported(report.readEnd);
    if (!outcome.setupUnavailable) Accompany(pid, options, outcome);
    Collect(out.reader, err.readEnd, outcome, deadline);
    if (outcome.stdoutBytes.find_first_not_of('x') < out.prefilled) Fail("filler lost");
    outcome.stdoutBytes.erase(0, out.prefilled);
    Reap(pid, outcome, deadline);
    if (options.stdoutTo == Stdout::RegularFile) {
        outcome.stdoutBytes = ReadFile(stdoutFile).value_or("");
        std::filesystem::remove(stdoutFile);
    }
    return outcome;
}

// Wine, under load, sometimes fails to set up a new process before the program runs: it
// exits with 1 and says so on standard error, and the program has done nothing. A
// program's own failure never shows that line.
bool WineFailedToStart(const ChildOptions& options, const ChildOutcome& outcome) {
    return !options.wrapper.empty() && outcome.exited && outcome.status == kWineStartFailureStatus &&
           outcome.stdoutBytes.empty() && outcome.stderrBytes.find(kWineStartFailure) != std::string::npos;
}

}  // namespace

ChildOutcome RunChild(const ChildOptions& options) {
    if ((options.stopAtOpen.has_value() + options.collectWritesTo.has_value() + bool{options.whileRunning}) > 1)
        throw std::invalid_argument("at most one of stopAtOpen, collectWritesTo and whileRunning");
    ChildOutcome outcome = RunOnce(options);
    for (int attempt = 1; attempt < kWineStartAttempts && WineFailedToStart(options, outcome); ++attempt) {
        std::printf("Wine failed to start %s (%s): running it again, attempt %d of %d\n",
                    options.executable.string().c_str(), std::string(kWineStartFailure).c_str(), attempt + 1,
                    kWineStartAttempts);
        std::fflush(stdout);
        outcome = RunOnce(options);
    }
    return outcome;
}

namespace {

bool AsleepIn(const std::filesystem::path& proc, long syscallNumber) {
    std::ifstream stat(proc / "stat");
    std::string line;
    std::getline(stat, line);
    const auto close = line.rfind(')');
    if (close == std::string::npos || close + 2 >= line.size() || line[close + 2] != 'S') return false;
    std::ifstream call(proc / "syscall");
    long number = -1;
    if (!(call >> number)) return true;  // the kernel does not show the call
    return number == syscallNumber;
}

}  // namespace

bool WaitUntilBlockedIn(pid_t pid, const std::filesystem::path& executable, long syscallNumber,
                        std::chrono::seconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    const std::filesystem::path proc = "/proc/" + std::to_string(pid);
    const std::filesystem::path canonical = std::filesystem::canonical(executable);
    while (std::chrono::steady_clock::now() < deadline) {
        std::error_code error;
        if (std::filesystem::read_symlink(proc / "exe", error) == canonical && AsleepIn(proc, syscallNumber))
            return true;
        std::this_thread::sleep_for(kPollStep);
    }
    return false;
}

namespace {

// What /proc/PID/status says of the process: whether it has ended (a zombie, or gone),
// and whether the signal is pending for it or one of its threads.
struct ProcessStatus {
    bool ended = true;
    bool pending = false;
};

ProcessStatus StatusOf(pid_t pid, int signal) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    const unsigned long long bit = 1ULL << (signal - 1);
    ProcessStatus status;
    for (std::string line; std::getline(in, line);) {
        const std::string value = line.substr(line.find(':') + 1);
        if (line.starts_with("State:")) status.ended = value.find_first_of("ZX") != std::string::npos;
        if (line.starts_with("SigPnd:") || line.starts_with("ShdPnd:"))
            status.pending = status.pending || (std::stoull(value, nullptr, 16) & bit) != 0;
    }
    return status;
}

}  // namespace

namespace {

// A thread of a process as /proc shows it.
struct Task {
    std::string id;
    bool asleepInCall = false;
    long switches = 0;  // voluntary context switches: one each time it went to sleep
};

long VoluntarySwitches(const std::filesystem::path& task) {
    std::ifstream in(task / "status");
    constexpr std::string_view kField = "voluntary_ctxt_switches:";
    for (std::string line; std::getline(in, line);)
        if (line.starts_with(kField)) return std::stol(line.substr(kField.size()));
    return -1;
}

// Whether the thread sleeps in the kernel in a write to what the process's standard
// output is (through whichever descriptor: Wine writes through one of its own).
bool AsleepWritingToStdout(const std::filesystem::path& process, const std::filesystem::path& task) {
    if (!AsleepIn(task, SYS_write)) return false;
    std::ifstream call(task / "syscall");
    long number = -1;
    std::string descriptor;
    if (!(call >> number >> descriptor)) return false;
    std::error_code error;
    const auto target =
        std::filesystem::read_symlink(process / "fd" / std::to_string(std::stol(descriptor, nullptr, 16)), error);
    return !error && target == std::filesystem::read_symlink(process / "fd" / "1", error) && !error;
}

std::vector<Task> Tasks(pid_t pid) {
    const std::filesystem::path process = "/proc/" + std::to_string(pid);
    std::vector<Task> tasks;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(process / "task", error))
        tasks.push_back({entry.path().filename().string(), AsleepWritingToStdout(process, entry.path()),
                         VoluntarySwitches(entry.path())});
    return tasks;
}

// Whether a thread that slept in the write before the signal has slept in it again since.
bool SleepsAgain(const std::vector<Task>& before, const std::vector<Task>& now) {
    for (const Task& old : before) {
        if (!old.asleepInCall) continue;
        for (const Task& task : now)
            if (task.id == old.id && task.asleepInCall && task.switches > old.switches) return true;
    }
    return false;
}

bool AnyAsleep(const std::vector<Task>& tasks) {
    return std::any_of(tasks.begin(), tasks.end(), [](const Task& task) { return task.asleepInCall; });
}

}  // namespace

bool SignalWhileWritingToStdout(pid_t pid, int signal, std::chrono::seconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    std::vector<Task> before = Tasks(pid);
    while (!AnyAsleep(before)) {
        if (StatusOf(pid, signal).ended) return true;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(kPollStep);
        before = Tasks(pid);
    }
    if (::kill(pid, signal) != 0) return StatusOf(pid, signal).ended;
    for (;;) {
        const ProcessStatus status = StatusOf(pid, signal);
        if (status.ended) return true;
        if (!status.pending) {
            const std::vector<Task> now = Tasks(pid);
            if (now.size() <= before.size() && SleepsAgain(before, now)) return true;
        }
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(kSignalPollStep);
    }
}

int OpenFifoWriter(const std::filesystem::path& fifo, std::chrono::seconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        // Without a reader a non-blocking open fails with ENXIO.
        const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0) {
            ::fcntl(fd, F_SETFL, 0);
            return fd;
        }
        std::this_thread::sleep_for(kPollStep);
    }
    return -1;
}

}  // namespace circle::testing
