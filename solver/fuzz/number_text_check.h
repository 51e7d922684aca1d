#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace circle::fuzz {

// circle.in bytes, read as the program reads n: the value, 106 or 201, the message, and
// how many bytes the reading consumed.
std::string CheckNumberText(const std::uint8_t* data, std::size_t size);

}  // namespace circle::fuzz
