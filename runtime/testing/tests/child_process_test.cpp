// The child-process runner on commands every Linux system has: the environment it hands
// on, the wrapper, the terminal, the time-out and a setup that cannot be made.
#include "runtime/testing/child_process/child_process.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "runtime/testing/scratch_directory/scratch_directory.h"

namespace circle::testing {
namespace {

constexpr char kEnv[] = "/usr/bin/env";
constexpr char kShell[] = "/bin/sh";

bool HasLine(const std::string& text, const std::string& line) {
    return ("\n" + text).find("\n" + line + "\n") != std::string::npos;
}

TEST(ChildProcess, SetsAndRemovesVariablesWhateverTheirNames) {
    ::setenv("CIRCLE_RUNNER_REMOVED", "here", 1);
    ::setenv("87", "inherited", 1);
    const ChildOutcome run =
        RunChild({.executable = kEnv,
                  .environment = {{"87", "N"}, {"CIRCLE_RUNNER_REMOVED", std::nullopt}, {"CIRCLE_RUNNER_ADDED", "1"}}});
    ::unsetenv("CIRCLE_RUNNER_REMOVED");
    ::unsetenv("87");
    ASSERT_TRUE(run.exited);
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(HasLine(run.stdoutBytes, "87=N")) << run.stdoutBytes;
    EXPECT_FALSE(HasLine(run.stdoutBytes, "87=inherited"));
    EXPECT_EQ(run.stdoutBytes.find("CIRCLE_RUNNER_REMOVED"), std::string::npos);
    EXPECT_TRUE(HasLine(run.stdoutBytes, "CIRCLE_RUNNER_ADDED=1"));
}

TEST(ChildProcess, RunsTheExecutableUnderTheWrapperInTheDirectory) {
    const ScratchDirectory directory;
    const ChildOutcome run = RunChild({.executable = kShell,
                                       .arguments = {"-c", "pwd; echo \"$CIRCLE_WRAPPED\" \"$0\" \"$1\"", "x", "y"},
                                       .directory = directory.path(),
                                       .wrapper = {"env", "CIRCLE_WRAPPED=by env"}});
    EXPECT_EQ(run.ShellStatus(), 0);
    EXPECT_EQ(run.stdoutBytes, std::filesystem::canonical(directory.path()).string() + "\nby env x y\n");
}

// A wrapper that fails as Wine does under load for its first `failures` runs (counted in
// the file runs of the working directory), then runs the program.
std::vector<std::string> FlakyWine(int failures) {
    return {kShell, "-c",
            "n=$(($(cat runs 2>/dev/null || echo 0) + 1)); echo $n >runs; if [ $n -le " + std::to_string(failures) +
                " ]; then echo 'err:virtual:virtual_alloc_first_teb " + std::string(kWineStartFailure) +
                ": c0000018' >&2; exit 1; fi; exec \"$@\"",
            "wine"};
}

int RunsIn(const ScratchDirectory& directory) { return std::stoi(ReadFile(directory.path() / "runs").value_or("0")); }

TEST(ChildProcess, RunsAgainWhatWineFailedToStartABoundedNumberOfTimes) {
    const ChildOptions program = {.executable = kShell, .arguments = {"-c", "echo ran"}};
    {
        const ScratchDirectory directory;
        ChildOptions options = program;
        options.directory = directory.path();
        options.wrapper = FlakyWine(kWineStartAttempts - 1);
        const ChildOutcome run = RunChild(options);
        EXPECT_EQ(run.ShellStatus(), 0);
        EXPECT_EQ(run.stdoutBytes, "ran\n");
        EXPECT_EQ(run.stderrBytes, "");
        EXPECT_EQ(RunsIn(directory), kWineStartAttempts);
    }
    {
        const ScratchDirectory directory;
        ChildOptions options = program;
        options.directory = directory.path();
        options.wrapper = FlakyWine(kWineStartAttempts);
        const ChildOutcome run = RunChild(options);
        EXPECT_EQ(run.ShellStatus(), kWineStartFailureStatus);
        EXPECT_NE(run.stderrBytes.find(kWineStartFailure), std::string::npos);
        EXPECT_EQ(RunsIn(directory), kWineStartAttempts);
    }
}

// A program that ends with Wine's status by itself: without a wrapper, without Wine's
// line, or after its output has begun. Each runs once.
TEST(ChildProcess, NeverRunsAgainAProgramThatFailedItself) {
    const std::string count = "n=$(($(cat runs 2>/dev/null || echo 0) + 1)); echo $n >runs; ";
    const std::string line = "echo '" + std::string(kWineStartFailure) + "' >&2; ";
    const struct {
        const char* name;
        bool wrapped;
        std::string script;
    } cases[] = {
        {"the line, no wrapper", false, count + line + "exit 1"},
        {"no line", true, count + "echo failed >&2; exit 1"},
        {"the line after output", true, count + "echo begun; " + line + "exit 1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ScratchDirectory directory;
        const ChildOutcome run =
            RunChild({.executable = kShell,
                      .arguments = {"-c", c.script},
                      .directory = directory.path(),
                      .wrapper = c.wrapped ? std::vector<std::string>{"env"} : std::vector<std::string>{}});
        EXPECT_EQ(run.ShellStatus(), kWineStartFailureStatus);
        EXPECT_EQ(RunsIn(directory), 1);
    }
}

TEST(ChildProcess, ATerminalTakesTheBytesUnchanged) {
    const ChildOutcome run = RunChild(
        {.executable = kShell, .arguments = {"-c", "test -t 1 && printf 'a\\nb\\r\\n'"}, .stdoutTo = Stdout::Terminal});
    EXPECT_EQ(run.ShellStatus(), 0);
    EXPECT_EQ(run.stdoutBytes, "a\nb\r\n");
}

// The file status flags of the child's standard output, from /proc (of descriptor 3, a
// copy of it: they belong to the pipe's open end), written to standard error: a write to
// the full pipe would meet EAGAIN whenever the child got there before the runner began
// to read, as it does on a loaded machine.
int StdoutFlags(Stdout kind) {
    const ChildOutcome run = RunChild({.executable = kShell,
                                       .arguments = {"-c", "exec 3>&1 >&2; grep '^flags:' /proc/self/fdinfo/3"},
                                       .stdoutTo = kind});
    EXPECT_EQ(run.ShellStatus(), 0) << run.stderrBytes;
    EXPECT_EQ(run.stdoutBytes, "");  // the filler is not in the outcome
    EXPECT_EQ(run.stderrBytes.rfind("flags:", 0), 0U) << run.stderrBytes;
    return std::stoi(run.stderrBytes.substr(run.stderrBytes.find_first_of("01234567")), nullptr, 8);
}

// Both pipes start full: on the full one a write meets EAGAIN, on the blocked one it
// waits for the runner to read.
TEST(ChildProcess, AFullPipeIsNonBlockingABlockedOneIsNot) {
    EXPECT_NE(StdoutFlags(Stdout::FullPipe) & O_NONBLOCK, 0);
    EXPECT_EQ(StdoutFlags(Stdout::BlockedPipe) & O_NONBLOCK, 0);
}

TEST(ChildProcess, KillsAChildThatOutlivesTheTimeOut) {
    const ChildOutcome run =
        RunChild({.executable = kShell, .arguments = {"-c", "exec sleep 30"}, .timeout = std::chrono::seconds{1}});
    EXPECT_TRUE(run.timedOut);
    EXPECT_FALSE(run.exited);
    EXPECT_EQ(run.signal, SIGKILL);
}

TEST(ChildProcess, ReportsASetupThatCannotBeMade) {
    const ChildOutcome run =
        RunChild({.executable = kShell, .arguments = {"-c", "echo ran"}, .inChild = [] { return false; }});
    EXPECT_TRUE(run.setupUnavailable);
    EXPECT_EQ(run.stdoutBytes, "");
}

TEST(ChildProcess, ReportsTheSignalAsAShellDoes) {
    const ChildOutcome run = RunChild({.executable = kShell, .arguments = {"-c", "kill -TERM $$"}});
    EXPECT_FALSE(run.exited);
    EXPECT_EQ(run.signal, SIGTERM);
    EXPECT_EQ(run.ShellStatus(), 128 + SIGTERM);
}

}  // namespace
}  // namespace circle::testing
