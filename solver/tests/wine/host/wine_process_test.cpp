// The Windows circle.exe and circle-trace.exe run under Wine, each in a fresh
// directory: the same exit status, standard output bytes and circle.out as on Linux.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "runtime/testing/child_process/child_process.h"
#include "runtime/testing/scratch_directory/scratch_directory.h"
#include "solver/tests/breaks_at_random_moments/breaks_at_random_moments.h"
#include "solver/tests/known_runs/known_runs.h"
#include "solver/tests/repeated_breaks/repeated_breaks.h"

namespace circle::testing {
namespace {

namespace fs = std::filesystem;

// The command the Windows executables run under: Wine in the build's own prefix, a
// CMake list (words separated by semicolons).
std::vector<std::string> Wine() {
    std::vector<std::string> words;
    const std::string list = CIRCLE_WRAPPER;
    for (std::size_t start = 0; start <= list.size();) {
        const std::size_t end = std::min(list.find(';', start), list.size());
        if (end > start) words.push_back(list.substr(start, end - start));
        start = end + 1;
    }
    return words;
}

// circle.exe run under Wine in the directory.
ChildOptions WindowsCircle(const ScratchDirectory& dir) {
    return {.executable = CIRCLE_EXECUTABLE, .directory = dir.path(), .wrapper = Wine()};
}

const std::string kTraceOf5 = TraceOf(KnownRadiusOf(5));
const std::string kResultOf5 = CircleOutOf(KnownRadiusOf(5));

constexpr char kPreviousResult[] = "previous result\r\n";

std::string Message(const char* codeAndPlace) { return std::string("Runtime error ") + codeAndPlace + ".\r\n"; }

enum class Out { Absent, Previous, Result, Directory };

struct WineCase {
    const char* name;
    const char* input;  // circle.in's text; nullptr for none
    bool previous;      // a circle.out from an earlier run
    int status;
    std::string stdoutBytes;
    Out out;
    Stdout stdoutTo = Stdout::Pipe;
    const char* variable87 = nullptr;
    bool inputDirectory = false;
    bool outputDirectory = false;
    bool outputReadOnly = false;
};

// Makes a file read-only for the run. Wine gives a file without write permission the
// read-only attribute, but root may open it for writing all the same; for root the file
// is made immutable instead, which refuses the open as the read-only attribute does.
class ReadOnly {
  public:
    explicit ReadOnly(const fs::path& path) : path_(path) {
        fs::permissions(path, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
        if (::geteuid() == 0) immutable_ = SetImmutable(true);
    }
    ~ReadOnly() {
        if (immutable_) SetImmutable(false);
    }
    ReadOnly(const ReadOnly&) = delete;
    ReadOnly& operator=(const ReadOnly&) = delete;
    bool holds() const { return ::geteuid() != 0 || immutable_; }

  private:
    bool SetImmutable(bool on) const {
        const int fd = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
        int flags = 0;
        bool done = fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        done = done && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        if (fd >= 0) ::close(fd);
        return done;
    }
    fs::path path_;
    bool immutable_ = false;
};

const WineCase kCases[] = {
    {"NormalRun", "5", false, 0, kTraceOf5, Out::Result},
    {"NormalRunReplacesAnOldResult", "5", true, 0, kTraceOf5, Out::Result},
    {"StandardOutputToAFile", "5", true, 0, kTraceOf5, Out::Result, Stdout::RegularFile},
    {"SoftwareUnit", "5", false, 0, kTraceOf5, Out::Result, Stdout::Pipe, "N"},
    {"SoftwareUnitToAFile", "5", false, 0, kTraceOf5, Out::Result, Stdout::RegularFile, "N"},
    {"NoCircleIn", nullptr, false, 2, Message("002 at 0000:003A"), Out::Absent},
    {"NoCircleInKeepsAnOldResult", nullptr, true, 2, Message("002 at 0000:003A"), Out::Previous},
    {"NoCircleInMessageToAFile", nullptr, true, 2, Message("002 at 0000:003A"), Out::Previous, Stdout::RegularFile},
    {"CircleInADirectory", nullptr, true, 5, Message("005 at 0000:003A"), Out::Previous, Stdout::Pipe, nullptr, true},
    {"CircleOutADirectory", "5", false, 5, kTraceOf5 + Message("005 at 0000:0394"), Out::Directory, Stdout::Pipe,
     nullptr, false, true},
    {"CircleOutReadOnly", "5", true, 5, kTraceOf5 + Message("005 at 0000:0394"), Out::Previous, Stdout::Pipe, nullptr,
     false, false, true},
    {"MalformedNumber", "5x", true, 106, Message("106 at 0000:0059"), Out::Previous},
    {"NumberOutOfRange", "40000", true, 201, Message("201 at 0000:004C"), Out::Previous},
};

class WineRun : public ::testing::TestWithParam<WineCase> {};

TEST_P(WineRun, EndsAsOnLinux) {
    const WineCase& c = GetParam();
    const ScratchDirectory dir;
    if (c.input != nullptr) dir.Write("circle.in", c.input);
    if (c.inputDirectory) fs::create_directory(dir / "circle.in");
    if (c.outputDirectory) fs::create_directory(dir / "circle.out");
    if (c.previous) dir.Write("circle.out", kPreviousResult);
    std::optional<ReadOnly> readOnly;
    if (c.outputReadOnly) {
        readOnly.emplace(dir / "circle.out");
        if (!readOnly->holds()) GTEST_SKIP() << "running as root on a file system without the immutable flag";
    }
    ChildOptions options = WindowsCircle(dir);
    options.stdoutTo = c.stdoutTo;
    if (c.variable87 != nullptr) options.environment = {{"87", c.variable87}};
    const ChildOutcome run = RunChild(options);
    EXPECT_TRUE(run.exited);
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.stdoutBytes, c.stdoutBytes);
    EXPECT_EQ(run.stderrBytes, "");
    switch (c.out) {
        case Out::Absent:
            EXPECT_FALSE(fs::exists(dir / "circle.out"));
            break;
        case Out::Previous:
            EXPECT_EQ(ReadFile(dir / "circle.out"), kPreviousResult);
            break;
        case Out::Result:
            EXPECT_EQ(ReadFile(dir / "circle.out"), kResultOf5);
            break;
        case Out::Directory:
            EXPECT_TRUE(fs::is_directory(dir / "circle.out"));
            break;
    }
    std::vector<std::string> expectedNames;
    if (c.input != nullptr || c.inputDirectory) expectedNames.push_back("circle.in");
    if (c.out != Out::Absent) expectedNames.push_back("circle.out");
    EXPECT_EQ(dir.Names(), expectedNames);
}

INSTANTIATE_TEST_SUITE_P(Wine, WineRun, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<WineCase>& row) { return row.param.name; });

// A full character device refuses a write with the write fault, on Linux and on Windows
// alike: circle.out a link to /dev/full fails at the result line's check, standard
// output on /dev/full at the first trace line's (the message is lost with it).
struct DeviceCase {
    const char* name;
    bool circleOutOnTheDevice;
    Stdout stdoutTo;
    std::string stdoutBytes;  // where standard output is captured
    friend void PrintTo(const DeviceCase& row, std::ostream* out) { *out << row.name; }
};

const DeviceCase kDeviceCases[] = {
    {"CircleOutALinkToAFullDevice", true, Stdout::Pipe, kTraceOf5 + Message("160 at 0000:03BA")},
    {"StandardOutputOnAFullDevice", false, Stdout::DeviceFull, ""},
};

class FullDevice : public ::testing::TestWithParam<DeviceCase> {};

TEST_P(FullDevice, EndsWithTheWriteFaultOnLinuxAndWindows) {
    const DeviceCase& c = GetParam();
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    for (const bool windows : {false, true}) {
        SCOPED_TRACE(windows ? "Windows" : "Linux");
        const ScratchDirectory dir;
        dir.Write("circle.in", "5");
        if (c.circleOutOnTheDevice) fs::create_symlink("/dev/full", dir / "circle.out");
        ChildOptions options =
            windows ? WindowsCircle(dir) : ChildOptions{.executable = CIRCLE_LINUX_CIRCLE, .directory = dir.path()};
        options.stdoutTo = c.stdoutTo;
        const ChildOutcome run = RunChild(options);
        EXPECT_TRUE(run.exited);
        EXPECT_EQ(run.status, 160);
        if (Captured(c.stdoutTo)) {
            EXPECT_EQ(run.stdoutBytes, c.stdoutBytes);
        }
        EXPECT_EQ(run.stderrBytes, "");
        EXPECT_EQ(fs::is_symlink(fs::symlink_status(dir / "circle.out")), c.circleOutOnTheDevice);
        EXPECT_EQ(fs::exists(fs::symlink_status(dir / "circle.out")), c.circleOutOnTheDevice);
    }
}

INSTANTIATE_TEST_SUITE_P(Wine, FullDevice, ::testing::ValuesIn(kDeviceCases),
                         [](const ::testing::TestParamInfo<DeviceCase>& row) { return std::string(row.param.name); });

// Breaks while the write-out of the trace waits: the console control handler records
// each and returns, and the run ends with 255 once the runner reads the pipe. (Wine
// cannot cancel a write that waits in the kernel: the break is taken when the write is
// done. Had the handler not recorded the break, the run would have ended with 0.)
class RepeatedBreaksDuringTheWriteOut : public ::testing::TestWithParam<RepeatedBreaks> {};

TEST_P(RepeatedBreaksDuringTheWriteOut, EndWith255AndEveryTraceLineOnce) {
    const ScratchDirectory dir;
    ChildOptions options = WindowsCircle(dir);
    options.timeout = std::chrono::seconds{30};
    ExpectRepeatedBreaksEndWith255(options, GetParam().breaks);
}

INSTANTIATE_TEST_SUITE_P(Wine, RepeatedBreaksDuringTheWriteOut, ::testing::ValuesIn(kRepeatedBreaks),
                         [](const auto& row) { return std::string(row.param.name); });

// circle-trace.exe against the Linux circle-trace built from the same sources: the
// trace of a spread of n, the picture of a search, and a refused n.
TEST(WineTrace, PrintsTheSameBytesAsOnLinux) {
    std::vector<std::vector<std::string>> commands;
    for (const char* n : {"-32768", "-1", "0", "1", "2", "5", "17", "100", "1000", "12345", "32767"})
        commands.push_back({n});
    commands.push_back({"--svg", "5"});
    commands.push_back({"--svg", "100"});
    commands.push_back({"5x"});
    for (const char* variable87 : {"Y", "N"}) {
        for (const std::vector<std::string>& arguments : commands) {
            SCOPED_TRACE(std::string("87=") + variable87 + ", " + arguments.front() + " " + arguments.back());
            const ScratchDirectory dir;
            ChildOptions options{.executable = CIRCLE_LINUX_TRACE,
                                 .arguments = arguments,
                                 .directory = dir.path(),
                                 .environment = {{"87", variable87}}};
            const ChildOutcome onLinux = RunChild(options);
            options.executable = CIRCLE_TRACE_EXECUTABLE;
            options.wrapper = Wine();
            const ChildOutcome onWindows = RunChild(options);
            EXPECT_TRUE(onLinux.exited);
            EXPECT_FALSE(onLinux.stdoutBytes.empty() && onLinux.stderrBytes.empty());
            EXPECT_TRUE(onWindows.exited);
            EXPECT_EQ(onWindows.status, onLinux.status);
            EXPECT_EQ(onWindows.stdoutBytes, onLinux.stdoutBytes);
            EXPECT_EQ(onWindows.stderrBytes, onLinux.stderrBytes);
        }
    }
}

// Standard error of --expect with the time of its summary left out: "..., T s".
std::string WithoutTime(const std::string& stderrBytes) {
    const std::size_t end = stderrBytes.rfind(" s\n");
    const std::size_t start = end == std::string::npos ? end : stderrBytes.rfind(' ', end - 1);
    if (start == std::string::npos) return stderrBytes;
    return stderrBytes.substr(0, start + 1) + "T" + stderrBytes.substr(end);
}

// circle-trace.exe --expect, whose cases circle's program computes in the tool's own
// process, against the Linux one: the same lines, the same files beside the inputs and
// the same line for a directory without a case.
TEST(WineExpect, GivesTheSameOutputsAsOnLinux) {
    const std::vector<std::string> inputs = {"5\r\n",
                                             "x",
                                             "40000",
                                             "",
                                             std::string("5\x1a"),
                                             std::string("\0"
                                                         "7",
                                                         2),
                                             "-3",
                                             "20000",
                                             "$FFFF8000"};
    const auto prepare = [&](const ScratchDirectory& dir) {
        std::vector<std::string> paths;
        for (std::size_t i = 0; i < inputs.size(); ++i) {
            paths.push_back("case" + std::to_string(i));
            fs::create_directory(dir / paths.back());
            WriteFile(dir / paths.back() / "circle.in", inputs[i]);
        }
        fs::create_directory(dir / "empty");
        paths.push_back("empty");
        return paths;
    };
    for (const bool tsv : {true, false}) {
        SCOPED_TRACE(tsv ? "--tsv" : "beside the inputs");
        const ScratchDirectory linuxDir;
        const ScratchDirectory windowsDir;
        std::vector<std::string> arguments = {"--expect"};
        if (tsv) arguments.push_back("--tsv");
        const std::vector<std::string> paths = prepare(linuxDir);
        prepare(windowsDir);
        arguments.insert(arguments.end(), paths.begin(), paths.end());
        const ChildOutcome onLinux =
            RunChild({.executable = CIRCLE_LINUX_TRACE, .arguments = arguments, .directory = linuxDir.path()});
        const ChildOutcome onWindows = RunChild({.executable = CIRCLE_TRACE_EXECUTABLE,
                                                 .arguments = arguments,
                                                 .directory = windowsDir.path(),
                                                 .wrapper = Wine()});
        EXPECT_EQ(onLinux.status, 1);
        EXPECT_EQ(WithoutTime(onLinux.stderrBytes),
                  "circle-trace: empty: no case in this directory\nexpect: 9 cases, statuses 0: 7, 106: 1, 201: 1, 1 "
                  "error, T s\n");
        if (!tsv) {
            EXPECT_EQ(ReadFile(linuxDir / "case0" / "expected.status"), "0\n");
        }
        EXPECT_EQ(onWindows.status, onLinux.status);
        EXPECT_EQ(onWindows.stdoutBytes, onLinux.stdoutBytes);
        EXPECT_EQ(WithoutTime(onWindows.stderrBytes), WithoutTime(onLinux.stderrBytes));
        for (const std::string& path : paths)
            for (const char* name : {"expected.stdout", "expected.circle.out", "expected.status"})
                EXPECT_EQ(ReadFile(windowsDir / path / name), ReadFile(linuxDir / path / name)) << path << "/" << name;
    }
}

// Breaks at random moments of circle.exe's and circle-trace.exe's life, as on Linux. A
// break before the TLS callback has installed the console handler meets Wine's default,
// which ends the process with 0 (or by SIGINT, before Wine has taken the signal over):
// with nothing written, it is counted apart; so is a run that Wine itself ends by SIGSEGV
// after every byte of its outcome, under a storm of breaks as it ends.
class WineBreaksAtRandomMoments : public ::testing::TestWithParam<BreakMoments> {};

TEST_P(WineBreaksAtRandomMoments, EndWithTheRunsOwnStatusOr255AndNoCutMessage) {
    constexpr int kRuns = 30;
    const BreakRunner runner{CIRCLE_EXECUTABLE, CIRCLE_TRACE_EXECUTABLE, Wine(), {true, true, 0, SIGSEGV}, kRuns};
    ExpectOnlyTheOutcomesOfABreak(runner, GetParam(), "with Wine's default");
}

INSTANTIATE_TEST_SUITE_P(Wine, WineBreaksAtRandomMoments, ::testing::ValuesIn(BreakMomentRows()),
                         [](const auto& row) { return std::string(row.param.name); });

// A flood of breaks that begins while the write-out of the trace waits and goes on after
// the write is done, through the final closes, the events put back and the process's
// end: the first break taken ends the run with 255, and none that comes later ends it
// otherwise (a console handler gone would leave Wine's default, status 0). The flood is
// sent through a process descriptor, which never reaches another process once the run
// has ended; Wine's own lines on standard error under the flood are let through. A run
// that Wine itself ends by SIGSEGV as it ends (a thread it starts for a break meeting the
// process's end) is made again, up to three runs in all.
struct FloodRun {
    ChildOutcome outcome;
    std::string circleOut;
    bool firstTaken = false;
    int sent = 0;
};

FloodRun RunUnderAFloodOfBreaks() {
    constexpr int kMostBreaks = 100000;
    const ScratchDirectory dir;
    dir.Write("circle.in", "5");
    dir.Write("circle.out", kPreviousResult);
    ChildOptions options = WindowsCircle(dir);
    options.stdoutTo = Stdout::BlockedPipe;
    options.timeout = std::chrono::seconds{30};
    std::thread flood;
    FloodRun run;
    options.whileRunning = [&](pid_t pid) {
        const int process = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
        if (process < 0) return;
        run.firstTaken = SignalWhileWritingToStdout(pid, SIGINT, std::chrono::seconds{10});
        flood = std::thread([process, &run] {
            pollfd ended{process, POLLIN, 0};
            while (run.sent < kMostBreaks && ::poll(&ended, 1, 0) == 0 &&
                   ::syscall(SYS_pidfd_send_signal, process, SIGINT, nullptr, 0) == 0)
                ++run.sent;
            ::close(process);
        });
    };
    run.outcome = RunChild(options);
    if (flood.joinable()) flood.join();
    run.circleOut = dir.Read("circle.out");
    return run;
}

TEST(WineFloodOfBreaks, AfterABlockedWriteEndsWith255) {
    constexpr int kAttempts = 3;
    FloodRun run = RunUnderAFloodOfBreaks();
    for (int attempt = 1; attempt < kAttempts && run.outcome.signal == SIGSEGV; ++attempt) {
        std::printf("Wine ended the run by SIGSEGV under the flood: running it again\n");
        run = RunUnderAFloodOfBreaks();
    }
    EXPECT_TRUE(run.firstTaken);
    EXPECT_GT(run.sent, 0);
    EXPECT_TRUE(run.outcome.exited) << "signal " << run.outcome.signal << (run.outcome.timedOut ? ", timed out" : "");
    EXPECT_EQ(run.outcome.status, 255) << run.sent << " breaks";
    EXPECT_EQ(run.outcome.stdoutBytes, kTraceOf5);
    EXPECT_EQ(WithoutWineLines(run.outcome.stderrBytes), "");
    EXPECT_EQ(run.circleOut, kPreviousResult);
}

// A break during circle-trace.exe --table, which computes its one part in its own process
// and writes each row as it comes: the next row's write takes it, within a second, with
// 255. The table's rows go to a file, so that no write of them waits for a reader.
TEST(WineTableBreak, EndsItWithinASecondWith255) {
    using Clock = std::chrono::steady_clock;
    const ScratchDirectory dir;
    ChildOptions options{.executable = CIRCLE_TRACE_EXECUTABLE,
                         .arguments = {"--table"},
                         .directory = dir.path(),
                         .stdoutTo = Stdout::RegularFile,
                         .timeout = std::chrono::seconds{60},
                         .wrapper = Wine()};
    bool sent = false;
    Clock::duration took{};
    options.whileRunning = [&](pid_t pid) {
        const fs::path out = fs::path("/proc") / std::to_string(pid) / "fd" / "1";
        const Clock::time_point setUpEnd = Clock::now() + std::chrono::seconds{20};
        const auto rowsWritten = [&out] {
            std::error_code error;
            const auto size = fs::file_size(out, error);
            return !error && size > 0;
        };
        while (Clock::now() < setUpEnd && !rowsWritten()) std::this_thread::sleep_for(std::chrono::milliseconds{5});
        const Clock::time_point start = Clock::now();
        sent = ::kill(pid, SIGINT) == 0;
        siginfo_t info{};
        while (Clock::now() - start < std::chrono::seconds{20} &&
               ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT | WNOHANG) == 0 && info.si_pid == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds{2});
        took = Clock::now() - start;
        if (info.si_pid == 0) ::kill(pid, SIGKILL);
    };
    const ChildOutcome run = RunChild(options);
    ASSERT_TRUE(sent);
    EXPECT_LE(took, std::chrono::seconds{1})
        << std::chrono::duration_cast<std::chrono::milliseconds>(took).count() << " ms";
    EXPECT_TRUE(run.exited) << "signal " << run.signal;
    EXPECT_EQ(run.status, 255);
    EXPECT_EQ(WithoutWineLines(run.stderrBytes), "");
    EXPECT_FALSE(run.stdoutBytes.empty());
    EXPECT_EQ(run.stdoutBytes.back(), '\n') << "a row cut";
}

