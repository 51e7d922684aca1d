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
#include <regex>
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

// A process's command line; empty once the process is gone (a read of it then fails
// with ESRCH).
std::string CommandLineOf(const fs::path& process) {
    std::string line;
    const int fd = ::open((process / "cmdline").c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return line;
    char bytes[4096];
    for (ssize_t got; (got = ::read(fd, bytes, sizeof bytes)) > 0;) line.append(bytes, static_cast<std::size_t>(got));
    ::close(fd);
    return line;
}

// The processes whose command line names the directory: a judged program copied there
// and all it started.
int ProcessesNaming(const fs::path& dir) {
    const std::string mark = dir.filename().string();
    int count = 0;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator("/proc", error))
        if (CommandLineOf(entry.path()).find(mark) != std::string::npos) ++count;
    return count;
}

// Waits, at most the time given, until the processes naming the directory number count.
int AwaitProcessesNaming(const fs::path& dir, int count, std::chrono::milliseconds most) {
    const auto end = std::chrono::steady_clock::now() + most;
    int now = ProcessesNaming(dir);
    while (now != count && std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds{20});
        now = ProcessesNaming(dir);
    }
    return now;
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
    EXPECT_EQ(AwaitProcessesNaming(dir.path(), 0, std::chrono::milliseconds{5000}), 0);
}

// The Temp folders of Wine's prefix (the last word of the command Wine runs under), where
// the tool makes each run's directory: a user's Temp folder or the system's.
std::vector<fs::path> WineTempFolders() {
    const fs::path drive = fs::path(Wine().back()) / "drive_c";
    std::vector<fs::path> folders = {drive / "windows" / "temp"};
    std::error_code error;
    for (const auto& user : fs::directory_iterator(drive / "users", error))
        for (const fs::path& folder : {user.path() / "Temp", user.path() / "AppData" / "Local" / "Temp"})
            if (fs::is_directory(folder, error)) folders.push_back(folder);
    return folders;
}

// The run directories of the Temp folders whose circle.in starts with the text: the
// cases' own, each marked with the name of the test's directory.
std::vector<fs::path> RunDirectoriesHolding(const std::string& text) {
    std::vector<fs::path> found;
    std::error_code error;
    for (const fs::path& folder : WineTempFolders())
        for (const auto& entry : fs::directory_iterator(folder, error)) {
            const std::optional<std::string> input = ReadFile(entry.path() / "run" / "circle.in");
            if (input && input->starts_with(text)) found.push_back(entry.path());
        }
    std::sort(found.begin(), found.end());
    return found;
}

// Waits for the end of a process, at most the time given; kills it after that.
void AwaitEndOrKill(pid_t pid, std::chrono::seconds most) {
    const auto end = std::chrono::steady_clock::now() + most;
    siginfo_t info{};
    while (std::chrono::steady_clock::now() < end &&
           ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT | WNOHANG) == 0 && info.si_pid == 0)
        std::this_thread::sleep_for(std::chrono::milliseconds{10});
    if (info.si_pid == 0) ::kill(pid, SIGKILL);
}

// A break (SIGINT to circle-trace.exe's process, a console Ctrl-C event under Wine) while
// hanging programs run, each with a child: the tool ends every run's job and removes the
// run's directory in the Temp folder, with its copy of the case, and ends with 255.
TEST(WineJudgeBreak, EndsEveryRunAndLeavesNoDirectory) {
    constexpr int kJudged = 4;
    constexpr int kProcessesPerRun = 2;  // the program and its child
    const ScratchDirectory dir;
    fs::copy_file(CIRCLE_STUDENT_EXECUTABLE, dir / "hang.exe");
    const std::string mark = "5\r\n" + dir.path().filename().string();
    std::vector<std::string> arguments = {"--judge", "./hang.exe", "-j", std::to_string(kJudged), "--timeout", "300"};
    for (int i = 0; i < kJudged; ++i) {
        const std::string name = std::to_string(i) + ".in";
        WriteFile(dir / name, mark);
        arguments.push_back(name);
    }
    int runningAtTheBreak = 0;
    std::vector<fs::path> directoriesAtTheBreak;
    bool sent = false;
    const ChildOutcome run = RunChild({.executable = CIRCLE_TRACE_EXECUTABLE,
                                       .arguments = arguments,
                                       .directory = dir.path(),
                                       .environment = {{"CIRCLE_STUDENT", "hang"}},
                                       .timeout = std::chrono::seconds{120},
                                       .wrapper = Wine(),
                                       .whileRunning = [&](pid_t pid) {
                                           runningAtTheBreak =
                                               AwaitProcessesNaming(dir.path(), kJudged * kProcessesPerRun,
                                                                    std::chrono::milliseconds{60000});
                                           directoriesAtTheBreak = RunDirectoriesHolding(mark);
                                           sent = ::kill(pid, SIGINT) == 0;
                                           AwaitEndOrKill(pid, std::chrono::seconds{30});
                                       }});
    ASSERT_TRUE(sent);
    EXPECT_EQ(runningAtTheBreak, kJudged * kProcessesPerRun);
    EXPECT_EQ(directoriesAtTheBreak.size(), static_cast<std::size_t>(kJudged));
    EXPECT_TRUE(run.exited) << "signal " << run.signal;
    EXPECT_EQ(run.status, 255) << run.stderrBytes;
    EXPECT_EQ(run.stdoutBytes, "");
    EXPECT_EQ(AwaitProcessesNaming(dir.path(), 0, std::chrono::milliseconds{5000}), 0);
    for (const fs::path& left : directoriesAtTheBreak) EXPECT_FALSE(fs::exists(left)) << left;
    EXPECT_EQ(RunDirectoriesHolding(mark), std::vector<fs::path>{});
}

