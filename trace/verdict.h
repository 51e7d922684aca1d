// A case's verdict: what a run of the judged program (or the files of ACTUAL) shows
// against what circle gives, each difference said in DETAIL.
#pragma once

#include <cstdint>

#include "trace/report_line.h"
#include "trace/run_output.h"

namespace circle {

// What is kept of an output for the comparison: circle's room and the 16 bytes shown
// from the first difference.
inline constexpr std::uint32_t kShownBytes = 16;
inline constexpr std::uint32_t kKeptStdout = kRunStdoutRoom + kShownBytes;
inline constexpr std::uint32_t kKeptOut = kRunOutRoom + kShownBytes;
inline constexpr std::uint32_t kKeptErrorLine = 120;
// The most a run's output may hold; more is a failure that says so.
inline constexpr std::uint32_t kOutputCap = 16u << 20;

// What a run showed: its end, and of each output the first bytes kept, the whole length
// and whether it went past kOutputCap.
struct Observed {
    bool timedOut;
    int timeoutSeconds;
    int signal;  // the signal that ended it, or 0
    std::uint32_t status;
    const std::uint8_t* stdoutBytes;
    std::uint32_t stdoutKept;
    std::uint32_t stdoutLength;
    bool stdoutOver;
    bool outPresent;
    const std::uint8_t* outBytes;
    std::uint32_t outKept;
    std::uint32_t outLength;
    bool outOver;
    const std::uint8_t* errorLine;  // the first line of standard error, or nullptr
    std::uint32_t errorLineLength;
    bool stderrOver;
};

// What a program left: its status, its standard output and circle.out (their whole
// lengths, the bytes kept of them), and whether each went past kOutputCap; the rest unset.
Observed ObservedOutputs(std::uint32_t status, const std::uint8_t* stdoutBytes, std::uint32_t stdoutLength,
                         bool outPresent, const std::uint8_t* outBytes, std::uint32_t outLength);

// Puts what differs into detail, joined by "; ": "status A != B", "circle.out \"X\" !=
// \"Y\"", "circle.out missing", "circle.out not expected", "stdout at byte K: \"X\" !=
// \"Y\"", "timed out after S s", "ended by signal N", "stdout over 16 MiB", "stderr over 16 MiB", and the first
// line of standard error where something differs. True when nothing differs.
bool PutDifferences(ReportLine& detail, const Observed& seen, const CircleRunOutput& circle);

}  // namespace circle
