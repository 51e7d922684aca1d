// How reading n from circle.in must end, worked out from the bytes alone by the rules
// for the number's text, without the run-time's scanner or parser.
#pragma once

#include <cstddef>
#include <cstdint>

namespace circle::fuzz {

struct ExpectedRead {
    int status;            // 0, 106 (no number) or 201 (out of the 16-bit range)
    std::int32_t n;        // on status 0
    std::size_t consumed;  // bytes taken from the file: the skipped ones and the token
};

// Bytes up to 0x20 other than Ctrl-Z are skipped; then at most 32 bytes above 0x20 form
// the token, the byte after it unread. No token gives 0. A token is an optional sign and
// decimal digits, or "$" and hexadecimal digits (a 32-bit pattern, negated modulo 2^32
// after "-"); a decimal magnitude beyond the 32-bit range, a pattern beyond 32 bits, a
// token that fills the 32 bytes with more token bytes after it, or anything else is 106.
ExpectedRead ReadByTheRules(const std::uint8_t* bytes, std::size_t size);

}  // namespace circle::fuzz
