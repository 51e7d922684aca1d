// Every way a run of the real executable can end, each in a fresh directory: the exit
// status, every byte on standard output and what became of circle.out.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <limits.h>
#include <poll.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "runtime/testing/child_process/child_process.h"
#include "runtime/testing/scratch_directory/scratch_directory.h"
#include "solver/tests/known_runs/known_runs.h"
#include "solver/tests/repeated_breaks/repeated_breaks.h"

namespace circle::testing {
namespace {

namespace fs = std::filesystem;

// Left in circle.out before a run that must not touch it.
constexpr char kPreviousResult[] = "previous result\r\n";
std::string Trace(const std::string& n, int lines) { return TraceLines(std::stoi(n), lines); }
const std::string kTraceOf5 = TraceOf(KnownRadiusOf(5));
const std::string kResultOf5 = CircleOutOf(KnownRadiusOf(5));

enum class OutState { Absent, Untouched, Empty, Bytes, Directory, Socket, Link };

using Preparation = std::function<void(const fs::path&)>;

void Input(const fs::path& dir, const std::string& text) { WriteFile(dir / "circle.in", text); }
void Previous(const fs::path& dir) { WriteFile(dir / "circle.out", kPreviousResult); }

// circle.in holding the text, and a circle.out left by an earlier run.
Preparation InputAndPrevious(std::string text) {
    return [text](const fs::path& d) {
        Input(d, text);
        Previous(d);
    };
}

struct ExitCase {
    const char* name;
    int status;
    std::string stdoutBytes;  // checked where standard output can be read back
    Preparation prepare = InputAndPrevious("5");
    Stdout stdoutTo = Stdout::Pipe;
    std::function<bool()> inChild = {};
    std::vector<std::pair<int, rlim_t>> limits = {};
    std::function<void(pid_t, const fs::path&)> whileRunning = {};
    std::optional<StopAtOpen> stopAtOpen = {};
    OutState out = OutState::Untouched;
    std::string outBytes = {};  // for OutState::Bytes
    // Where standard output cannot be read back: the bytes of every write the run asked
    // for on descriptor 1, seen by tracing it.
    std::optional<std::string> handedToStdout = {};

    ExitCase Given(Preparation p) && { return prepare = std::move(p), std::move(*this); }
    ExitCase To(Stdout where) && { return stdoutTo = where, std::move(*this); }
    ExitCase InChild(std::function<bool()> f) && { return inChild = std::move(f), std::move(*this); }
    ExitCase Limit(int resource, rlim_t value) && { return limits.emplace_back(resource, value), std::move(*this); }
    ExitCase AtOpenOf(StopAtOpen stop) && { return stopAtOpen = std::move(stop), std::move(*this); }
    ExitCase WhileRunning(std::function<void(pid_t, const fs::path&)> f) && {
        return whileRunning = std::move(f), std::move(*this);
    }
    ExitCase Leaves(OutState state, std::string bytes = "") && {
        return out = state, outBytes = std::move(bytes), std::move(*this);
    }
    ExitCase Handed(std::string bytes) && { return handedToStdout = std::move(bytes), std::move(*this); }
};

ExitCase Ends(const char* name, int status, std::string stdoutBytes) {
    ExitCase c{.name = name, .status = status, .stdoutBytes = std::move(stdoutBytes)};
    return c;
}

void BindSocket(const fs::path& path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0) << std::strerror(errno);
    ::close(fd);  // the socket's name stays in the directory
}

void Fifo(const fs::path& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0) << std::strerror(errno); }

// Makes the working directory a read-only mount, in a mount namespace of the child's own.
bool ReadOnlyWorkingDirectory() {
    char dir[PATH_MAX];
    return ::getcwd(dir, sizeof dir) != nullptr && ::unshare(CLONE_NEWNS) == 0 &&
           ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
           ::mount(dir, dir, nullptr, MS_BIND, nullptr) == 0 &&
           ::mount(nullptr, dir, nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) == 0 && ::chdir(dir) == 0;
}

