// One whole run in-process on arbitrary circle.in bytes, and the rules every such run
// must keep, shared by the fuzzer and the replay of its corpus.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace circle::fuzz {

// Runs the program on the bytes as circle.in and returns what it did wrong, or an empty
// string. The status (0, 106 or 201) and n are worked out from the bytes by the rules for
// circle.in, independently of the program; on 0 the trace lines all hold that n, at most
// 20 of them (none from 20000 on, which gives 9999.99; 20 and 0.00 for n <= 0), and
// circle.out holds one radius with two decimals; on 106 and 201 nothing is traced, the
// message names the check, and circle.out is not created. No handle is left open.
std::string CheckRunOn(const std::uint8_t* bytes, std::size_t size);

}  // namespace circle::fuzz
