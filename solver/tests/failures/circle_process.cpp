/*
 * Starts a command in a child process, gathers its output and end within a deadline, and gives
 * tests hooks into the running child. RunCircle prepares the descriptors, forks, lets whileRunning
 * act, then reads the pipes with Collect and takes the exit status with Reap. The hook runs before
 * any output is read, which is what keeps a filled pipe full while a test watches. The waiting
 * helpers poll /proc or the FIFO; the tracing ones need TraceMe to have run in the child and
 * follow its system calls through ptrace until they detach.
 */
#include "solver/tests/failures/circle_process.h"

#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ptrace.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <thread>

namespace circle::process {
namespace {

constexpr int kExecFailed = 127;
constexpr auto kPollStep = std::chrono::milliseconds{10};

[[noreturn]] void Fail(const std::string& what) { throw std::runtime_error(what + ": " + std::strerror(errno)); }

// Both ends close on exec, so the command keeps only the copies made by dup2, which drops that
// flag. There is no destructor: whoever uses a Pipe closes its ends by hand.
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

// A terminal whose master side has been closed: the slave descriptor stays open, and
// every write to it fails with EIO.
int OpenHungUpTerminal() {
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) Fail("posix_openpt");
    // The slave must be opened while the master still exists; O_NOCTTY keeps it from becoming the
    // test's controlling terminal.
    const int slave = ::open(::ptsname(master), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (slave < 0) Fail("open terminal");
    ::close(master);
    return slave;
}

constexpr int kSmallPipe = 4096;

// Makes the pipe non-blocking and fills it; returns how many bytes it took.
std::size_t Fill(const Pipe& pipe) {
    ::fcntl(pipe.writeEnd, F_SETPIPE_SZ, kSmallPipe);
    ::fcntl(pipe.writeEnd, F_SETFL, O_NONBLOCK);
    const std::string filler(kSmallPipe, 'x');
    std::size_t filled = 0;
    // Each write puts up to 4096 bytes until the pipe is full and write fails with EAGAIN; that
    // ends the loop, which would hang on a blocking descriptor.
    for (ssize_t put; (put = ::write(pipe.writeEnd, filler.data(), filler.size())) > 0;)
        filled += static_cast<std::size_t>(put);
    return filled;
}

// The descriptor the child gets as standard output, or -1 for none.
int OpenStdout(Stdout kind, const Pipe& pipe, const std::string& filePath, std::size_t& prefilled) {
    switch (kind) {
        case Stdout::Pipe:
            return pipe.writeEnd;
        case Stdout::FullPipe:
            prefilled = Fill(pipe);
            return pipe.writeEnd;
        case Stdout::BlockedPipe:
            prefilled = Fill(pipe);
            ::fcntl(pipe.writeEnd, F_SETFL, 0);
            return pipe.writeEnd;
        case Stdout::BrokenPipe: {
            // This second pipe loses its only reader, and its write end outlives the struct
            // because nothing closes it on leaving the scope.
            const Pipe broken;
            ::close(broken.readEnd);
            return broken.writeEnd;
        }
        case Stdout::RegularFile:
            return ::open(filePath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        case Stdout::DeviceFull:
            return ::open("/dev/full", O_WRONLY | O_CLOEXEC);
        case Stdout::HungUpTerminal:
            return OpenHungUpTerminal();
        case Stdout::Closed:
            return -1;
    }
    return -1;
}

// Runs between fork and exec, so failures end in _exit with 127: neither the exit handlers nor the
// buffered output copied from the test process may run here.
[[noreturn]] void ExecChild(const std::filesystem::path& directory, const RunOptions& options, char* const* argv,
                            int stdoutFd, int stderrFd) {
    const int null = ::open("/dev/null", O_RDONLY);
    ::dup2(null, 0);
    if (stdoutFd >= 0) {
        ::dup2(stdoutFd, 1);
    } else {
        ::close(1);
    }
    ::dup2(stderrFd, 2);
    if (null > 2) ::close(null);
    if (::chdir(directory.c_str()) != 0) ::_exit(kExecFailed);
    // The run starts as from a shell: default signal actions, nothing blocked, whatever
    // the test runner set.
    for (const int signal : {SIGPIPE, SIGINT, SIGXFSZ, SIGFPE}) ::signal(signal, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    // Comes after the signal reset, so a hook that ignores a signal keeps it ignored across exec.
    if (options.inChild) options.inChild();
    ::execv(argv[0], argv);
    ::_exit(kExecFailed);
}

// Reads both pipes until they close or the deadline passes.
void Collect(int outFd, int errFd, Outcome& outcome, std::chrono::steady_clock::time_point deadline) {
    struct pollfd fds[2] = {{outFd, POLLIN, 0}, {errFd, POLLIN, 0}};
    std::string* sinks[2] = {&outcome.stdoutBytes, &outcome.stderrBytes};
    int open = 2;
    while (open > 0 && std::chrono::steady_clock::now() < deadline) {
        if (::poll(fds, 2, static_cast<int>(kPollStep.count())) < 0 && errno != EINTR) Fail("poll");
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || fds[i].revents == 0) continue;
            char chunk[4096];
            const ssize_t got = ::read(fds[i].fd, chunk, sizeof chunk);
            if (got > 0) {
                sinks[i]->append(chunk, static_cast<std::size_t>(got));
            } else {
                ::close(fds[i].fd);
                // poll skips an entry whose descriptor is negative, so a finished pipe drops out
                // while the other is still read.
                fds[i].fd = -1;
                --open;
            }
        }
    }
    for (const auto& entry : fds)
        if (entry.fd >= 0) ::close(entry.fd);
}

// Polls instead of blocking so that the deadline can be enforced: the first pass beyond it kills
// the child once, and the loop then goes on until the killed child is collected, leaving no
// zombie.
void Reap(pid_t pid, Outcome& outcome, std::chrono::steady_clock::time_point deadline) {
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

}  // namespace

const char* CircleExecutable() { return CIRCLE_EXECUTABLE; }

std::vector<std::string> BuildWrapper() {
    std::vector<std::string> words;
#ifdef CIRCLE_WRAPPER
    // A CMake list: words separated by semicolons.
    const std::string list = CIRCLE_WRAPPER;
    // For "a;;b" the words are a and b: the empty one between the separators has end equal to
    // start and is dropped. An empty list gives no words.
    for (std::size_t start = 0; start <= list.size();) {
        const std::size_t end = std::min(list.find(';', start), list.size());
        if (end > start) words.push_back(list.substr(start, end - start));
        start = end + 1;
    }
#endif
    return words;
}

Outcome RunCircle(const std::filesystem::path& directory, const RunOptions& options) {
    Pipe out;
    Pipe err;
    const std::string stdoutFile = directory.string() + ".stdout";
    std::size_t prefilled = 0;
    const int stdoutFd = OpenStdout(options.stdoutTo, out, stdoutFile, prefilled);
    if (options.stdoutTo != Stdout::Closed && stdoutFd < 0) Fail("standard output");
    // The wrapper's words, then the command's, made before the fork.
    std::vector<std::string> words = options.wrapper;
    words.insert(words.end(), options.command.begin(), options.command.end());
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid < 0) Fail("fork");
    if (pid == 0) ExecChild(directory, options, argv.data(), stdoutFd, err.writeEnd);
    // The parent's copies of the write ends must go, or Collect would wait until the deadline for
    // an end of file that cannot come.
    if (stdoutFd != out.writeEnd && stdoutFd >= 0) ::close(stdoutFd);
    ::close(out.writeEnd);
    ::close(err.writeEnd);

