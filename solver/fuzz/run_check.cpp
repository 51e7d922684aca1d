/*
 * Runs the whole program on a fake platform and returns the first broken rule as text, or an empty
 * string. CheckRunOn takes the expected status and n from ReadByTheRules, so the program is not
 * judged by its own reading. A normal end goes on to CheckNormalEnd, which compares trace and
 * result; an error end must leave only its message.
 */
#include "solver/fuzz/run_check.h"

#include <regex>
#include <string>

#include "runtime/testing/fake_platform/fake_platform.h"
#include "solver/fuzz/number_text_oracle.h"
#include "solver/program.h"

namespace circle::fuzz {
namespace {

// Halving 10000 leaves about 0.019 after 19 passes and 0.0095 after 20, the first width below
// 0.01.
constexpr int kPasses = 20;
// From n = 20000 on, no trial diameter exceeds n: nothing is traced and the search
// ends at its top.
constexpr long kNeverEvaluatedFrom = 20000;

std::string Text(const std::vector<std::uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

std::string CheckNormalEnd(const std::string& trace, const std::string& out, long expectedN) {
    static const std::regex kRadius("[0-9]+\\.[0-9]{2}\r\n");
    if (!std::regex_match(out, kRadius)) return "circle.out is not one radius: " + out;
    if (trace.empty()) {
        if (expectedN < kNeverEvaluatedFrom) return "no trace for n = " + std::to_string(expectedN);
        // With every pass raising the lower end, it stops 10000 / 2^20 below 10000, at about
        // 9999.9905.
        return out == "9999.99\r\n" ? "" : "untraced run not at the top: " + out;
    }
    const std::size_t lineEnd = trace.find("\r\n");
    // Without a line end, find gives npos and the addition wraps to 1, so the line is a single
    // character and fails the pattern below.
    const std::string line = trace.substr(0, lineEnd + 2);
    static const std::regex kInteger("-?[0-9]+\r\n");
    if (!std::regex_match(line, kInteger)) return "trace line is no integer: " + line;
    const long n = std::stol(line);
    if (n != expectedN) return "traced " + line + " for n = " + std::to_string(expectedN);
    // Fewer than 20 lines are allowed, since a pass whose diameter does not exceed n traces
    // nothing.
    if (trace.size() % line.size() != 0 || trace.size() / line.size() > kPasses) return "trace malformed: " + trace;
    for (std::size_t at = 0; at < trace.size(); at += line.size())
        if (trace.compare(at, line.size(), line) != 0) return "trace lines differ: " + trace;
    // Every trial diameter exceeds such an n, so all 20 passes trace, and 0.00 means the lower end
    // never moved.
    if (n <= 0 && (out != "0.00\r\n" || trace.size() / line.size() != kPasses))
        return "n <= 0 must give 0.00 after 20 lines";
    return "";
}

}  // namespace

std::string CheckRunOn(const std::uint8_t* bytes, std::size_t size) {
    testing::FakePlatform fake;
    fake.files["circle.in"].bytes.assign(bytes, bytes + size);
    fake.Install();
    const int status = fake.Run([] { RunProgram(); });
    const std::string trace = Text(fake.standardOutput);
    const std::string message = Text(fake.directBytes);
    // Looked up with find, because indexing would create the entry whose absence is checked below.
    const auto out = fake.files.find("circle.out");
    if (!fake.openHandles().empty()) return "a handle is left open";
    const ExpectedRead expected = ReadByTheRules(bytes, size);
    if (status != expected.status)
        return "exit status " + std::to_string(status) + ", not " + std::to_string(expected.status);
    if (status == 0) {
        if (!message.empty()) return "message on a normal end";
        if (out == fake.files.end()) return "no circle.out";
        return CheckNormalEnd(trace, Text(out->second.bytes), expected.n);
    }
    // The status already equals the oracle's, so here it is 106 or 201.
    const char* expectedMessage =
        status == 106 ? "Runtime error 106 at 0000:0059.\r\n" : "Runtime error 201 at 0000:004C.\r\n";
    if (message != expectedMessage) return "message " + message;
    if (!trace.empty()) return "traced before a read error";
    if (out != fake.files.end()) return "circle.out created on an error";
    return "";
}

}  // namespace circle::fuzz