// 2,000 cases of every form a grader meets, at random from a fixed seed, and the list
// of their paths as Notepad saves it (a byte-order mark, CR LF): the command line of
// Windows could not hold them.
std::vector<std::string> WriteTwoThousandCases(const ScratchDirectory& dir) {
    std::mt19937 random(20270103);
    const std::vector<std::string> forms = {"%d\r\n", " %d", "$%X", "%d x", "\t%d\x1A", "%d.5", "+%d", ""};
    std::string list = "\xEF\xBB\xBF";
    std::vector<std::string> paths;
    for (int i = 0; i < 2000; ++i) {
        const std::string& form = forms[random() % forms.size()];
        char text[64];
        std::snprintf(text, sizeof text, form.c_str(), static_cast<int>(random() % 80000) - 40000);
        const std::string path = "set" + std::to_string(i % 7) + "/" + std::to_string(i) + ".in";
        fs::create_directories((dir / path).parent_path());
        WriteFile(dir / path, text);
        list += path + "\r\n";
        paths.push_back(path);
    }
    WriteFile(dir / "list.txt", list);
    return paths;
}

// circle-trace.exe --expect on 2,000 listed cases gives the rows of the Linux one.
TEST(WineExpect, TwoThousandListedCasesAsOnLinux) {
    const ScratchDirectory dir;
    WriteTwoThousandCases(dir);
    const std::vector<std::string> arguments = {"--expect", "--tsv", "--from", "list.txt"};
    const ChildOutcome onLinux =
        RunChild({.executable = CIRCLE_LINUX_TRACE, .arguments = arguments, .directory = dir.path()});
    const ChildOutcome onWindows = RunChild({.executable = CIRCLE_TRACE_EXECUTABLE,
                                             .arguments = arguments,
                                             .directory = dir.path(),
                                             .timeout = std::chrono::seconds{600},
                                             .wrapper = Wine()});
    EXPECT_EQ(onLinux.status, 0) << onLinux.stderrBytes;
    EXPECT_EQ(std::count(onLinux.stdoutBytes.begin(), onLinux.stdoutBytes.end(), '\n'), 2001);
    EXPECT_EQ(onWindows.status, 0) << onWindows.stderrBytes;
    EXPECT_TRUE(onWindows.stdoutBytes == onLinux.stdoutBytes);
    EXPECT_EQ(WithoutTime(onWindows.stderrBytes), WithoutTime(onLinux.stderrBytes));
}

