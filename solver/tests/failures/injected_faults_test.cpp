// Whole runs in-process on the fault-injecting platform: each request of a run refused
// in turn with every device-error code, and a break request arriving before each of
// them, during the final closes included. The expected end of each is derived from the
// rules: which request fails, so which IoCheck stops the run, what reached standard
// output by then and what became of circle.out.
#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "runtime/frame/checks.h"
#include "runtime/frame/place.h"
#include "runtime/frame/start_up.h"
#include "runtime/number_text/integer_text.h"
#include "runtime/run_codes/run_codes.h"
#include "runtime/testing/fake_platform/fake_platform.h"
#include "runtime/text_file/text_file.h"
#include "runtime/text_file/text_output.h"
#include "solver/check_sites.h"
#include "solver/program.h"

namespace circle {
namespace {

using testing::FakePlatform;
using testing::RequestKind;

constexpr char kPreviousResult[] = "previous result\r\n";

enum class Out : std::uint8_t { Untouched, Empty, Result };

struct Step {
    RequestKind kind;
    // The IoCheck that ends the run when this request fails; none when the failure
    // changes nothing (a close in the final actions, whose code nobody reads).
    std::optional<Place> stop;
    int linesOnFailure;  // trace lines that reached standard output
    Out outOnFailure;
    int requestsAfter;  // requests the run still makes after the failed one
    int finalCloses;    // of which the final closes make the last ones
    int linesOnBreak;   // trace lines out when a break comes just before this request
    Out outOnBreak;
};

struct Scenario {
    const char* name;
    std::string input;
    bool standardOutputIsDevice;
    bool circleOutIsDevice;
    std::string traceLine;
    std::string result;  // circle.out of the unfailed run
    // How the unfailed run ends.
    int status;
    std::optional<Place> place;
    int lines;
    Out out;
    std::vector<Step> steps;
};

// Start-up asks whether standard output is a device. A refusal leaves its code pending,
// the record closed; the open of circle.in does not clear the code, so the check after
// it stops the run, and the final closes close circle.in: two more requests.
Step StartUpQuery() { return {RequestKind::DeviceInfo, kAfterOpenInput, 0, Out::Untouched, 2, 1, 0, Out::Untouched}; }
Step OpenCircleIn() { return {RequestKind::OpenRead, kAfterOpenInput, 0, Out::Untouched, 0, 0, 0, Out::Untouched}; }
// A refused read ends the token empty: 0 passes the range check, the code stops the run
// at the check after the read, and circle.in is closed by the final closes.
Step ReadCircleIn() { return {RequestKind::Read, kAfterReadN, 0, Out::Untouched, 1, 1, 0, Out::Untouched}; }
Step CloseCircleIn() { return {RequestKind::Close, kAfterCloseInput, 0, Out::Untouched, 0, 0, 0, Out::Untouched}; }
// A close of circle.in in the final actions of a run that ends on its own.
Step FinalCloseOfCircleIn() { return {RequestKind::Close, std::nullopt, 0, Out::Untouched, 0, 0, 0, Out::Untouched}; }
// A write of trace, checked after the line that made it: on a device each line is one
// write, on a disk file a full buffer is written as the line that fills it ends. The
// bytes of a refused write are lost; those of a write that a break ends before it starts
// are written by the final closes.
Step TraceWrite(int before, int linesInWrite = 1) {
    return {RequestKind::Write, kAfterTraceLine, before, Out::Untouched, 0, 0, before + linesInWrite, Out::Untouched};
}
// What is left of the trace is written out when StdOutput is re-aimed at circle.out. A
// refusal is a failed trace write, checked at once, before circle.out is created; the
// record is closed by then, so the final closes make no request.
Step RestOfTrace(int before, int all) {
    return {RequestKind::Write, kAfterTraceLine, before, Out::Untouched, 0, 0, all, Out::Untouched};
}
Step CreateCircleOut(int lines) {
    return {RequestKind::Create, kAfterOpenOutput, lines, Out::Untouched, 0, 0, lines, Out::Untouched};
}
// The created file is asked whether it is a device; a refusal leaves it created, empty.
Step QueryCircleOut(int lines) {
    return {RequestKind::DeviceInfo, kAfterOpenOutput, lines, Out::Empty, 0, 0, lines, Out::Empty};
}
// The result goes out in one write at the close, which still closes the file. A break
// before that write leaves the line to the final closes, which write it.
Step WriteResult(int lines) {
    return {RequestKind::Write, kAfterCloseOutput, lines, Out::Empty, 1, 0, lines, Out::Result};
}
// On a device the result line goes out at its line end and is checked there; a refusal
// leaves circle.out open to the final closes, and so does a break.
Step FlushResult(int lines) {
    return {RequestKind::Write, kAfterWriteRadius, lines, Out::Empty, 1, 1, lines, Out::Result};
}
Step CloseCircleOut(int lines) {
    return {RequestKind::Close, kAfterCloseOutput, lines, Out::Result, 0, 0, lines, Out::Result};
}

std::vector<Step> ReadInputSteps() { return {StartUpQuery(), OpenCircleIn(), ReadCircleIn(), CloseCircleIn()}; }

void AddFindRadius(std::vector<Step>& steps, int lines) {
    for (const Step& step : {CreateCircleOut(lines), QueryCircleOut(lines), WriteResult(lines), CloseCircleOut(lines)})
        steps.push_back(step);
}

// n = 5 on the console, and circle.out a character device.
Scenario ResultOnADevice() {
    Scenario s{"ResultOnADevice", "5\r\n",         true, true, "5\r\n", "2.72\r\n", 0, std::nullopt, 19,
               Out::Result,       ReadInputSteps()};
    for (int line = 0; line < 19; ++line) s.steps.push_back(TraceWrite(line));
    for (const Step& step : {CreateCircleOut(19), QueryCircleOut(19), FlushResult(19), CloseCircleOut(19)})
        s.steps.push_back(step);
    return s;
}

// n = 5 on the console: 19 trace lines, each its own write.
Scenario OnTheConsole() {
    Scenario s{"OnTheConsole", "5\r\n", true,        false,           "5\r\n", "2.72\r\n", 0,
               std::nullopt,   19,      Out::Result, ReadInputSteps()};
    for (int line = 0; line < 19; ++line) s.steps.push_back(TraceWrite(line));
    AddFindRadius(s.steps, 19);
    return s;
}

// n = 5 with standard output on a disk file: the 57 bytes of trace go in one write
// when StdOutput is re-aimed.
Scenario RedirectedShortTrace() {
    Scenario s{"RedirectedShortTrace", "5\r\n", false,       false,           "5\r\n", "2.72\r\n", 0,
               std::nullopt,           19,      Out::Result, ReadInputSteps()};
    s.steps.push_back(RestOfTrace(0, 19));
    AddFindRadius(s.steps, 19);
    return s;
}

// n = -32768 with standard output on a disk file: 20 lines of 8 bytes, 128 bytes when
// the 16th ends, the other 32 when StdOutput is re-aimed.
Scenario RedirectedLongTrace() {
    Scenario s{"RedirectedLongTrace", "-32768\r\n", false,       false,           "-32768\r\n", "0.00\r\n", 0,
               std::nullopt,          20,           Out::Result, ReadInputSteps()};
    s.steps.push_back(TraceWrite(0, 16));
    s.steps.push_back(RestOfTrace(16, 20));
    AddFindRadius(s.steps, 20);
    return s;
}

// A run that ends in ReadInput with circle.in still open, which the final closes close.
Scenario EndsWithCircleInOpen(const char* name, const char* input, int status, Place place) {
    return {name,
            input,
            true,
            false,
            "",
            "",
            status,
            place,
            0,
            Out::Untouched,
            {StartUpQuery(), OpenCircleIn(), ReadCircleIn(), FinalCloseOfCircleIn()}};
}

const Scenario kScenarios[] = {
    OnTheConsole(),
    ResultOnADevice(),
    RedirectedShortTrace(),
    RedirectedLongTrace(),
    EndsWithCircleInOpen("MalformedToken", "5x\r\n", 106, kAfterReadN),
    EndsWithCircleInOpen("OutOfRange", "40000\r\n", 201, kRangeOfN),
};

std::string Message(int code, Place place) {
    char text[64];
    std::snprintf(text, sizeof text, "Runtime error %03d at %04X:%04X.\r\n", code, place.segment, place.offset);
    return text;
}

std::string Lines(const Scenario& s, int count) {
    std::string trace;
    for (int i = 0; i < count; ++i) trace += s.traceLine;
    return trace;
}

struct Outcome {
    int status;
    std::string stdoutBytes;
    std::string message;
    std::string out;
    std::vector<RequestKind> requests;
};

Outcome RunScenario(const Scenario& s, std::size_t failAt, RequestCode failCode, std::size_t breakAt,
                    std::optional<std::size_t> writePiece = std::nullopt) {
    FakePlatform fake;
    fake.writePiece = writePiece;
    fake.files["circle.in"].bytes.assign(s.input.begin(), s.input.end());
    const std::string previous = kPreviousResult;
    fake.files["circle.out"].bytes.assign(previous.begin(), previous.end());
    fake.standardOutputIsDevice = s.standardOutputIsDevice;
    fake.files["circle.out"].device = s.circleOutIsDevice;
    fake.failAt = failAt;
    fake.failCode = failCode;
    fake.breakAt = breakAt;
    fake.Install();
    const int status = fake.Run([] { RunProgram(); });
    const auto& out = fake.files["circle.out"].bytes;
    return {status, std::string(fake.standardOutput.begin(), fake.standardOutput.end()),
            std::string(fake.directBytes.begin(), fake.directBytes.end()), std::string(out.begin(), out.end()),
            fake.requests};
}

std::string OutBytes(const Scenario& s, Out out) {
    switch (out) {
        case Out::Untouched:
            return kPreviousResult;
        case Out::Empty:
            return "";
        case Out::Result:
            return s.result;
    }
    return "";
}

void PrintTo(const Scenario& s, std::ostream* os) { *os << s.name; }

class InjectedFaults : public ::testing::TestWithParam<Scenario> {};

TEST_P(InjectedFaults, TheUnfailedRunMakesExactlyTheseRequests) {
    const Scenario& s = GetParam();
    const Outcome run = RunScenario(s, 0, 0, 0);
    EXPECT_EQ(run.status, s.status);
    EXPECT_EQ(run.message, s.place ? Message(s.status, *s.place) : "");
    EXPECT_EQ(run.stdoutBytes, Lines(s, s.lines));
    EXPECT_EQ(run.out, OutBytes(s, s.out));
    std::vector<RequestKind> kinds;
    for (const Step& step : s.steps) kinds.push_back(step.kind);
    EXPECT_EQ(run.requests, kinds);
}

// Device errors 0 to 31, and the refusals a run can meet besides them.
std::vector<RequestCode> InjectedCodes() {
    std::vector<RequestCode> codes = {kCodeAccessDenied, kCodeInvalidHandle};
    for (RequestCode code = kCodeDeviceErrorBase; code <= kCodeDeviceErrorBase + 31; ++code) codes.push_back(code);
    return codes;
}

TEST_P(InjectedFaults, EachRefusedRequestStopsAtItsCheck) {
    const Scenario& s = GetParam();
    for (std::size_t k = 1; k <= s.steps.size(); ++k) {
        const Step& step = s.steps[k - 1];
        for (const RequestCode code : InjectedCodes()) {
            SCOPED_TRACE("request " + std::to_string(k) + " refused with " + std::to_string(code));
            const Outcome run = RunScenario(s, k, code, 0);
            if (step.stop) {
                EXPECT_EQ(run.status, code);
                EXPECT_EQ(run.message, Message(code, *step.stop));
                EXPECT_EQ(run.stdoutBytes, Lines(s, step.linesOnFailure));
                EXPECT_EQ(run.out, OutBytes(s, step.outOnFailure));
            } else {
                EXPECT_EQ(run.status, s.status);
                EXPECT_EQ(run.message, s.place ? Message(s.status, *s.place) : "");
                EXPECT_EQ(run.stdoutBytes, Lines(s, s.lines));
                EXPECT_EQ(run.out, OutBytes(s, s.out));
            }
            EXPECT_EQ(run.requests.size(), k + static_cast<std::size_t>(step.requestsAfter));
        }
    }
}

TEST_P(InjectedFaults, ABreakBeforeAnyRequestEndsWith255AndNoMessage) {
    const Scenario& s = GetParam();
    for (std::size_t k = 1; k <= s.steps.size(); ++k) {
        const Step& step = s.steps[k - 1];
        SCOPED_TRACE("break before request " + std::to_string(k));
        const Outcome run = RunScenario(s, 0, 0, k);
        EXPECT_EQ(run.status, 255);
        EXPECT_EQ(run.message, "");
        EXPECT_EQ(run.stdoutBytes, Lines(s, step.linesOnBreak));
        EXPECT_EQ(run.out, OutBytes(s, step.outOnBreak));
    }
}

// A run stopped by a refused request, then interrupted during its final closes: the
// break starts the end afresh, with 255 and no message; the rest is as the failure left it.
TEST_P(InjectedFaults, ABreakDuringTheFinalClosesOfAFailedRunEndsWith255) {
    const Scenario& s = GetParam();
    int combinations = 0;
    for (std::size_t k = 1; k <= s.steps.size(); ++k) {
        const Step& step = s.steps[k - 1];
        if (!step.stop) continue;
        const std::size_t last = k + static_cast<std::size_t>(step.requestsAfter);
        for (std::size_t j = last - static_cast<std::size_t>(step.finalCloses) + 1; j <= last; ++j) {
            SCOPED_TRACE("request " + std::to_string(k) + " refused, break before request " + std::to_string(j));
            const Outcome run = RunScenario(s, k, kCodeGeneralFailure, j);
            EXPECT_EQ(run.status, 255);
            EXPECT_EQ(run.message, "");
            EXPECT_EQ(run.stdoutBytes, Lines(s, step.linesOnFailure));
            EXPECT_EQ(run.out, OutBytes(s, step.outOnFailure));
            ++combinations;
        }
    }
    // At least the start-up query and the read of circle.in leave circle.in to the final closes.
    EXPECT_GE(combinations, 2);
}

INSTANTIATE_TEST_SUITE_P(Runs, InjectedFaults, ::testing::ValuesIn(kScenarios),
                         [](const auto& row) { return std::string(row.param.name); });

// A run that ends on its own (106, 201) and is interrupted during its final closes, as
// they close circle.in. (A normal end makes no request in its final closes.)
TEST(InjectedBreak, DuringTheFinalClosesOfAnErrorEndEndsWith255) {
    int errorEnds = 0;
    for (const Scenario& s : kScenarios) {
        if (!s.place) continue;
        ++errorEnds;
        SCOPED_TRACE(s.name);
        const Outcome run = RunScenario(s, 0, 0, s.steps.size());
        EXPECT_EQ(s.steps.back().kind, RequestKind::Close);
        EXPECT_EQ(run.status, 255);
        EXPECT_EQ(run.message, "");
        EXPECT_EQ(run.stdoutBytes, "");
        EXPECT_EQ(run.out, kPreviousResult);
    }
    EXPECT_EQ(errorEnds, 2);
}

// Writes that go out in parts, a request each, with a break before one part: the final
// closes write what the interrupted write had not yet delivered, so each trace line
// made before the break reaches standard output, and each byte once.
TEST(InjectedBreak, BetweenThePartsOfAWriteEveryByteGoesOutOnce) {
    struct Row {
        Scenario scenario;
        std::size_t piece;
        std::size_t part;  // the trace write's part, counted from 0 over the whole trace
        int lines;
    };
    // Four requests of ReadInput come before the first write of trace.
    constexpr std::size_t kFirstTraceWrite = 5;
    const Row rows[] = {
        // On the console each line of 3 bytes goes in 3 parts of 1 byte.
        {OnTheConsole(), 1, 0, 1},
        {OnTheConsole(), 1, 1, 1},
        {OnTheConsole(), 1, 2, 1},
        {OnTheConsole(), 1, 3, 2},
        {OnTheConsole(), 1, 5, 2},
        // Redirected, the full buffer of 128 bytes goes in parts of 48, 48 and 32, the
        // 32 bytes left at the re-aiming in one more.
        {RedirectedLongTrace(), 48, 0, 16},
        {RedirectedLongTrace(), 48, 1, 16},
        {RedirectedLongTrace(), 48, 2, 16},
        {RedirectedLongTrace(), 48, 3, 20},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.scenario.name) + ", break before part " + std::to_string(row.part));
        const Outcome run = RunScenario(row.scenario, 0, 0, kFirstTraceWrite + row.part, row.piece);
        EXPECT_EQ(run.requests.at(kFirstTraceWrite - 1), RequestKind::Write);
        EXPECT_EQ(run.status, 255);
        EXPECT_EQ(run.message, "");
        EXPECT_EQ(run.stdoutBytes, Lines(row.scenario, row.lines));
        EXPECT_EQ(run.out, kPreviousResult);
    }
}