    const auto deadline = std::chrono::steady_clock::now() + options.timeout;
    Outcome outcome;
    if (options.whileRunning) options.whileRunning(pid);
    Collect(out.readEnd, err.readEnd, outcome, deadline);
    // The filler comes out first: with 4096 bytes of it, a byte other than x at index 4095 or
    // lower means some was lost. With nothing prefilled the test cannot trigger.
    if (outcome.stdoutBytes.find_first_not_of('x') < prefilled) Fail("filler lost");
    outcome.stdoutBytes.erase(0, prefilled);
    Reap(pid, outcome, deadline);
    if (options.stdoutTo == Stdout::RegularFile) {
        outcome.stdoutBytes = ReadFile(stdoutFile).value_or("");
        std::filesystem::remove(stdoutFile);
    }
    return outcome;
}

namespace {

bool AsleepIn(const std::filesystem::path& proc, long syscallNumber) {
    std::ifstream stat(proc / "stat");
    std::string line;
    std::getline(stat, line);
    // The command name stands in parentheses and may contain some itself, so the last one counts:
    // in "42 (a) b) S" it is at index 8 and the state at 10.
    const auto close = line.rfind(')');
    if (close == std::string::npos || close + 2 >= line.size() || line[close + 2] != 'S') return false;
    std::ifstream call(proc / "syscall");
    long number = -1;
    if (!(call >> number)) return true;  // the kernel does not show the call
    return number == syscallNumber;
}

}  // namespace

bool WaitUntilBlockedIn(pid_t pid, long syscallNumber, std::chrono::seconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    const std::filesystem::path proc = "/proc/" + std::to_string(pid);
    const std::filesystem::path executable = std::filesystem::canonical(CircleExecutable());
    while (std::chrono::steady_clock::now() < deadline) {
        std::error_code error;
        // Until exec the child still shows the test's own image, so a sleep before that is not
        // taken for circle's.
        if (std::filesystem::read_symlink(proc / "exe", error) == executable && AsleepIn(proc, syscallNumber))
            return true;
        std::this_thread::sleep_for(kPollStep);
    }
    return false;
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

// Meant for RunOptions::inChild: the exec that follows stops the child with SIGTRAP, the stop
// FollowSystemCalls waits for first.
void TraceMe() { ::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr); }

namespace {

std::string BytesAt(pid_t pid, std::uint64_t address, std::size_t count) {
    const std::string memory = "/proc/" + std::to_string(pid) + "/mem";
    const int fd = ::open(memory.c_str(), O_RDONLY | O_CLOEXEC);
    std::string bytes(count, '\0');
    const ssize_t got = ::pread(fd, bytes.data(), count, static_cast<off_t>(address));
    ::close(fd);
    bytes.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    return bytes;
}

// Going through c_str cuts the bytes at the first NUL, so PATH_MAX is only an upper bound.
std::string StringAt(pid_t pid, std::uint64_t address) { return BytesAt(pid, address, PATH_MAX).c_str(); }

bool OpensFile(const __ptrace_syscall_info& info, pid_t pid, const std::string& name) {
    // openat has the directory descriptor first and the path second; the name is compared as the
    // child passed it, without resolving.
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
    // With PTRACE_O_TRACESYSGOOD system-call stops carry bit 0x80, 133 instead of 5, so a real
    // SIGTRAP is not taken for one.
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
            // A SIGTRAP is dropped as tracing's own; another signal is delivered with the next
            // PTRACE_SYSCALL, otherwise the tracing would swallow it.
            pass = stop == SIGTRAP ? 0 : stop;
            continue;
        }
        __ptrace_syscall_info info{};
        if (::ptrace(PTRACE_GET_SYSCALL_INFO, pid, sizeof info, &info) <= 0) return false;
        // A call that returns stops the child twice; only the entry stop carries the arguments,
        // and the child stays stopped while atEntry looks at its memory.
        if (info.op == PTRACE_SYSCALL_INFO_ENTRY && atEntry(info)) {
            ::ptrace(PTRACE_DETACH, pid, nullptr, 0);
            return true;
        }
    }
}

}  // namespace

bool AtOpenOf(pid_t pid, const std::string& name, const std::function<void()>& action) {
    return FollowSystemCalls(pid, [&](const __ptrace_syscall_info& info) {
        if (!OpensFile(info, pid, name)) return false;
        action();
        return true;
    });
}

std::string WritesTo(pid_t pid, int fd) {
    std::string written;
    FollowSystemCalls(pid, [&](const __ptrace_syscall_info& info) {
        // The bytes are copied at the entry, before the kernel acts, so a write that fails or is
        // cut short counts in full, and a repeated one counts again.
        if (info.entry.nr == SYS_write && info.entry.args[0] == static_cast<std::uint64_t>(fd))
            written += BytesAt(pid, info.entry.args[1], info.entry.args[2]);
        return info.entry.nr == SYS_exit_group;  // detach before the end, which the runner reaps
    });
    return written;
}

}  // namespace circle::process
