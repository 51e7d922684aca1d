#include "solver/tests/repeated_breaks/repeated_breaks.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>

#include "runtime/testing/scratch_directory/scratch_directory.h"
#include "solver/tests/known_runs/known_runs.h"

namespace circle::testing {

void ExpectRepeatedBreaksEndWith255(ChildOptions options, int breaks) {
    constexpr char kPreviousResult[] = "previous result\r\n";
    const ScratchDirectory dir;
    dir.Write("circle.in", "5");
    dir.Write("circle.out", kPreviousResult);
    options.directory = dir.path();
    options.stdoutTo = Stdout::BlockedPipe;
    // Well within the run's time-out, so that a break the run never finishes taking
    // still leaves time to read the pipe and see how the run ends.
    constexpr std::chrono::seconds kTakingLimit{10};
    int taken = 0;
    options.whileRunning = [&](pid_t pid) {
        while (taken < breaks && SignalWhileWritingToStdout(pid, SIGINT, kTakingLimit)) ++taken;
    };
    const ChildOutcome run = RunChild(options);
    EXPECT_EQ(taken, breaks) << "the run did not take every break";
    EXPECT_TRUE(run.exited) << "signal " << run.signal << (run.timedOut ? ", timed out" : "");
    EXPECT_EQ(run.status, 255);
    EXPECT_EQ(run.stdoutBytes, TraceOf(KnownRadiusOf(5)));
    EXPECT_EQ(run.stderrBytes, "");
    EXPECT_EQ(dir.Read("circle.out"), kPreviousResult);
}

}  // namespace circle::testing