// In a whole run every path has written out StdOutput before it can end with an error,
// so the final closes meet pending output only when an end comes in the middle of the
// trace: here with trace lines waiting in the buffer of a redirected standard output.
TEST(FinalCloses, WriteOutPendingOutputWhateverCodeIsPending) {
    struct Row {
        std::size_t failAt;  // the final write, counted from the first request after the trace
        std::size_t breakAt;
        int status;
        const char* stdoutBytes;
        const char* message;
    };
    const Row rows[] = {
        {0, 0, 5, "5\r\n5\r\n", "Runtime error 005 at 0000:00B9.\r\n"},
        // A refused final write loses its bytes and changes nothing else.
        {1, 0, 5, "", "Runtime error 005 at 0000:00B9.\r\n"},
        // A break before it ends the run afresh with 255; the fresh closes write the bytes.
        {0, 1, 255, "5\r\n5\r\n", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.status);
        FakePlatform fake;
        fake.standardOutputIsDevice = false;
        fake.Install();
        const int status = fake.Run([&] {
            StartUp();
            for (int line = 0; line < 2; ++line) {
                WriteInteger(StdOutput, 5, 0);
                WriteLineEnd(StdOutput);
            }
            fake.failAt = row.failAt == 0 ? 0 : fake.requests.size() + row.failAt;
            fake.failCode = kCodeGeneralFailure;
            fake.breakAt = row.breakAt == 0 ? 0 : fake.requests.size() + row.breakAt;
            IoStatus = kCodeAccessDenied;  // a code still pending when the end comes
            IoCheck(kAfterTraceLine);
        });
        EXPECT_EQ(status, row.status);
        EXPECT_EQ(std::string(fake.standardOutput.begin(), fake.standardOutput.end()), row.stdoutBytes);
        EXPECT_EQ(std::string(fake.directBytes.begin(), fake.directBytes.end()), row.message);
    }
}

}  // namespace
}  // namespace circle
