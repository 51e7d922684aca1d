#include "solver/fuzz/run_check.h"

#include <optional>
#include <regex>
#include <string>

#include "runtime/testing/fake_platform.h"
#include "solver/program.h"

namespace circle::fuzz {
namespace {

constexpr int kPasses = 20;
// From n = 20000 on, no trial diameter exceeds n: nothing is traced and the search
// ends at its top.
constexpr long kNeverEvaluatedFrom = 20000;

std::string Text(const std::vector<std::uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

// How a run must end by the rules for circle.in, worked out here on its own from the
// bytes: the status, and n when it is 0.
struct ExpectedEnd {
    int status;
    long n;
};

constexpr std::uint8_t kBlankLimit = 0x20;
constexpr std::uint8_t kCtrlZ = 0x1A;
constexpr std::size_t kTokenLimit = 32;

int DigitValue(std::uint8_t byte, int base) {
    int value = 16;
    if (byte >= '0' && byte <= '9') value = byte - '0';
    if (byte >= 'a' && byte <= 'f') value = byte - 'a' + 10;
    if (byte >= 'A' && byte <= 'F') value = byte - 'A' + 10;
    return value < base ? value : -1;
}

// An optional sign, then decimal digits, or "$" and hexadecimal digits.
std::optional<long long> ParseToken(const std::string& token) {
    std::size_t at = 0;
    const bool negative = !token.empty() && token[0] == '-';
    if (!token.empty() && (token[0] == '+' || token[0] == '-')) ++at;
    const bool hex = at < token.size() && token[at] == '$';
    if (hex) ++at;
    if (at == token.size()) return std::nullopt;
    unsigned long long magnitude = 0;
    for (; at < token.size(); ++at) {
        const int digit = DigitValue(static_cast<std::uint8_t>(token[at]), hex ? 16 : 10);
        if (digit < 0) return std::nullopt;
        magnitude = magnitude * (hex ? 16 : 10) + static_cast<unsigned>(digit);
        if (magnitude > 0xFFFFFFFFULL) return std::nullopt;
    }
    if (hex) {
        const std::uint32_t pattern = static_cast<std::uint32_t>(negative ? 0x100000000ULL - magnitude : magnitude);
        return static_cast<std::int32_t>(pattern);
    }
    if (magnitude > (negative ? 2147483648ULL : 2147483647ULL)) return std::nullopt;
    return negative ? -static_cast<long long>(magnitude) : static_cast<long long>(magnitude);
}

ExpectedEnd ReadByTheRules(const std::uint8_t* bytes, std::size_t size) {
    std::size_t at = 0;
    while (at < size && bytes[at] <= kBlankLimit && bytes[at] != kCtrlZ) ++at;
    std::string token;
    while (at < size && bytes[at] > kBlankLimit && token.size() < kTokenLimit) token += static_cast<char>(bytes[at++]);
    if (token.empty()) return {0, 0};
    // A number that fills the whole token and goes on is refused.
    if (token.size() == kTokenLimit && at < size && bytes[at] > kBlankLimit) return {106, 0};
    const auto value = ParseToken(token);
    if (!value) return {106, 0};
    if (*value < -32768 || *value > 32767) return {201, 0};
    return {0, static_cast<long>(*value)};
}

std::string CheckNormalEnd(const std::string& trace, const std::string& out, long expectedN) {
    static const std::regex kRadius("[0-9]+\\.[0-9]{2}\r\n");
    if (!std::regex_match(out, kRadius)) return "circle.out is not one radius: " + out;
    if (trace.empty()) {
        if (expectedN < kNeverEvaluatedFrom) return "no trace for n = " + std::to_string(expectedN);
        return out == "9999.99\r\n" ? "" : "untraced run not at the top: " + out;
    }
    const std::size_t lineEnd = trace.find("\r\n");
    const std::string line = trace.substr(0, lineEnd + 2);
    static const std::regex kInteger("-?[0-9]+\r\n");
    if (!std::regex_match(line, kInteger)) return "trace line is no integer: " + line;
    const long n = std::stol(line);
    if (n != expectedN) return "traced " + line + " for n = " + std::to_string(expectedN);
    if (trace.size() % line.size() != 0 || trace.size() / line.size() > kPasses) return "trace malformed: " + trace;
    for (std::size_t at = 0; at < trace.size(); at += line.size())
        if (trace.compare(at, line.size(), line) != 0) return "trace lines differ: " + trace;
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
    const auto out = fake.files.find("circle.out");
    if (!fake.openHandles().empty()) return "a handle is left open";
    const ExpectedEnd expected = ReadByTheRules(bytes, size);
    if (status != expected.status)
        return "exit status " + std::to_string(status) + ", not " + std::to_string(expected.status);
    if (status == 0) {
        if (!message.empty()) return "message on a normal end";
        if (out == fake.files.end()) return "no circle.out";
        return CheckNormalEnd(trace, Text(out->second.bytes), expected.n);
    }
    const char* expectedMessage =
        status == 106 ? "Runtime error 106 at 0000:0059.\r\n" : "Runtime error 201 at 0000:004C.\r\n";
    if (message != expectedMessage) return "message " + message;
    if (!trace.empty()) return "traced before a read error";
    if (out != fake.files.end()) return "circle.out created on an error";
    return "";
}

}  // namespace circle::fuzz