// The dynamic loader needs descriptors of its own, so the limit is lowered only when the
// traced child is about to open the file: to the descriptors 0, 1 and 2 in use then.
StopAtOpen LowerDescriptorLimitAtOpenOf(const char* name) {
    return {name, [](pid_t pid) {
                const rlimit limit{3, 3};
                EXPECT_EQ(::prlimit(pid, RLIMIT_NOFILE, &limit, nullptr), 0) << std::strerror(errno);
            }};
}

// Sends a break request once circle sleeps in the given system call.
void BreakWhileIn(pid_t pid, long syscallNumber) {
    ASSERT_TRUE(WaitUntilBlockedIn(pid, CIRCLE_EXECUTABLE, syscallNumber)) << "circle never blocked";
    ::kill(pid, SIGINT);
}

// Sends the signal once circle waits in the open of the FIFO circle.in, then gives it
// n, for a run that the signal must not end.
void SignalWhileOpeningThenFeed(pid_t pid, const fs::path& dir, int signal) {
    ASSERT_TRUE(WaitUntilBlockedIn(pid, CIRCLE_EXECUTABLE, SYS_openat)) << "circle never blocked";
    ::kill(pid, signal);
    const int writer = OpenFifoWriter(dir / "circle.in", std::chrono::seconds{5});
    ASSERT_GE(writer, 0) << "the signal ended the run";
    EXPECT_EQ(::write(writer, "5", 1), 1);
    ::close(writer);
}

bool IgnoreInChild(int signal) { return ::signal(signal, SIG_IGN) != SIG_ERR; }

void FifoAndPrevious(const fs::path& d) {
    Fifo(d / "circle.in");
    Previous(d);
}

// Descriptor 1 open for reading only: every write to it fails with EBADF.
bool ReadOnlyStdout() {
    const int fd = ::open("stdout-source", O_RDONLY | O_CREAT | O_CLOEXEC, 0600);
    return fd >= 0 && ::dup2(fd, 1) == 1;
}

#ifdef SYS_poll
constexpr long kPollCall = SYS_poll;
#else
constexpr long kPollCall = SYS_ppoll;
#endif

std::string Message(const char* codeAndPlace) { return std::string("Runtime error ") + codeAndPlace + ".\r\n"; }