// A case's set under --out DIR: its status (nullopt when there is no status file),
// standard output and circle.out.
struct OutSet {
    std::optional<std::string> status;
    std::optional<std::string> stdoutBytes;
    std::optional<std::string> circleOut;
    bool operator==(const OutSet&) const = default;
    friend void PrintTo(const OutSet& set, std::ostream* out) {
        *out << "status " << ::testing::PrintToString(set.status) << ", stdout "
             << ::testing::PrintToString(set.stdoutBytes) << ", circle.out " << ::testing::PrintToString(set.circleOut);
    }
};

OutSet ReadOutSet(const fs::path& set) {
    return {ReadFile(set / "status"), ReadFile(set / "stdout"), ReadFile(set / "circle.out")};
}

// The names under a directory that are not a case's set or the marker of --out.
std::vector<std::string> StrayNamesUnder(const fs::path& root) {
    std::vector<std::string> stray;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        const fs::path relative = fs::relative(entry.path(), root);
        const std::string name = relative.filename().string();
        const bool expected = relative.parent_path().empty()
                                  ? name == ".circle-expected" || entry.is_directory()
                                  : name == "status" || name == "stdout" || name == "circle.out";
        if (!expected) stray.push_back(relative.string());
    }
    return stray;
}

// A break at a moment of a rerun of circle-trace.exe --expect --out DIR over many cases,
// after its first set is written: each case's set is the old complete one, the new
// complete one or without a status file, nothing else is left under DIR, and the tool
// ends with 255 (or with 0, when the break met the end of a run already done). Wine
// itself has been seen to end a run by SIGKILL after the break (2 trials in 76), with
// every set as it should be: counted apart, at most one a test.
TEST(WineExpectBreak, LeavesNoMixedSet) {
    constexpr int kJudged = 200;
    constexpr int kTrials = 4;
    const auto input = [](int i, bool second) {
        return second ? std::to_string(i % 3 == 0 ? 40000 : 3000 + i) : std::to_string(2000 + i);
    };
    std::vector<std::string> names;
    for (int i = 0; i < kJudged; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "%03d.in", i);
        names.push_back(name);
    }
    std::vector<std::string> arguments = {"--expect", "--out", "out", "-j", "2"};
    arguments.insert(arguments.end(), names.begin(), names.end());
    // The sets of both runs, from the Linux tool.
    const auto referenceSets = [&](bool second) {
        const ScratchDirectory reference;
        for (int i = 0; i < kJudged; ++i) WriteFile(reference / names[i], input(i, second));
        EXPECT_EQ(
            RunChild({.executable = CIRCLE_LINUX_TRACE, .arguments = arguments, .directory = reference.path()}).status,
            0);
        std::vector<OutSet> sets;
        for (const std::string& name : names) sets.push_back(ReadOutSet(reference / "out" / name));
        return sets;
    };
    const std::vector<OutSet> before = referenceSets(false);
    const std::vector<OutSet> after = referenceSets(true);
    ASSERT_NE(before[0], after[0]);
    std::mt19937 random(20270104);
    int broken = 0;
    int killedByWine = 0;
    for (int trial = 0; trial < kTrials; ++trial) {
        SCOPED_TRACE("trial " + std::to_string(trial));
        const ScratchDirectory dir;
        for (int i = 0; i < kJudged; ++i) WriteFile(dir / names[i], input(i, false));
        ChildOptions options{.executable = CIRCLE_TRACE_EXECUTABLE,
                             .arguments = arguments,
                             .directory = dir.path(),
                             .timeout = std::chrono::seconds{120},
                             .wrapper = Wine()};
        ASSERT_EQ(RunChild(options).status, 0);
        for (int i = 0; i < kJudged; ++i) WriteFile(dir / names[i], input(i, true));
        const auto delay = std::chrono::milliseconds{random() % 200};
        bool firstWritten = false;
        options.whileRunning = [&](pid_t pid) {
            const auto end = std::chrono::steady_clock::now() + std::chrono::seconds{60};
            while (!(firstWritten = ReadOutSet(dir / "out" / names[0]) == after[0]) &&
                   std::chrono::steady_clock::now() < end)
                std::this_thread::sleep_for(std::chrono::milliseconds{2});
            std::this_thread::sleep_for(delay);
            ::kill(pid, SIGINT);
            AwaitEndOrKill(pid, std::chrono::seconds{30});
        };
        const ChildOutcome run = RunChild(options);
        EXPECT_TRUE(firstWritten);
        if (run.signal == SIGKILL) {
            std::printf("trial %d: Wine ended the run by SIGKILL after the break\n", trial);
            ++killedByWine;
        } else {
            EXPECT_TRUE(run.exited) << "signal " << run.signal;
            EXPECT_TRUE(run.status == 255 || run.status == 0) << run.status << " " << run.stderrBytes;
        }
        if (run.status == 255) ++broken;
        int old = 0;
        for (int i = 0; i < kJudged; ++i) {
            const OutSet now = ReadOutSet(dir / "out" / names[i]);
            EXPECT_TRUE(!now.status || now == before[i] || now == after[i])
                << "case " << names[i] << ": " << ::testing::PrintToString(now);
            if (now == before[i]) ++old;
        }
        std::printf("trial %d: break %d ms after the first set, status %d, %d of %d sets old\n", trial,
                    static_cast<int>(delay.count()), run.status, old, kJudged);
        EXPECT_EQ(StrayNamesUnder(dir / "out"), std::vector<std::string>{});
    }
    EXPECT_GT(broken, 0);
    EXPECT_LE(killedByWine, 1);
}

