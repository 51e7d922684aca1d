#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace circle::fuzz {

// Ten bytes of an extended value, a 16-bit width and a 16-bit decimals count: the text
// WriteReal puts, on every unit.
std::string CheckFormatReal(const std::uint8_t* data, std::size_t size);

}  // namespace circle::fuzz