const ExitCase kCases[] = {
    Ends("NormalRun", 0, kTraceOf5)
        .Given([](const fs::path& d) { Input(d, "5\r\n"); })
        .Leaves(OutState::Bytes, kResultOf5),
    Ends("NormalRunReplacesAnOldResult", 0, kTraceOf5).Leaves(OutState::Bytes, kResultOf5),
    Ends("RedirectedOutputKeepsEveryTraceLine", 0, kTraceOf5)
        .To(Stdout::RegularFile)
        .Leaves(OutState::Bytes, kResultOf5),
    // Every write meets EAGAIN at first; the run waits until the reader makes room.
    Ends("StandardOutputFullAndNonBlocking", 0, kTraceOf5)
        .To(Stdout::FullPipe)
        .WhileRunning(
            [](pid_t pid, const fs::path&) { EXPECT_TRUE(WaitUntilBlockedIn(pid, CIRCLE_EXECUTABLE, kPollCall)); })
        .Leaves(OutState::Bytes, kResultOf5),
    // The message, too, waits for room rather than being lost.
    Ends("MessageToAFullNonBlockingOutput", 2, Message("002 at 0000:003A"))
        .Given(Previous)
        .To(Stdout::FullPipe)
        .WhileRunning(
            [](pid_t pid, const fs::path&) { EXPECT_TRUE(WaitUntilBlockedIn(pid, CIRCLE_EXECUTABLE, kPollCall)); }),
    // circle.in then gets descriptor 0, and is read and closed like any named file.
    Ends("StandardInputClosedStillReadsCircleIn", 0, kTraceOf5)
        .InChild([] { return ::close(0) == 0; })
        .Leaves(OutState::Bytes, kResultOf5),
    Ends("NoCircleIn", 2, Message("002 at 0000:003A")).Given(Previous),
    Ends("CircleInThroughARegularFile", 3, Message("003 at 0000:003A")).Given([](const fs::path& d) {
        WriteFile(d / "file", "5");
        fs::create_symlink("file/x", d / "circle.in");
        Previous(d);
    }),
    Ends("CircleInALinkToItself", 3, Message("003 at 0000:003A")).Given([](const fs::path& d) {
        fs::create_symlink("circle.in", d / "circle.in");
        Previous(d);
    }),
    Ends("NoDescriptorLeftForCircleIn", 4, Message("004 at 0000:003A"))
        .AtOpenOf(LowerDescriptorLimitAtOpenOf("circle.in")),
    Ends("NoDescriptorLeftForCircleOut", 4, kTraceOf5 + Message("004 at 0000:0394"))
        .AtOpenOf(LowerDescriptorLimitAtOpenOf("circle.out")),
    Ends("CircleInADirectory", 5, Message("005 at 0000:003A")).Given([](const fs::path& d) {
        fs::create_directory(d / "circle.in");
        Previous(d);
    }),
    Ends("CircleOutADirectory", 5, kTraceOf5 + Message("005 at 0000:0394"))
        .Given([](const fs::path& d) {
            Input(d, "5");
            fs::create_directory(d / "circle.out");
        })
        .Leaves(OutState::Directory),
    // Opening standard output fails at start-up with 6 and nothing checks it until the
    // open of circle.in, which takes descriptor 1 and does not clear the code.
    Ends("StandardOutputClosed", 6, "").To(Stdout::Closed).Handed(Message("006 at 0000:003A")),
    Ends("StandardOutputClosedAndNoCircleIn", 2, "")
        .Given(Previous)
        .To(Stdout::Closed)
        .Handed(Message("002 at 0000:003A")),
    Ends("FileSizeLimitZero", 101, kTraceOf5 + Message("101 at 0000:03C9"))
        .Limit(RLIMIT_FSIZE, 0)
        .Leaves(OutState::Empty),
    // n = -32768: 20 trace lines of 8 bytes; the 16th fills the 128-byte buffer, of which
    // the redirected output takes 64 bytes; the write of the other 64 then fails with
    // EFBIG, a short count. The message cannot be written either.
    Ends("RedirectedOutputReachesTheFileSizeLimit", 101, Trace("-32768", 8))
        .Given(InputAndPrevious("-32768"))
        .To(Stdout::RegularFile)
        .Limit(RLIMIT_FSIZE, 64)
        .Handed(Trace("-32768", 16) + Trace("-32768", 8) + Message("101 at 0000:00B9")),
    Ends("CircleOutOnAReadOnlyDisk", 150, kTraceOf5 + Message("150 at 0000:0394")).InChild(ReadOnlyWorkingDirectory),
    Ends("CircleInASocket", 152, Message("152 at 0000:003A")).Given([](const fs::path& d) {
        BindSocket(d / "circle.in");
        Previous(d);
    }),
    Ends("CircleOutASocket", 152, kTraceOf5 + Message("152 at 0000:0394"))
        .Given([](const fs::path& d) {
            Input(d, "5");
            BindSocket(d / "circle.out");
        })
        .Leaves(OutState::Socket),
    // The 57 bytes of trace, all in the buffer, are written out when StdOutput is re-aimed
    // at circle.out. That write failing is a failed trace write: the run ends at once, at
    // the trace line's check, and the old circle.out keeps its bytes.
    Ends("TraceWriteOutRefusedByAReadOnlyDescriptor", 6, "")
        .InChild(ReadOnlyStdout)
        .Handed(kTraceOf5 + Message("006 at 0000:00B9")),
    Ends("TraceWriteOutMeetsTheFileSizeLimit", 101, kTraceOf5.substr(0, 40))
        .To(Stdout::RegularFile)
        .Limit(RLIMIT_FSIZE, 40)
        .Handed(kTraceOf5 + kTraceOf5.substr(40) + Message("101 at 0000:00B9")),
    Ends("TraceWriteOutToAPipeWithoutAReaderWithSigpipeIgnored", 162, "")
        .To(Stdout::BrokenPipe)
        .InChild([] { return IgnoreInChild(SIGPIPE); })
        .Handed(kTraceOf5 + Message("162 at 0000:00B9")),
    // The first trace line cannot reach the device, nor can the message.
    Ends("StandardOutputOnAFullDevice", 160, "").To(Stdout::DeviceFull).Handed("5\r\n" + Message("160 at 0000:00B9")),
    Ends("StandardOutputOnAHungUpTerminal", 160, "")
        .To(Stdout::HungUpTerminal)
        .Handed("5\r\n" + Message("160 at 0000:00B9")),
    // A device takes the result line at its line end, checked after the write statement.
    Ends("CircleOutOnAFullDevice", 160, kTraceOf5 + Message("160 at 0000:03BA"))
        .Given([](const fs::path& d) {
            Input(d, "5");
            fs::create_symlink("/dev/full", d / "circle.out");
        })
        .Leaves(OutState::Link),
    // The process's own OOM score takes only an integer: the write of the result line at
    // the close fails with EINVAL, which is no listed errno.
    Ends("CircleOutRefusesTheResult", 162, kTraceOf5 + Message("162 at 0000:03C9"))
        .Given([](const fs::path& d) {
            Input(d, "5");
            fs::create_symlink("/proc/self/oom_score_adj", d / "circle.out");
        })
        .Leaves(OutState::Link),
    // Reading the process's own memory at offset 0, which is not mapped, fails with EIO.
    Ends("CircleInUnreadable", 161, Message("161 at 0000:0059")).Given([](const fs::path& d) {
        fs::create_symlink("/proc/self/mem", d / "circle.in");
        Previous(d);
    }),
    Ends("BreakWhileOpeningCircleIn", 255, "")
        .Given([](const fs::path& d) {
            Fifo(d / "circle.in");
            Previous(d);
        })
        .WhileRunning([](pid_t pid, const fs::path&) { BreakWhileIn(pid, SYS_openat); }),
    Ends("BreakWhileReadingCircleIn", 255, "")
        .Given([](const fs::path& d) {
            Fifo(d / "circle.in");
            Previous(d);
        })
        .WhileRunning([](pid_t pid, const fs::path& d) {
            const int writer = OpenFifoWriter(d / "circle.in");
            ASSERT_GE(writer, 0);
            BreakWhileIn(pid, SYS_read);
            ::close(writer);
        }),
    // The break comes while the write-out of the trace waits for room: the run ends before
    // circle.out is created, and its final closes still write out the whole trace.
    Ends("BreakWhileWaitingToWriteTheTrace", 255, kTraceOf5)
        .To(Stdout::FullPipe)
        .WhileRunning([](pid_t pid, const fs::path&) { BreakWhileIn(pid, kPollCall); }),
    // A run started with SIGINT ignored leaves it ignored: the signal does not end it.
    Ends("SigintIgnoredAtStartStaysIgnored", 0, kTraceOf5)
        .Given(FifoAndPrevious)
        .InChild([] { return IgnoreInChild(SIGINT); })
        .WhileRunning([](pid_t pid, const fs::path& d) { SignalWhileOpeningThenFeed(pid, d, SIGINT); })
        .Leaves(OutState::Bytes, kResultOf5),
    // Nor does a SIGFPE sent from outside to a run started with SIGFPE ignored.
    Ends("SentSigfpeIgnoredAtStartStaysIgnored", 0, kTraceOf5)
        .Given(FifoAndPrevious)
        .InChild([] { return IgnoreInChild(SIGFPE); })
        .WhileRunning([](pid_t pid, const fs::path& d) { SignalWhileOpeningThenFeed(pid, d, SIGFPE); })
        .Leaves(OutState::Bytes, kResultOf5),
};