// circle-trace.exe --judge holds circle.exe to circle on the 2,000 listed cases (each a
// process Wine starts: the time-out is generous, as a start can be slow under load), and
// a program that is not circle (circle-trace.exe, which with no N ends with 2) fails
// with the first line of its standard error shown.
TEST(WineJudge, CircleExePassesTwoThousandListedCases) {
    const ScratchDirectory dir;
    WriteTwoThousandCases(dir);
    fs::copy_file(CIRCLE_EXECUTABLE, dir / "circle.exe");
    fs::copy_file(CIRCLE_TRACE_EXECUTABLE, dir / "other.exe");
    const ChildOutcome judged =
        RunChild({.executable = CIRCLE_TRACE_EXECUTABLE,
                  .arguments = {"--judge", "./circle.exe", "-j", "8", "--timeout", "300", "--from", "list.txt"},
                  .directory = dir.path(),
                  .timeout = std::chrono::seconds{1200},
                  .wrapper = Wine()});
    EXPECT_EQ(judged.status, 0) << judged.stderrBytes;
    EXPECT_EQ(judged.stdoutBytes, "judge: 2000 passed, 0 failed\n");
    WriteFile(dir / "k.in", "5");
    const ChildOutcome other = RunChild({.executable = CIRCLE_TRACE_EXECUTABLE,
                                         .arguments = {"--judge", "./other.exe", "--timeout", "300", "k.in"},
                                         .directory = dir.path(),
                                         .timeout = std::chrono::seconds{600},
                                         .wrapper = Wine()});
    EXPECT_EQ(other.status, 1) << other.stderrBytes;
    EXPECT_EQ(other.stdoutBytes.rfind("k.in: fail: status 2 != 0; circle.out missing; stdout at byte 0: \"\" != "
                                      "\"5\\r\\n5\\r\\n5\\r\\n5\\r\\n5\\r\\n5\"; stderr \"usage: circle-trace",
                                      0),
              0U)
        << other.stdoutBytes;
}

