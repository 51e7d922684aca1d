// Runs whose outcome is known, shared by every layer that checks them: the search
// in-process, the program on the fake platform, and the executables run as processes.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <ostream>
#include <span>
#include <stdexcept>
#include <string>

namespace circle::testing {

// The run on n: circle.out holds the radius with a CR LF, and standard output one trace
// line per evaluation of the angle sum.
struct KnownRadius {
    int n;
    const char* radius;  // without the line end
    int traceLines;
};

inline constexpr KnownRadius kKnownRadii[] = {
    {-32768, "0.00", 20}, {-5, "0.00", 20},      {0, "0.00", 20},       {1, "0.50", 17},
    {2, "0.99", 17},      {3, "1.50", 15},       {4, "2.00", 17},       {5, "2.72", 19},
    {10, "9.03", 19},     {20, "33.70", 20},     {100, "804.40", 20},   {353, "9949.46", 20},
    {354, "9999.99", 20}, {9999, "9999.99", 20}, {20000, "9999.99", 0}, {32767, "9999.99", 0},
};

// The row of n; n must be in the table.
constexpr const KnownRadius& KnownRadiusOf(int n) {
    for (const KnownRadius& row : kKnownRadii)
        if (row.n == n) return row;
    throw std::out_of_range("n not in kKnownRadii");
}

inline void PrintTo(const KnownRadius& row, std::ostream* out) { *out << "n = " << row.n; }

// "n_minus_5", "n_353": a test name for the row.
inline std::string NameOf(const KnownRadius& row) {
    return row.n < 0 ? "n_minus_" + std::to_string(-row.n) : "n_" + std::to_string(row.n);
}

// n lines of "n\r\n", as the trace of a run on n.
inline std::string TraceLines(int n, int count) {
    std::string lines;
    for (int i = 0; i < count; ++i) lines += std::to_string(n) + "\r\n";
    return lines;
}

// The trace and circle.out of the run on the row's n.
inline std::string TraceOf(const KnownRadius& row) { return TraceLines(row.n, row.traceLines); }
inline std::string CircleOutOf(const KnownRadius& row) { return std::string(row.radius) + "\r\n"; }

// The search for n = 5 pass by pass: the trial radius, its angle sum to six decimals
// (empty where the diameter does not exceed n and the sum is not evaluated), and whether
// the pass raised the low bound.
struct FivePass {
    const char* mid;
    const char* angleSum;
    bool raisedLow;
};

inline constexpr int kPasses = 20;

inline constexpr FivePass kPassesOfFive[kPasses] = {
    {"5000", "0.003000", false},
    {"2500", "0.006000", false},
    {"1250", "0.012000", false},
    {"625", "0.024000", false},
    {"312.5", "0.048000", false},
    {"156.25", "0.096002", false},
    {"78.125", "0.192020", false},
    {"39.0625", "0.384158", false},
    {"19.53125", "0.769266", false},
    {"9.765625", "1.546308", false},
    {"4.8828125", "3.161231", false},
    {"2.44140625", "", true},
    {"3.662109375", "4.329407", false},
    {"3.0517578125", "5.373874", false},
    {"2.74658203125", "6.185882", false},
    {"2.593994140625", "6.775035", true},
    {"2.6702880859375", "6.453909", true},
    {"2.70843505859375", "6.314902", true},
    {"2.727508544921875", "6.249272", false},
    {"2.7179718017578125", "6.281793", true},
};

// The low bound the search for n = 5 ends with.
inline constexpr char kRadiusOfFive[] = "2.7179718017578125";

// The first token of circle.in: the n it is read as, or the run's end before the search.
inline constexpr int kInvalidNumeric = 106;
inline constexpr int kRangeError = 201;
inline constexpr char kInvalidNumericMessage[] = "Runtime error 106 at 0000:0059.\r\n";
inline constexpr char kRangeErrorMessage[] = "Runtime error 201 at 0000:004C.\r\n";

struct TokenCase {
    std::string text;
    std::optional<int> n;  // the value read, when the run goes on
    int status;            // 0, kInvalidNumeric or kRangeError

    // The message a run that stops at the token ends with.
    const char* Message() const {
        return status == kInvalidNumeric ? kInvalidNumericMessage : status == kRangeError ? kRangeErrorMessage : "";
    }
};

inline void PrintTo(const TokenCase& c, std::ostream* out) {
    *out << '"';
    for (const char ch : c.text) {
        const auto byte = static_cast<unsigned char>(ch);
        if (byte >= 0x20 && byte < 0x7F && ch != '"' && ch != '\\') {
            *out << ch;
        } else {
            constexpr char kHex[] = "0123456789ABCDEF";
            *out << "\\x" << kHex[byte >> 4] << kHex[byte & 0xF];
        }
    }
    *out << '"';
}

// Every token case, in a table built once.
std::span<const TokenCase> TokenCases();

}  // namespace circle::testing