void PrintTo(const ExitCase& c, std::ostream* os) { *os << c.name; }

class ExitStatus : public ::testing::TestWithParam<ExitCase> {};

void ExpectOut(const fs::path& path, const ExitCase& c) {
    const auto bytes = ReadFile(path);
    switch (c.out) {
        case OutState::Absent:
            EXPECT_FALSE(fs::exists(fs::symlink_status(path)));
            break;
        case OutState::Untouched:
            EXPECT_EQ(bytes, kPreviousResult);
            break;
        case OutState::Empty:
            EXPECT_EQ(bytes, "");
            break;
        case OutState::Bytes:
            EXPECT_EQ(bytes, c.outBytes);
            break;
        case OutState::Directory:
            EXPECT_TRUE(fs::is_directory(path));
            EXPECT_TRUE(fs::is_empty(path));
            break;
        case OutState::Socket:
            EXPECT_TRUE(fs::is_socket(path));
            break;
        case OutState::Link:
            EXPECT_TRUE(fs::is_symlink(fs::symlink_status(path)));
            break;
    }
}

// circle run in the directory.
ChildOptions Circle(const ScratchDirectory& dir) { return {.executable = CIRCLE_EXECUTABLE, .directory = dir.path()}; }

TEST_P(ExitStatus, ExitsWithItsStatusOutputAndCircleOut) {
    const ExitCase& c = GetParam();
    ScratchDirectory dir;
    c.prepare(dir.path());
    if (HasFatalFailure()) return;
    ChildOptions options = Circle(dir);
    options.stdoutTo = c.stdoutTo;
    options.limits = c.limits;
    options.inChild = c.inChild;
    options.stopAtOpen = c.stopAtOpen;
    if (c.whileRunning) options.whileRunning = [&](pid_t pid) { c.whileRunning(pid, dir.path()); };
    if (c.handedToStdout) options.collectWritesTo = 1;
    const ChildOutcome outcome = RunChild(options);
    if (outcome.setupUnavailable) {
        GTEST_SKIP() << "this machine cannot set up the case";
    }
    ASSERT_TRUE(outcome.exited) << "signal " << outcome.signal << (outcome.timedOut ? ", timed out" : "");
    EXPECT_EQ(outcome.status, c.status);
    if (Captured(c.stdoutTo)) {
        EXPECT_EQ(outcome.stdoutBytes, c.stdoutBytes);
    }
    if (c.handedToStdout) {
        EXPECT_EQ(outcome.writes, *c.handedToStdout);
    }
    if (c.stopAtOpen) {
        EXPECT_TRUE(outcome.stoppedAtOpen) << c.stopAtOpen->name << " never opened";
    }
    EXPECT_EQ(outcome.stderrBytes, "");
    ExpectOut(dir / "circle.out", c);
}

