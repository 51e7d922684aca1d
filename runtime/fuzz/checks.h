// The checks of the fuzz targets: each takes one input's bytes and returns what the code
// under test did wrong on it, or an empty string. The fuzzers and the replay of their
// corpora in every build share them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace circle::fuzz {

// circle.in bytes, read as the program reads n: the value, 106 or 201, the message, and
// how many bytes the reading consumed.
std::string CheckNumberText(const std::uint8_t* data, std::size_t size);

// Ten bytes of an extended value, a 16-bit width and a 16-bit decimals count: the text
// WriteReal puts, on every unit.
std::string CheckFormatReal(const std::uint8_t* data, std::size_t size);

// An extended value and a pending-fault selector: the Real6 StoreReal6 gives (or the
// run-time error it ends with) and the value LoadReal6 gives back, on every unit.
std::string CheckReal6(const std::uint8_t* data, std::size_t size);

// An operation and its operands as bit patterns: the software unit's result and flags
// against the x87 unit's.
std::string CheckSoftUnit(const std::uint8_t* data, std::size_t size);

}  // namespace circle::fuzz
