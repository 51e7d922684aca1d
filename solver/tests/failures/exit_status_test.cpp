// Every way a run of the real executable can end, each in a fresh directory: the exit
// status, every byte on standard output and what became of circle.out.
#include <gtest/gtest.h>
#include <limits.h>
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
#include <string>

#include "solver/tests/failures/circle_process.h"

namespace circle::process {
namespace {

namespace fs = std::filesystem;

// Left in circle.out before a run that must not touch it.
constexpr char kPreviousResult[] = "previous result\r\n";
// A child that cannot set up the condition under test ends with this status.
constexpr int kSetupUnavailable = 125;

std::string Trace(const std::string& n, int lines) {
    std::string trace;
    for (int i = 0; i < lines; ++i) trace += n + "\r\n";
    return trace;
}
// n = 5: 19 evaluations of the angle sum, radius 2.72.
const std::string kTraceOf5 = Trace("5", 19);
constexpr char kResultOf5[] = "2.72\r\n";

enum class OutState { Absent, Untouched, Empty, Bytes, Directory, Socket };

struct ExitCase {
    const char* name;
    std::function<void(const fs::path&)> prepare;
    Stdout stdoutTo;
    std::function<void()> inChild;
    std::function<void(pid_t, const fs::path&)> whileRunning;
    int status;
    std::string stdoutBytes;  // checked only where standard output can be read back
    OutState out;
    std::string outBytes;  // for OutState::Bytes
};

void Input(const fs::path& dir, const std::string& text) { WriteFile(dir / "circle.in", text); }
void Previous(const fs::path& dir) { WriteFile(dir / "circle.out", kPreviousResult); }

void BindSocket(const fs::path& path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0) << std::strerror(errno);
    ::close(fd);  // the socket's name stays in the directory
}

void LimitInChild(int resource, rlim_t value) {
    const rlimit limit{value, value};
    if (::setrlimit(resource, &limit) != 0) ::_exit(kSetupUnavailable);
}

// Makes the working directory a read-only mount, in a mount namespace of the child's own.
void ReadOnlyWorkingDirectory() {
    char dir[PATH_MAX];
    if (::getcwd(dir, sizeof dir) == nullptr || ::unshare(CLONE_NEWNS) != 0 ||
        ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount(dir, dir, nullptr, MS_BIND, nullptr) != 0 ||
        ::mount(nullptr, dir, nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0 || ::chdir(dir) != 0)
        ::_exit(kSetupUnavailable);
}

// The dynamic loader needs descriptors of its own, so the limit is lowered only when the
// traced child is about to open the file: to the descriptors 0, 1 and 2 in use then.
void LowerDescriptorLimitAtOpenOf(pid_t pid, const char* name) {
    const bool opened = AtOpenOf(pid, name, [pid] {
        const rlimit limit{3, 3};
        EXPECT_EQ(::prlimit(pid, RLIMIT_NOFILE, &limit, nullptr), 0) << std::strerror(errno);
    });
    EXPECT_TRUE(opened) << name << " never opened";
}

// Sends a break request once circle sleeps in the given system call on circle.in.
void BreakWhileIn(pid_t pid, long syscallNumber) {
    ASSERT_TRUE(WaitUntilBlockedIn(pid, syscallNumber)) << "circle never blocked";
    ::kill(pid, SIGINT);
}

std::string Message(const char* codeAndPlace) { return std::string("Runtime error ") + codeAndPlace + ".\r\n"; }

const ExitCase kCases[] = {
    {"NormalRun",
     [](const fs::path& d) { Input(d, "5\r\n"); },
     Stdout::Pipe,
     {},
     {},
     0,
     kTraceOf5,
     OutState::Bytes,
     kResultOf5},
    {"NormalRunReplacesAnOldResult",
     [](const fs::path& d) {
         Input(d, "5");
         Previous(d);
     },
     Stdout::Pipe,
     {},
     {},
     0,
     kTraceOf5,
     OutState::Bytes,
     kResultOf5},
    {"RedirectedOutputKeepsEveryTraceLine",
     [](const fs::path& d) { Input(d, "5"); },
     Stdout::RegularFile,
     {},
     {},
     0,
     kTraceOf5,
     OutState::Bytes,
     kResultOf5},
    {"StandardInputClosedStillReadsCircleIn",
     [](const fs::path& d) { Input(d, "5"); },
     Stdout::Pipe,
     [] { ::close(0); },
     {},
     0,
     kTraceOf5,
     OutState::Bytes,
     kResultOf5},
    {"NoCircleIn", Previous, Stdout::Pipe, {}, {}, 2, Message("002 at 0000:003A"), OutState::Untouched, ""},
    {"CircleInThroughARegularFile",
     [](const fs::path& d) {
         WriteFile(d / "file", "5");
         fs::create_symlink("file/x", d / "circle.in");
         Previous(d);
     },
     Stdout::Pipe,
     {},
     {},
     3,
     Message("003 at 0000:003A"),
     OutState::Untouched,
     ""},
    {"CircleInALinkToItself",
     [](const fs::path& d) {
         fs::create_symlink("circle.in", d / "circle.in");
         Previous(d);
     },
     Stdout::Pipe,
     {},
     {},
     3,
     Message("003 at 0000:003A"),
     OutState::Untouched,
     ""},
    {"NoDescriptorLeftForCircleIn",
     [](const fs::path& d) {
         Input(d, "5");
         Previous(d);
     },
     Stdout::Pipe, TraceMe, [](pid_t pid, const fs::path&) { LowerDescriptorLimitAtOpenOf(pid, "circle.in"); }, 4,
     Message("004 at 0000:003A"), OutState::Untouched, ""},
    {"NoDescriptorLeftForCircleOut",
     [](const fs::path& d) {
         Input(d, "5");
         Previous(d);
     },
     Stdout::Pipe, TraceMe, [](pid_t pid, const fs::path&) { LowerDescriptorLimitAtOpenOf(pid, "circle.out"); }, 4,
     kTraceOf5 + Message("004 at 0000:0394"), OutState::Untouched, ""},
    {"CircleInADirectory",
     [](const fs::path& d) {
         fs::create_directory(d / "circle.in");
         Previous(d);
     },
     Stdout::Pipe,
     {},
     {},
     5,
     Message("005 at 0000:003A"),
     OutState::Untouched,
     ""},
    {"CircleOutADirectory",
     [](const fs::path& d) {
         Input(d, "5");
         fs::create_directory(d / "circle.out");
     },
     Stdout::Pipe,
     {},
     {},
     5,
     kTraceOf5 + Message("005 at 0000:0394"),
     OutState::Directory,
     ""},
    // Opening standard output fails at start-up with 6 and nothing checks it until the
    // open of circle.in, which takes descriptor 1 and does not clear the code.
    {"StandardOutputClosed",
     [](const fs::path& d) {
         Input(d, "5");
         Previous(d);
     },
     Stdout::Closed,
     {},
     {},
     6,
     "",
     OutState::Untouched,
     ""},
    {"StandardOutputClosedAndNoCircleIn", Previous, Stdout::Closed, {}, {}, 2, "", OutState::Untouched, ""},
    {"FileSizeLimitZero",
     [](const fs::path& d) {
         Input(d, "5");
         Previous(d);
     },
     Stdout::Pipe,
     [] { LimitInChild(RLIMIT_FSIZE, 0); },
     {},
     101,
     kTraceOf5 + Message("101 at 0000:03C9"),
     OutState::Empty,
     ""},
    // n = -32768: 20 trace lines of 8 bytes; the 16th fills the 128-byte buffer, of which
    // the redirected output takes 64 bytes. The message cannot be written either.
    {"RedirectedOutputReachesTheFileSizeLimit",
     [](const fs::path& d) {
         Input(d, "-32768");
         Previous(d);
     },
     Stdout::RegularFile,
     [] { LimitInChild(RLIMIT_FSIZE, 64); },
     {},
     101,
     Trace("-32768", 8),
     OutState::Untouched,
     ""},
    {"CircleOutOnAReadOnlyDisk",
     [](const fs::path& d) { Input(d, "5"); },
     Stdout::Pipe,
     ReadOnlyWorkingDirectory,
     {},
     150,
     kTraceOf5 + Message("150 at 0000:0394"),
     OutState::Absent,
     ""},
    {"CircleInASocket",
     [](const fs::path& d) {
         BindSocket(d / "circle.in");
         Previous(d);
     },
     Stdout::Pipe,
     {},
     {},
     152,
     Message("152 at 0000:003A"),
     OutState::Untouched,
     ""},
    {"CircleOutASocket",
     [](const fs::path& d) {
         Input(d, "5");
         BindSocket(d / "circle.out");
     },
     Stdout::Pipe,
     {},
     {},
     152,
     kTraceOf5 + Message("152 at 0000:0394"),
     OutState::Socket,
     ""},
    // The trace cannot reach the device, nor can the message.
    {"StandardOutputOnAFullDevice",
     [](const fs::path& d) { Input(d, "5"); },
     Stdout::DeviceFull,
     {},
     {},
     160,
     "",
     OutState::Absent,
     ""},
    {"StandardOutputOnAHungUpTerminal",
     [](const fs::path& d) { Input(d, "5"); },
     Stdout::HungUpTerminal,
     {},
     {},
     160,
     "",
     OutState::Absent,
     ""},
    // Reading the process's own memory at offset 0, which is not mapped, fails with EIO.
    {"CircleInUnreadable",
     [](const fs::path& d) {
         fs::create_symlink("/proc/self/mem", d / "circle.in");
         Previous(d);
     },
     Stdout::Pipe,
     {},
     {},
     161,
     Message("161 at 0000:0059"),
     OutState::Untouched,
     ""},
    {"BreakWhileOpeningCircleIn",
     [](const fs::path& d) {
         ASSERT_EQ(::mkfifo((d / "circle.in").c_str(), 0600), 0);
         Previous(d);
     },
     Stdout::Pipe,
     {},
     [](pid_t pid, const fs::path&) { BreakWhileIn(pid, SYS_openat); },
     255,
     "",
     OutState::Untouched,
     ""},
    {"BreakWhileReadingCircleIn",
     [](const fs::path& d) {
         ASSERT_EQ(::mkfifo((d / "circle.in").c_str(), 0600), 0);
         Previous(d);
     },
     Stdout::Pipe,
     {},
     [](pid_t pid, const fs::path& d) {
         const int writer = OpenFifoWriter(d / "circle.in");
         ASSERT_GE(writer, 0);
         BreakWhileIn(pid, SYS_read);
         ::close(writer);
     },
     255,
     "",
     OutState::Untouched,
     ""},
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
    }
}

TEST_P(ExitStatus, EndsAsSpecified) {
    const ExitCase& c = GetParam();
    ScratchDirectory dir;
    c.prepare(dir.path());
    if (HasFatalFailure()) return;
    RunOptions options;
    options.stdoutTo = c.stdoutTo;
    options.inChild = c.inChild;
    if (c.whileRunning) options.whileRunning = [&](pid_t pid) { c.whileRunning(pid, dir.path()); };
    const Outcome outcome = RunCircle(dir.path(), options);
    if (outcome.exited && outcome.status == kSetupUnavailable) {
        GTEST_SKIP() << "this machine cannot set up the case";
    }
    ASSERT_TRUE(outcome.exited) << "signal " << outcome.signal << (outcome.timedOut ? ", timed out" : "");
    EXPECT_EQ(outcome.status, c.status);
    if (c.stdoutTo == Stdout::Pipe || c.stdoutTo == Stdout::RegularFile) {
        EXPECT_EQ(outcome.stdoutBytes, c.stdoutBytes);
    }
    EXPECT_EQ(outcome.stderrBytes, "");
    ExpectOut(dir / "circle.out", c);
}

INSTANTIATE_TEST_SUITE_P(Runs, ExitStatus, ::testing::ValuesIn(kCases),
                         [](const auto& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace circle::process
