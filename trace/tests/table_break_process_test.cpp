// A break during circle-trace --table -j 2, once its two parts are computing: sent to the
// parent, to the whole process group, or to one child alone. The table ends within a
// second, its children ended and its part files gone: 255, or 1 where the break reached
// one part alone.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <thread>
#include <vector>

#include "runtime/testing/child_process/child_process.h"
#include "runtime/testing/scratch_directory/scratch_directory.h"

namespace circle::testing {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

enum class Receiver { Parent, Group, OneChild };

struct TableBreak {
    const char* name;
    Receiver receiver;
    int status;
    friend void PrintTo(const TableBreak& row, std::ostream* out) { *out << row.name; }
};

constexpr TableBreak kTableBreaks[] = {
    {"ToTheParent", Receiver::Parent, 255},
    {"ToTheGroup", Receiver::Group, 255},
    {"ToOneChild", Receiver::OneChild, 1},
};

constexpr int kParts = 2;
constexpr std::chrono::seconds kEndLimit{1};
constexpr std::chrono::seconds kSetUpLimit{20};
constexpr std::chrono::milliseconds kComputing{200};
constexpr std::chrono::milliseconds kLook{2};

// The children of the process, as /proc lists them.
std::vector<pid_t> ChildrenOf(pid_t pid) {
    std::ifstream list(fs::path("/proc") / std::to_string(pid) / "task" / std::to_string(pid) / "children");
    std::vector<pid_t> children;
    for (pid_t child; list >> child;) children.push_back(child);
    return children;
}

bool Ended(pid_t pid) {
    siginfo_t info{};
    return ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT | WNOHANG) == 0 && info.si_pid == pid;
}

// Gone, or a zombie that nobody has reaped yet.
bool Gone(pid_t pid) {
    std::ifstream stat(fs::path("/proc") / std::to_string(pid) / "stat");
    std::string line;
    if (!std::getline(stat, line)) return true;
    const auto close = line.rfind(')');
    return close != std::string::npos && close + 2 < line.size() && line[close + 2] == 'Z';
}

class BreakDuringTheTable : public ::testing::TestWithParam<TableBreak> {};

TEST_P(BreakDuringTheTable, EndsItWithinASecondWithItsChildrenAndParts) {
    const ScratchDirectory dir;
    fs::create_directory(dir / "tmp");
    ChildOptions options{CIRCLE_TRACE_EXECUTABLE, {"--table", "-j", std::to_string(kParts)}, dir.path()};
    options.environment = {{"TMPDIR", (dir / "tmp").string()}};
    options.inChild = [] { return ::setpgid(0, 0) == 0; };
    std::vector<pid_t> children;
    bool sent = false;
    Clock::duration took{};
    options.whileRunning = [&](pid_t pid) {
        const Clock::time_point setUpEnd = Clock::now() + kSetUpLimit;
        while (ChildrenOf(pid).size() < kParts && Clock::now() < setUpEnd) std::this_thread::sleep_for(kLook);
        std::this_thread::sleep_for(kComputing);
        children = ChildrenOf(pid);
        if (children.size() != kParts) return;
        const Clock::time_point start = Clock::now();
        switch (GetParam().receiver) {
            case Receiver::Parent:
                sent = ::kill(pid, SIGINT) == 0;
                break;
            case Receiver::Group:
                sent = ::kill(-pid, SIGINT) == 0;
                break;
            case Receiver::OneChild:
                sent = ::kill(children.front(), SIGINT) == 0;
                break;
        }
        while (!Ended(pid) && Clock::now() - start < kSetUpLimit) std::this_thread::sleep_for(kLook);
        took = Clock::now() - start;
        // A table that goes on is stopped, children and all, so that nothing is left running.
        if (!Ended(pid)) ::kill(-pid, SIGKILL);
    };
    const ChildOutcome run = RunChild(options);
    for (const pid_t child : children)
        if (!Gone(child)) {
            ADD_FAILURE() << "child " << child << " still runs";
            ::kill(child, SIGKILL);
        }
    ASSERT_TRUE(sent) << "the parts never started: " << children.size() << " children";
    EXPECT_LE(took, kEndLimit) << std::chrono::duration_cast<std::chrono::milliseconds>(took).count() << " ms";
    EXPECT_TRUE(run.exited) << "signal " << run.signal;
    EXPECT_EQ(run.status, GetParam().status);
    EXPECT_EQ(run.stdoutBytes, "");
    EXPECT_EQ(run.stderrBytes, "");
    EXPECT_EQ(fs::directory_iterator(dir / "tmp"), fs::directory_iterator()) << "a part file is left";
}

INSTANTIATE_TEST_SUITE_P(Table, BreakDuringTheTable, ::testing::ValuesIn(kTableBreaks),
                         [](const auto& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace circle::testing
