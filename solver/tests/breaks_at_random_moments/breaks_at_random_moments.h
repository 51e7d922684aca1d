// Breaks at random moments over the whole life of circle and circle-trace: the same table
// of runs for the Linux executables and for the Windows ones under Wine.
#pragma once

#include <chrono>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

namespace circle::testing {

enum class Program { Circle, Trace };

// A row: which program runs on what, and the breaks each run gets: the first at a moment
// drawn at random over the run's life (from its exec to its end as a run without breaks
// takes them, and a tenth more; for every other run, from the moment the process has a
// handler for SIGINT to its end), the others after it, spacing apart.
struct BreakMoments {
    const char* name;
    Program program;
    std::vector<std::string> arguments;
    const char* circleIn;  // circle's input (circle-trace never reads it)
    int breaks;
    std::chrono::microseconds spacing;
    friend void PrintTo(const BreakMoments& row, std::ostream* out) { *out << row.name; }
};

// One break, and a storm of 200 breaks 5 µs apart that goes on past the end the first
// one brings: on a run that ends with a message, one that writes its trace and
// circle.out, and circle-trace's trace, help and refusal.
std::vector<BreakMoments> BreakMomentRows();

// What the host does with a break that comes before the run's start, when nothing of
// the program takes it yet: Linux ends the process by SIGINT; Wine too before its own
// start-up has taken the signal over, and with status 0 after it.
struct HostDefault {
    bool bySignal;  // ends it by SIGINT
    bool byStatus;  // exits with status
    int status;
    // A signal by which the host itself may end a run under a storm of breaks, its
    // output so far a part of the run's own; 0 for none. Wine 8 starts a thread for each
    // SIGINT to run the console handlers, and one started as the process ends has been
    // seen to end it by SIGSEGV (1 in 1800 runs, most after every byte of the outcome,
    // once during circle-trace --help). Such runs are counted apart, kMostHostCrashes at
    // most a row.
    int crashAtTheEnd = 0;
};

// Where the runs go.
struct BreakRunner {
    std::filesystem::path circle;
    std::filesystem::path trace;
    std::vector<std::string> wrapper;
    HostDefault host;
    int runs;
};

// How the runs of a row ended.
struct BreakOutcomes {
    int own = 0;          // as the run without a break: status and every byte
    int broken = 0;       // 255, each message and line whole or absent, circle.out old or a part of the new
    int beforeStart = 0;  // the host's default, nothing written and circle.out untouched
    int hostCrash = 0;    // a part of the bytes without a break, then ended by the host's crashAtTheEnd
    int other = 0;        // anything else: a fault, each one reported as a test failure
};

// Runs the row once without a break for its own outcome, then runner.runs times with the
// breaks, each in a fresh directory holding circle.in and an old circle.out.
BreakOutcomes RunWithBreaksAtRandomMoments(const BreakRunner& runner, const BreakMoments& row);

// Runs them and expects no outcome but those; prints how many of each, the host's
// default named as given.
void ExpectOnlyTheOutcomesOfABreak(const BreakRunner& runner, const BreakMoments& row, const char* hostDefault);

// Standard error without the lines Wine itself writes (a flood of console events makes
// it say so); everything else kept.
std::string WithoutWineLines(const std::string& text);

}  // namespace circle::testing