// A run that Wine failed to start is made again, said on standard error, three runs at
// most; a case whose three runs all failed so fails with what the last one gave.
TEST(WineJudge, RunsAgainWhatWineFailedToStart) {
    struct Row {
        const char* failures;
        int status;
        const char* stdoutBytes;
        int retries;
    };
    for (const Row& row :
         {Row{"2", 0, "judge: 1 passed, 0 failed\n", 2},
          Row{"3", 1,
              "k.in: fail: status 1 != 0; circle.out missing; stdout at byte 0: \"\" != "
              "\"5\\r\\n5\\r\\n5\\r\\n5\\r\\n5\\r\\n5\"; stderr \"wine: failed to map the shared user data\"\n"
              "judge: 0 passed, 1 failed\n",
              2}}) {
        SCOPED_TRACE(row.failures);
        const ScratchDirectory dir;
        fs::create_directory(dir / "attempts");
        fs::copy_file(CIRCLE_STUDENT_EXECUTABLE, dir / "flaky.exe");
        WriteFile(dir / "k.in", "5");
        const ChildOutcome run =
            RunChild({.executable = CIRCLE_TRACE_EXECUTABLE,
                      .arguments = {"--judge", "./flaky.exe", "--timeout", "300", "k.in"},
                      .directory = dir.path(),
                      .environment = {{"CIRCLE_STUDENT", "start-failures"},
                                      {"CIRCLE_ATTEMPTS_DIRECTORY", "Z:" + (dir / "attempts").string()},
                                      {"CIRCLE_START_FAILURES", row.failures}},
                      .timeout = std::chrono::seconds{600},
                      .wrapper = Wine()});
        EXPECT_EQ(run.status, row.status) << run.stderrBytes;
        EXPECT_EQ(run.stdoutBytes, row.stdoutBytes);
        std::size_t said = 0;
        for (std::size_t at = 0;
             (at = run.stderrBytes.find("Wine failed to start the program", at)) != std::string::npos; ++at)
            ++said;
        EXPECT_EQ(said, static_cast<std::size_t>(row.retries)) << run.stderrBytes;
    }
}