INSTANTIATE_TEST_SUITE_P(Runs, ExitStatus, ::testing::ValuesIn(kCases),
                         [](const auto& row) { return std::string(row.param.name); });

// SIGPIPE keeps its default action: a run whose standard output has no reader is ended
// by the signal when the trace is written out, before circle.out is created.
TEST(ExitBySignal, StandardOutputWithoutAReader) {
    ScratchDirectory dir;
    InputAndPrevious("5")(dir.path());
    ChildOptions options = Circle(dir);
    options.stdoutTo = Stdout::BrokenPipe;
    const ChildOutcome outcome = RunChild(options);
    EXPECT_FALSE(outcome.exited);
    EXPECT_FALSE(outcome.timedOut);
    EXPECT_EQ(outcome.signal, SIGPIPE);
    EXPECT_EQ(outcome.stderrBytes, "");
    EXPECT_EQ(ReadFile(dir / "circle.out"), kPreviousResult);
}

// A SIGFPE sent by another process is no division fault: it keeps its default action,
// which ends the process by the signal, with no message and circle.out untouched.
TEST(ExitBySignal, SigfpeSentFromOutside) {
    ScratchDirectory dir;
    FifoAndPrevious(dir.path());
    ChildOptions options = Circle(dir);
    options.limits = {{RLIMIT_CORE, 0}};
    options.whileRunning = [](pid_t pid) {
        ASSERT_TRUE(WaitUntilBlockedIn(pid, CIRCLE_EXECUTABLE, SYS_openat)) << "circle never blocked";
        ::kill(pid, SIGFPE);
    };
    const ChildOutcome outcome = RunChild(options);
    EXPECT_FALSE(outcome.exited);
    EXPECT_FALSE(outcome.timedOut);
    EXPECT_EQ(outcome.signal, SIGFPE);
    EXPECT_EQ(outcome.stdoutBytes, "");
    EXPECT_EQ(outcome.stderrBytes, "");
    EXPECT_EQ(ReadFile(dir / "circle.out"), kPreviousResult);
}

