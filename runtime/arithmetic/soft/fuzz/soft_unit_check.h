#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace circle::fuzz {

// An operation and its operands as bit patterns: the software unit's result and flags
// against the x87 unit's.
std::string CheckSoftUnit(const std::uint8_t* data, std::size_t size);

}  // namespace circle::fuzz
