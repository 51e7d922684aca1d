// The real circle run on one circle.in, and circle-trace's commands run in a directory:
// what the process tests of --expect, --judge and --check hold each other to.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "runtime/testing/child_process/child_process.h"
#include "runtime/testing/scratch_directory/scratch_directory.h"

namespace circle {

// What the real circle gives for one circle.in.
struct Expected {
    int status;
    std::string stdoutBytes;
    std::optional<std::string> circleOut;
};

inline Expected RunCircle(const std::string& input) {
    const testing::ScratchDirectory directory;
    directory.Write("circle.in", input);
    const testing::ChildOutcome run = testing::RunChild(
        {.executable = CIRCLE_EXECUTABLE, .directory = directory.path(), .stdoutTo = testing::Stdout::RegularFile});
    EXPECT_TRUE(run.exited);
    return {run.status, run.stdoutBytes, testing::ReadFile(directory / "circle.out")};
}

// circle-trace with the arguments in the directory; the rest of the options as given.
inline testing::ChildOutcome RunTool(std::vector<std::string> arguments, const std::filesystem::path& directory,
                                     testing::ChildOptions options = {}) {
    options.executable = CIRCLE_TRACE_EXECUTABLE;
    options.arguments = std::move(arguments);
    options.directory = directory;
    return testing::RunChild(options);
}

// The expected files --expect wrote with the prefix ("dir/expected.", "out/case/").
inline Expected WrittenSet(const std::filesystem::path& prefix) {
    const std::string base = prefix.string();
    const std::optional<std::string> status = testing::ReadFile(base + "status");
    return {status ? std::stoi(*status) : -1, testing::ReadFile(base + "stdout").value_or("<none>"),
            testing::ReadFile(base + "circle.out")};
}

inline bool operator==(const Expected& a, const Expected& b) {
    return a.status == b.status && a.stdoutBytes == b.stdoutBytes && a.circleOut == b.circleOut;
}

inline void PrintTo(const Expected& e, std::ostream* out) {
    *out << "status " << e.status << ", stdout " << ::testing::PrintToString(e.stdoutBytes) << ", circle.out "
         << ::testing::PrintToString(e.circleOut);
}

// The TSV row --expect gives for the real circle's run of the path.
inline std::string TsvRow(const std::string& escapedPath, const std::string& n, const Expected& e) {
    const std::size_t message = e.stdoutBytes.find("Runtime error ");
    const std::string trace = e.stdoutBytes.substr(0, message == std::string::npos ? e.stdoutBytes.size() : message);
    const auto chop = [](std::string s) { return s.size() >= 2 ? s.substr(0, s.size() - 2) : s; };
    return escapedPath + "\t" + n + "\t" + std::to_string(e.status) + "\t" +
           (message == std::string::npos ? "" : chop(e.stdoutBytes.substr(message))) + "\t" +
           (e.circleOut ? chop(*e.circleOut) : "") + "\t" +
           std::to_string(std::count(trace.begin(), trace.end(), '\n')) + "\n";
}

inline constexpr char kTsvHeaderLine[] = "path\tn\tstatus\tmessage\tcircle.out\ttrace_lines\n";

}  // namespace circle