// A break during the search of n = 9999 (20 evaluations, about 30 ms): circle.in is a
// FIFO, and SIGINT is sent as soon as circle has closed it. With standard output a pipe
// the search makes no request; the break is acted on at the write-out of the trace, and
// the final closes write out all 20 lines made before it. A run whose break came too
// late to stop it is run again.
TEST(BreakDuringTheSearch, KeepsEveryTraceLineMadeBeforeIt) {
    constexpr int kAttempts = 20;
    const std::string trace = Trace("9999", 20);
    int broken = 0;
    for (int attempt = 0; attempt < kAttempts && broken == 0; ++attempt) {
        ScratchDirectory dir;
        FifoAndPrevious(dir.path());
        ChildOptions options = Circle(dir);
        options.whileRunning = [&dir](pid_t pid) {
            const int writer = OpenFifoWriter(dir.path() / "circle.in");
            ASSERT_GE(writer, 0);
            ASSERT_EQ(::write(writer, "9999 ", 5), 5);  // the blank ends the token: no further read
            pollfd closed{writer, 0, 0};                // a FIFO's writer sees POLLERR once the reader has gone
            ASSERT_EQ(::poll(&closed, 1, 30000), 1);
            ::kill(pid, SIGINT);
            ::close(writer);
        };
        const ChildOutcome outcome = RunChild(options);
        ASSERT_TRUE(outcome.exited) << "signal " << outcome.signal;
        EXPECT_EQ(outcome.stdoutBytes, trace);
        EXPECT_EQ(outcome.stderrBytes, "");
        if (outcome.status == 0) {
            EXPECT_EQ(ReadFile(dir / "circle.out"), "9999.99\r\n");
            continue;
        }
        EXPECT_EQ(outcome.status, 255);
        EXPECT_EQ(ReadFile(dir / "circle.out"), kPreviousResult);
        ++broken;
    }
    EXPECT_EQ(broken, 1) << "no break landed in " << kAttempts << " runs";
}

class RepeatedBreaksDuringTheWriteOut : public ::testing::TestWithParam<RepeatedBreaks> {};

// The first break ends the run from the write-out of the trace at the re-aim of StdOutput;
// every later one meets the final close's write-out of the same bytes. The stack is kept
// small, so that a run whose end nested in each break would overflow it.
TEST_P(RepeatedBreaksDuringTheWriteOut, EndWith255AndEveryTraceLineOnce) {
    ChildOptions options{.executable = CIRCLE_EXECUTABLE, .limits = {{RLIMIT_STACK, kStormStack}}};
    ExpectRepeatedBreaksEndWith255(options, GetParam().breaks);
}

INSTANTIATE_TEST_SUITE_P(Breaks, RepeatedBreaksDuringTheWriteOut, ::testing::ValuesIn(kRepeatedBreaks),
                         [](const auto& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace circle::testing
