// circle-trace --expect against the real circle: for a table of circle.in texts and for
// a generated mix of 2,000 files, the bytes on standard output, circle.out (or its
// absence) and the exit status that circle-trace writes beside each input are those that
// circle gives when it runs on that file; --tsv gives the same in one line per case.
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <optional>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "runtime/testing/child_process/child_process.h"
#include "runtime/testing/scratch_directory/scratch_directory.h"
#include "trace/tests/circle_runs.h"

namespace circle {
namespace {

using testing::ChildOutcome;
using testing::ReadFile;
using testing::RunChild;
using testing::ScratchDirectory;

constexpr unsigned kRunnerThreads = 6;
constexpr char kTsvHeader[] = "path\tn\tstatus\tmessage\tcircle.out\ttrace_lines";

// The time at the end of the summary, "0.01 s", whatever it is.
std::string ElapsedOf(const std::string& stderrBytes) {
    const std::size_t end = stderrBytes.rfind(" s\n");
    const std::size_t start = stderrBytes.rfind(' ', end - 1);
    return stderrBytes.substr(start + 1, end - start + 1);
}

// The real circle on every input, a few at once.
std::vector<Expected> RunCircleOnEach(const std::vector<std::string>& inputs) {
    // Sized in advance, so each thread writes to elements of its own and the vector never moves
    // under them; no lock is needed.
    std::vector<Expected> results(inputs.size());
    std::atomic<std::size_t> next{0};
    std::vector<std::thread> runners;
    for (unsigned t = 0; t < kRunnerThreads; ++t)
        runners.emplace_back([&] {
            // The atomic increment hands out each index once. A thread stops at the first index
            // past the end, so slow inputs do not hold up the other threads.
            for (std::size_t i; (i = next++) < inputs.size();) results[i] = RunCircle(inputs[i]);
        });
    // The threads refer to the locals of this function, so they must finish before it returns.
    for (auto& runner : runners) runner.join();
    return results;
}

// Runs in the given directory, so the tests can pass relative paths and find them unchanged in the
// output. The timeout covers the whole batch, not one case.
ChildOutcome RunExpect(std::vector<std::string> arguments, const std::filesystem::path& directory) {
    arguments.insert(arguments.begin(), "--expect");
    return RunChild({.executable = CIRCLE_TRACE_EXECUTABLE,
                     .arguments = std::move(arguments),
                     .directory = directory,
                     .timeout = std::chrono::seconds{300}});
}

// Keeps empty fields, which stand for a missing message or result. "a,,b," split at the comma
// gives "a", "", "b" and "".
std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(text);
    while (std::getline(in, part, separator)) parts.push_back(part);
    // getline yields nothing after a final separator, so the empty last part is added here. An
    // empty text gives no parts.
    if (!text.empty() && text.back() == separator) parts.emplace_back();
    return parts;
}

// The fields --tsv gives for the real circle's run: status, message, circle.out's text
// (each without its CR LF) and the trace lines.
std::vector<std::string> TsvFields(const Expected& e) {
    // The message follows the trace on the same stream. Cutting there keeps its own line end out
    // of the count of trace lines.
    const std::size_t message = e.stdoutBytes.find("Runtime error ");
    const std::string trace = e.stdoutBytes.substr(0, message == std::string::npos ? e.stdoutBytes.size() : message);
    // Drops the last two bytes without looking at them, so it relies on the text ending in CR LF;
    // a shorter text stays as it is.
    const auto chop = [](std::string s) { return s.size() >= 2 ? s.substr(0, s.size() - 2) : s; };
    return {std::to_string(e.status), message == std::string::npos ? "" : chop(e.stdoutBytes.substr(message)),
            e.circleOut ? chop(*e.circleOut) : "", std::to_string(std::count(trace.begin(), trace.end(), '\n'))};
}

// A circle.in text and the n circle reads from it ("" where it refuses the token).
struct InputRow {
    std::string bytes;
    std::string n;
};

// Hexadecimal is taken as 32 bits: $FFFF8000 is -32768 and accepted, $FFFF is 65535 and refused.
// Strings with a NUL give their length, because a plain literal would end at the NUL.
const std::vector<InputRow> kInputs = {
    {"5\r\n", "5"},
    {"5", "5"},
    {"  7  9", "7"},
    {"+12", "12"},
    {"$C", "12"},
    {"$ff\r\n", "255"},
    {"-$10", "-16"},
    {"$FFFF8000", "-32768"},
    {"$FFFFFFFF", "-1"},
    {"32767", "32767"},
    {"-32768", "-32768"},
    {"32768", ""},
    {"-32769", ""},
    {"$FFFF", ""},
    {"2147483647", ""},
    {"2147483648", ""},
    {"$80000000", ""},
    {"5x", ""},
    {"3.0", ""},
    {"1e3", ""},
    {"+", ""},
    {"$", ""},
    {"\xEF\xBB\xBF"
     "5",
     ""},
    {"", "0"},
    {"   \r\n\t", "0"},
    {"\x1A"
     "5",
     "0"},
    {"5\x1A", "5"},
    {"5 x", "5"},
    {std::string("5\0"
                 "7",
                 3),
     "5"},
    {std::string("\0"
                 "5",
                 2),
     "5"},
    {std::string(32, '0') + "12", ""},  // the 32-byte token goes on: not an integer
    {std::string(31, '0') + "12", ""},
    {"00000000000000000000000000000005", "5"},
    {"-5", "-5"},
    {"0", "0"},
    {"1", "1"},
    {"3", "3"},
    {"354", "354"},
    {"18749", "18749"},
    {"19999", "19999"},
    {"20000", "20000"},
};

TEST(ExpectedOutputs, AreCirclesOwnForEveryKindOfInput) {
    std::vector<std::string> inputs;
    for (const InputRow& row : kInputs) inputs.push_back(row.bytes);
    const std::vector<Expected> real = RunCircleOnEach(inputs);

    const ScratchDirectory work;
    std::vector<std::string> paths;
    for (std::size_t i = 0; i < kInputs.size(); ++i) {
        paths.push_back("case" + std::to_string(i));
        std::filesystem::create_directory(work / paths.back());
        testing::WriteFile(work / paths.back() / "circle.in", kInputs[i].bytes);
        // A stale result that circle-trace must remove where circle writes no circle.out.
        testing::WriteFile(work / paths.back() / "expected.circle.out", "stale");
    }
    const ChildOutcome beside = RunExpect({"-j", "4"}, work.path());
    ASSERT_TRUE(beside.exited);
    EXPECT_EQ(beside.status, 2) << "no path is a usage error";
    std::vector<std::string> withPaths = {"-j", "4"};
    withPaths.insert(withPaths.end(), paths.begin(), paths.end());
    const ChildOutcome written = RunExpect(withPaths, work.path());
    ASSERT_TRUE(written.exited);
    EXPECT_EQ(written.status, 0) << written.stderrBytes;
    EXPECT_EQ(written.stdoutBytes, "");

    std::vector<std::string> tsvArguments = {"--tsv"};
    tsvArguments.insert(tsvArguments.end(), paths.begin(), paths.end());
    const ChildOutcome tsv = RunExpect(tsvArguments, work.path());
    ASSERT_TRUE(tsv.exited);
    EXPECT_EQ(tsv.status, 0) << tsv.stderrBytes;
    const std::vector<std::string> lines = Split(tsv.stdoutBytes, '\n');
    ASSERT_EQ(lines.size(), kInputs.size() + 2);  // the header, and the empty part after the last line end
    EXPECT_EQ(lines[0], kTsvHeader);

    for (std::size_t i = 0; i < kInputs.size(); ++i) {
        const std::filesystem::path at = work / paths[i];
        SCOPED_TRACE(::testing::PrintToString(kInputs[i].bytes));
        EXPECT_EQ(ReadFile(at / "expected.stdout"), real[i].stdoutBytes);
        EXPECT_EQ(ReadFile(at / "expected.circle.out"), real[i].circleOut);
        EXPECT_EQ(ReadFile(at / "expected.status"), std::to_string(real[i].status) + "\n");
        std::vector<std::string> fields = {paths[i] + "/circle.in", kInputs[i].n};
        for (const std::string& field : TsvFields(real[i])) fields.push_back(field);
        EXPECT_EQ(Split(lines[i + 1], '\t'), fields);
    }
}

TEST(ExpectedOutputs, FailingPathsEachGetALineAndTheOthersStillRun) {
    const ScratchDirectory work;
    std::filesystem::create_directory(work / "empty");
    std::filesystem::create_directories(work / "nested" / "circle.in");
    std::filesystem::create_directory(work / "good");
    testing::WriteFile(work / "good" / "circle.in", "5\r\n");
    testing::WriteFile(work / "named.txt", "$C");
    const ChildOutcome run = RunExpect({"--tsv", "missing", "empty", "nested", "good", "named.txt"}, work.path());
    ASSERT_TRUE(run.exited);
    EXPECT_EQ(run.status, 1);
    const Expected twelve = RunCircle("$C");
    const std::vector<std::string> fields = TsvFields(twelve);
    EXPECT_EQ(run.stdoutBytes, std::string(kTsvHeader) + "\ngood/circle.in\t5\t0\t\t2.72\t19\nnamed.txt\t12\t" +
                                   fields[0] + "\t" + fields[1] + "\t" + fields[2] + "\t" + fields[3] + "\n");
    // A directory whose circle.in is a directory holds no case either; the summary ends it.
    EXPECT_EQ(run.stderrBytes.substr(0, run.stderrBytes.rfind("expect: ")),
              "circle-trace: missing: no such file or directory\n"
              "circle-trace: empty: no case in this directory\n"
              "circle-trace: nested: no case in this directory\n");
    EXPECT_EQ(run.stderrBytes.substr(run.stderrBytes.rfind("expect: ")),
              "expect: 2 cases, statuses 0: 2, 3 errors, " + ElapsedOf(run.stderrBytes) + "\n");
    // Beside a file of another name, the results are named after it.
    const ChildOutcome beside = RunExpect({"named.txt", "missing"}, work.path());
    EXPECT_EQ(beside.status, 1);
    EXPECT_EQ(ReadFile(work / "named.txt.expected.status"), "0\n");
    EXPECT_EQ(ReadFile(work / "named.txt.expected.circle.out"), twelve.circleOut);
}

// The mix a grader meets: plain numbers, blanks and line ends around them, "$" hex in
// either case, signs, junk after the number, over-long numbers, empty files, Ctrl-Z and
// NUL bytes, at random from a fixed seed.
std::string MixedInput(std::mt19937& random) {
    // Gives a number from 0 to count - 1.
    const auto pick = [&](int count) { return static_cast<int>(random() % static_cast<unsigned>(count)); };
    // The NUL needs the counted constructor; from a literal it would become an empty string.
    const std::vector<std::string> blanks = {"", " ", "  ", "\t", "\r\n", "\n", std::string(1, '\0'), "\x1A"};
    const std::vector<std::string> after = {"", "\r\n", " x", "x", "\x1A", std::string(1, '\0'), " 9", ".5", "\n\n"};
    // From -35000 to 34999, which passes both ends of the 16-bit range.
    const int value = pick(70000) - 35000;
    std::string number;
    switch (pick(8)) {
        case 0:
            number = std::to_string(value);
            break;
        case 1:
            number = std::to_string(pick(400));
            break;
        case 2: {
            char hex[16];
            // A negative value prints as its 32-bit pattern: -35000 becomes FFFF7748. With the
            // sign "$" and the closing NUL that is at most 10 bytes.
            std::snprintf(hex, sizeof hex, pick(2) ? "$%X" : "$%x", static_cast<unsigned>(value));
            number = hex;
            break;
        }
        case 3:
            // Stays within range on both sides, and can give -0.
            number = (pick(2) ? "+" : "-") + std::to_string(pick(20000));
            break;
        case 4:
            // 28 to 35 zeros and one or two digits make 29 to 37 bytes, on both sides of the
            // 32-byte token.
            number = std::string(static_cast<std::size_t>(28 + pick(8)), '0') + std::to_string(pick(100));
            break;
        case 5:
            // Appends a digit to a number of up to ten, so 1999999999 and 9 give 19999999999,
            // beyond 32 bits, while smaller picks stay inside.
            number = std::to_string(pick(2'000'000'000)) + std::to_string(pick(10));
            break;
        case 6:
            // Leaves just the blank and the ending; when both are empty too, so is the file.
            number = "";
            break;
        default:
            // From 19990 to 20009, around twice the largest radius, 10000: from 20000 on, no
            // diameter in the search's range exceeds n.
            number = std::to_string(19990 + pick(20));
            break;
    }
    // The piece in front can decide the outcome by itself: a Ctrl-Z there ends the input, and n is
    // 0 whatever follows.
    return blanks[static_cast<std::size_t>(pick(static_cast<int>(blanks.size())))] + number +
           after[static_cast<std::size_t>(pick(static_cast<int>(after.size())))];
}

TEST(ExpectedOutputs, AreCirclesOwnForTwoThousandMixedFiles) {
    constexpr int kFiles = 2000;
    std::mt19937 random(20231225);
    std::vector<std::string> inputs;
    // The inputs are made on one thread before the runners start, because the generator is shared
    // state without a lock.
    for (int i = 0; i < kFiles; ++i) inputs.push_back(MixedInput(random));
    const std::vector<Expected> real = RunCircleOnEach(inputs);

    const ScratchDirectory work;
    std::vector<std::string> arguments = {"-j", "6"};
    for (int i = 0; i < kFiles; ++i) {
        // The files share one directory, so their results are told apart by the input's name: 7.in
        // gives 7.in.expected.status.
        arguments.push_back(std::to_string(i) + ".in");
        testing::WriteFile(work / arguments.back(), inputs[static_cast<std::size_t>(i)]);
    }
    const ChildOutcome run = RunExpect(arguments, work.path());
    ASSERT_TRUE(run.exited);
    ASSERT_EQ(run.status, 0) << run.stderrBytes;
    int different = 0;
    // Stops after five differing files, so that a general failure does not print 2000 inputs.
    for (int i = 0; i < kFiles && different < 5; ++i) {
        const std::string name = std::to_string(i) + ".in.expected.";
        const Expected& e = real[static_cast<std::size_t>(i)];
        // The three results count as one comparison, so a file that differs in several of them is
        // reported once.
        const bool same = ReadFile(work / (name + "stdout")) == e.stdoutBytes &&
                          ReadFile(work / (name + "circle.out")) == e.circleOut &&
                          ReadFile(work / (name + "status")) == std::to_string(e.status) + "\n";
        if (!same) ++different;
        EXPECT_TRUE(same) << "input " << ::testing::PrintToString(inputs[static_cast<std::size_t>(i)]);
    }
}

// On a terminal the progress goes to standard error between the lines: each drawing is
// cleared before the next line, so no line is split by it.
TEST(Progress, OnATerminalStandsBetweenTheLines) {
    const ScratchDirectory work;
    std::vector<std::string> arguments = {"--tsv"};
    for (int i = 0; i < 400; ++i) {
        arguments.push_back(std::to_string(i) + ".in");
        testing::WriteFile(work / arguments.back(), std::to_string(5000 + i * 10));
    }
    const ChildOutcome plain = RunExpect(arguments, work.path());
    ASSERT_EQ(plain.status, 0);
    const ChildOutcome shown = RunChild({.executable = CIRCLE_TRACE_EXECUTABLE,
                                         .arguments =
                                             [&] {
                                                 std::vector<std::string> all = arguments;
                                                 all.insert(all.begin(), "--expect");
                                                 return all;
                                             }(),
                                         .directory = work.path(),
                                         .stdoutTo = testing::Stdout::Terminal,
                                         .inChild = [] { return ::dup2(1, 2) == 2; }});
    ASSERT_EQ(shown.status, 0);
    const std::string clear = "\r\033[K";
    const std::regex drawing("\r\033\\[K[0-9]+/400 cases");
    EXPECT_TRUE(std::regex_search(shown.stdoutBytes, drawing)) << "no progress shown";
    // Every drawing is followed by a clear, never by a line's bytes.
    for (auto it = std::sregex_iterator(shown.stdoutBytes.begin(), shown.stdoutBytes.end(), drawing);
         it != std::sregex_iterator(); ++it) {
        const std::size_t after = static_cast<std::size_t>(it->position() + it->length());
        EXPECT_EQ(shown.stdoutBytes.compare(after, clear.size(), clear), 0) << "a drawing ends at " << after;
    }
    std::string lines = std::regex_replace(shown.stdoutBytes, drawing, "");
    for (std::size_t at; (at = lines.find(clear)) != std::string::npos;) lines.erase(at, clear.size());
    EXPECT_EQ(lines.substr(0, plain.stdoutBytes.size()), plain.stdoutBytes);
    EXPECT_EQ(lines.substr(plain.stdoutBytes.size()).rfind("expect: 400 cases, statuses 0: 400, ", 0), 0U);
}

}  // namespace
}  // namespace circle
