// The real executable, run in a fresh directory with its standard output on a terminal
// (a character device) or redirected to a file: exit status, the bytes on standard
// output, and the files it leaves.
#include <fcntl.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <string>

namespace {

namespace fs = std::filesystem;

enum class Output { Terminal, File };

struct ProcessRun {
    int status;
    std::string output;  // the bytes the process wrote to its standard output
};

class Scratch {
  public:
    Scratch() {
        std::string pattern = (fs::temp_directory_path() / "circle-process-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
        root_ = pattern;
        fs::create_directory(root_ / "run");
    }
    ~Scratch() {
        std::error_code ignored;
        fs::remove_all(root_, ignored);
    }
    fs::path Dir() const { return root_ / "run"; }
    fs::path CapturePath() const { return root_ / "stdout"; }

    void Write(const char* name, const std::string& bytes) const {
        std::ofstream(Dir() / name, std::ios::binary) << bytes;
    }
    std::optional<std::string> Read(const char* name) const {
        std::ifstream in(Dir() / name, std::ios::binary);
        if (!in) return std::nullopt;
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    std::set<std::string> Names() const {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(Dir())) names.insert(entry.path().filename().string());
        return names;
    }

  private:
    fs::path root_;
};

[[noreturn]] void StartCircle(const fs::path& dir, int output) {
    const int input = ::open("/dev/null", O_RDONLY);
    if (input < 0 || ::dup2(input, 0) < 0 || ::dup2(output, 1) < 0 || ::chdir(dir.c_str()) != 0) ::_exit(127);
    ::execl(CIRCLE_EXECUTABLE, CIRCLE_EXECUTABLE, static_cast<char*>(nullptr));
    ::_exit(127);
}

int Wait(pid_t child) {
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Standard output on the slave side of a pseudo-terminal in raw mode, so that the bytes
// arrive unchanged.
ProcessRun RunOnTerminal(const Scratch& scratch) {
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) throw std::runtime_error("no terminal");
    const int slave = ::open(::ptsname(master), O_RDWR | O_NOCTTY);
    termios mode{};
    ::tcgetattr(slave, &mode);
    ::cfmakeraw(&mode);
    ::tcsetattr(slave, TCSANOW, &mode);
    const pid_t child = ::fork();
    if (child == 0) StartCircle(scratch.Dir(), slave);
    ::close(slave);
    std::string output;
    char buffer[4096];
    for (;;) {
        const ssize_t got = ::read(master, buffer, sizeof buffer);
        if (got > 0) {
            output.append(buffer, static_cast<std::size_t>(got));
        } else if (got < 0 && errno == EINTR) {
            continue;
        } else {
            break;  // EIO once the last writer has gone
        }
    }
    ::close(master);
    return {Wait(child), output};
}

ProcessRun RunIntoFile(const Scratch& scratch) {
    const int capture = ::open(scratch.CapturePath().c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const pid_t child = ::fork();
    if (child == 0) StartCircle(scratch.Dir(), capture);
    ::close(capture);
    const int status = Wait(child);
    std::ifstream in(scratch.CapturePath(), std::ios::binary);
    return {status, std::string(std::istreambuf_iterator<char>(in), {})};
}

ProcessRun RunCircle(const Scratch& scratch, Output output) {
    return output == Output::Terminal ? RunOnTerminal(scratch) : RunIntoFile(scratch);
}

std::string Lines(const std::string& line, int count) {
    std::string lines;
    for (int i = 0; i < count; ++i) lines += line + "\r\n";
    return lines;
}

TEST(Process, ANormalRunWritesTheTraceAndTheRadius) {
    Scratch scratch;
    scratch.Write("circle.in", "5\r\n");
    const ProcessRun run = RunCircle(scratch, Output::Terminal);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.output, Lines("5", 19));
    EXPECT_EQ(scratch.Read("circle.out"), "2.72\r\n");
    EXPECT_EQ(scratch.Read("circle.in"), "5\r\n");
    EXPECT_EQ(scratch.Names(), (std::set<std::string>{"circle.in", "circle.out"}));
}

TEST(Process, RedirectedOutputGetsEveryTraceLineInOrderAndNothingElse) {
    const struct {
        const char* n;
        int lines;
        const char* radius;
    } rows[] = {{"-32768", 20, "0.00\r\n"}, {"5", 19, "2.72\r\n"}, {"1", 17, "0.50\r\n"}};
    for (const auto& row : rows) {
        Scratch scratch;
        scratch.Write("circle.in", row.n);
        const ProcessRun run = RunCircle(scratch, Output::File);
        EXPECT_EQ(run.status, 0) << row.n;
        EXPECT_EQ(run.output, Lines(row.n, row.lines)) << row.n;
        EXPECT_EQ(scratch.Read("circle.out"), row.radius) << row.n;
    }
}

// Runs that end before "circle.out" is created: the message alone on standard output,
// and "circle.out" neither created nor changed.
struct EarlyEnd {
    const char* name;
    std::optional<std::string> input;  // none: no "circle.in"
    int status;
    const char* message;
    friend void PrintTo(const EarlyEnd& row, std::ostream* out) { *out << row.name; }
};

class EarlyEnds : public ::testing::TestWithParam<EarlyEnd> {};

TEST_P(EarlyEnds, WriteOnlyTheMessageAndLeaveCircleOutAlone) {
    const EarlyEnd& row = GetParam();
    for (const bool existing : {false, true}) {
        for (const Output output : {Output::Terminal, Output::File}) {
            Scratch scratch;
            if (row.input) scratch.Write("circle.in", *row.input);
            if (existing) scratch.Write("circle.out", "earlier result\r\n");
            const ProcessRun run = RunCircle(scratch, output);
            EXPECT_EQ(run.status, row.status);
            EXPECT_EQ(run.output, row.message);
            EXPECT_EQ(scratch.Read("circle.out"),
                      existing ? std::optional<std::string>("earlier result\r\n") : std::nullopt);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(CircleIn, EarlyEnds,
                         ::testing::Values(EarlyEnd{"missing", std::nullopt, 2, "Runtime error 002 at 0000:003A.\r\n"},
                                           EarlyEnd{"out_of_range", "40000", 201,
                                                    "Runtime error 201 at 0000:004C.\r\n"},
                                           EarlyEnd{"not_a_number", "5x", 106, "Runtime error 106 at 0000:0059.\r\n"}),
                         [](const ::testing::TestParamInfo<EarlyEnd>& row) { return std::string(row.param.name); });

TEST(Process, ADirectoryInPlaceOfCircleOutEndsWith5AfterTheTrace) {
    Scratch scratch;
    scratch.Write("circle.in", "5");
    fs::create_directory(scratch.Dir() / "circle.out");
    const ProcessRun run = RunCircle(scratch, Output::Terminal);
    EXPECT_EQ(run.status, 5);
    EXPECT_EQ(run.output, Lines("5", 19) + "Runtime error 005 at 0000:0394.\r\n");
    EXPECT_TRUE(fs::is_directory(scratch.Dir() / "circle.out"));
}

}  // namespace