// A program that hangs, with a child of its own, is ended at the time-out: its job ends
// them both, and the judge goes on.
TEST(WineJudge, EndsAHangingProgramAtTheTimeOut) {
    const ScratchDirectory dir;
    fs::copy_file(CIRCLE_STUDENT_EXECUTABLE, dir / "hang.exe");
    WriteFile(dir / "k.in", "5");
    const auto started = std::chrono::steady_clock::now();
    const ChildOutcome run = RunChild({.executable = CIRCLE_TRACE_EXECUTABLE,
                                       .arguments = {"--judge", "./hang.exe", "--timeout", "2", "k.in", "k.in"},
                                       .directory = dir.path(),
                                       .environment = {{"CIRCLE_STUDENT", "hang"}},
                                       .timeout = std::chrono::seconds{300},
                                       .wrapper = Wine()});
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds{120});
    EXPECT_EQ(run.status, 1) << run.stderrBytes;
    EXPECT_EQ(run.stdoutBytes,
              "k.in: fail: timed out after 2 s\nk.in: fail: timed out after 2 s\njudge: 0 passed, 2 failed\n");
    // No process of the runs is left: none whose command line names the test's directory.
    const std::string mark = dir.path().filename().string();
    const auto left = [&mark] {
        int count = 0;
        for (const auto& entry : fs::directory_iterator("/proc")) {
            const std::optional<std::string> line = ReadFile(entry.path() / "cmdline");
            if (line && line->find(mark) != std::string::npos) ++count;
        }
        return count;
    };
    int remaining = left();
    for (int i = 0; i < 100 && remaining > 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds{50});
        remaining = left();
    }
    EXPECT_EQ(remaining, 0);
}

}  // namespace
}  // namespace circle::testing
