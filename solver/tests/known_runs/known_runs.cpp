/*
 * Builds the table of first tokens for circle.in, pairing each text with the number it is read as
 * or with the run-time error it ends in. Three small builders keep the pairs consistent: a value
 * goes with status 0, an error status with no value, so a test can branch on whether n is set.
 */
#include "solver/tests/known_runs/known_runs.h"

#include <vector>

namespace circle::testing {
namespace {

TokenCase Reads(std::string text, int n) { return {std::move(text), n, 0}; }
TokenCase Malformed(std::string text) { return {std::move(text), std::nullopt, kInvalidNumeric}; }
TokenCase OutOfRange(std::string text) { return {std::move(text), std::nullopt, kRangeError}; }

// Exactly as long as the token: a blank after it ends the token at 0 and the 12 beyond is ignored,
// while 12 directly behind it is malformed.
const std::string kZeros32(32, '0');

}  // namespace

std::span<const TokenCase> TokenCases() {
    // Static, so the span stays valid after the return, and begin() and end() taken from two
    // separate calls point into the same vector.
    static const std::vector<TokenCase> cases = {
        Reads("5\r\n", 5),
        Reads("5", 5),
        Reads("  -7", -7),
        Reads("\t\r\n 42 junk", 42),
        Reads("  7  9", 7),
        Reads("\r\n\r\n\t 3 \x1A", 3),
        Reads("+12", 12),
        Reads("00012", 12),
        Reads("$C", 12),
        Reads("$10", 16),
        Reads("$ff", 255),
        Reads("-$10", -16),
        Reads("$FFFFFFFF", -1),
        Reads("-0", 0),
        Reads("", 0),
        Reads("  \r\n\r\n", 0),
        Reads("\x1A"
              "5",
              0),
        Reads("5\x1A", 5),
        Reads(std::string("\0"
                          "5",
                          2),
              5),
        Reads(std::string(31, '0') + "7", 7),
        Reads(kZeros32 + " 12", 0),
        Reads("-32768", -32768),
        Reads("32767", 32767),
        Malformed("$100000000"),
        Malformed("2147483648"),
        Malformed("42junk"),
        Malformed("3.0"),
        Malformed("1e3"),
        Malformed("0x10"),
        Malformed("1,2"),
        Malformed("+-5"),
        Malformed("+"),
        Malformed("-"),
        Malformed("$"),
        Malformed("-$"),
        Malformed("5x"),
        Malformed("\xEF\xBB\xBF"
                  "5"),
        Malformed("\x80"),
        Malformed(kZeros32 + "12"),  // fills the 32-byte token and goes on
        OutOfRange("2147483647"),
        OutOfRange("-2147483648"),
        OutOfRange("32768"),
        OutOfRange("-32769"),
        OutOfRange("40000"),
        OutOfRange("$FFFF"),
    };
    return cases;
}

}  // namespace circle::testing