// Text as Wine's console shows it, without its own marks: the console draws what the
// program writes on a grid, and so gives a tab as spaces, a line end as CR LF, and hides
// the cursor around each write ("\033[?25l" ... "\033[?25h"). Runs of blanks become one
// space, trailing blanks go, CR LF becomes LF.
std::string AsShown(std::string text) {
    for (const std::string cursor : {"\033[?25l", "\033[?25h"})
        for (std::size_t at; (at = text.find(cursor)) != std::string::npos;) text.erase(at, cursor.size());
    text = std::regex_replace(text, std::regex("\r\n"), "\n");
    text = std::regex_replace(text, std::regex("[ \t]+"), " ");
    return std::regex_replace(text, std::regex(" \n"), "\n");
}

// On a console (Wine gives one to a program on a terminal) the progress of
// circle-trace.exe --expect is drawn on standard error, "N/M cases", and cleared before
// each line: no line is split by a drawing, and each drawing is followed by the clear.
TEST(WineProgress, OnAConsoleStandsBetweenTheLines) {
    constexpr int kShown = 400;
    const ScratchDirectory dir;
    std::vector<std::string> arguments = {"--expect", "--tsv"};
    for (int i = 0; i < kShown; ++i) {
        arguments.push_back(std::to_string(i) + ".in");
        WriteFile(dir / arguments.back(), std::to_string(5000 + i * 10));
    }
    ChildOptions options{.executable = CIRCLE_TRACE_EXECUTABLE,
                         .arguments = arguments,
                         .directory = dir.path(),
                         .timeout = std::chrono::seconds{120},
                         .wrapper = Wine()};
    const ChildOutcome plain = RunChild(options);
    ASSERT_EQ(plain.status, 0) << plain.stderrBytes;
    options.stdoutTo = Stdout::Terminal;
    options.inChild = [] { return ::dup2(1, 2) == 2; };
    const ChildOutcome shown = RunChild(options);
    ASSERT_EQ(shown.status, 0);
    const std::string bytes = AsShown(shown.stdoutBytes);
    const std::string clear = "\r\033[K";
    const std::regex drawing("\r?\033\\[K[0-9]+/400 cases");
    EXPECT_TRUE(std::regex_search(bytes, drawing)) << "no progress shown";
    for (auto it = std::sregex_iterator(bytes.begin(), bytes.end(), drawing); it != std::sregex_iterator(); ++it) {
        const std::size_t after = static_cast<std::size_t>(it->position() + it->length());
        EXPECT_EQ(bytes.compare(after, clear.size(), clear), 0) << "a drawing ends at " << after;
    }
    std::string lines = std::regex_replace(bytes, drawing, "");
    lines = std::regex_replace(lines, std::regex("\r?\033\\[K"), "");
    const std::string rows = AsShown(plain.stdoutBytes);
    EXPECT_EQ(lines.substr(0, rows.size()), rows);
    EXPECT_EQ(lines.substr(std::min(rows.size(), lines.size())).rfind("expect: 400 cases, statuses 0: 400, ", 0), 0U)
        << ::testing::PrintToString(lines.substr(std::min(rows.size(), lines.size())));
}

}  // namespace
}  // namespace circle::testing
