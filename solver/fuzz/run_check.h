// One whole run in-process on arbitrary circle.in bytes, and the rules every such run
// must keep, shared by the fuzzer and the replay of its corpus.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace circle::fuzz {

// Runs the program on the bytes as circle.in and returns what it did wrong, or an empty
// string: the run ends with 0, 106 or 201; on 0 the trace lines all hold one n of the
// 16-bit range, at most 20 of them, and circle.out holds one radius with two decimals;
// on 106 and 201 nothing is traced, the message names the check, and circle.out is not
// created. No handle is left open.
std::string CheckRunOn(const std::uint8_t* bytes, std::size_t size);

}  // namespace circle::fuzz
