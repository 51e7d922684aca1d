#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace circle::fuzz {

// An extended value and a pending-fault selector: the Real6 StoreReal6 gives (or the
// run-time error it ends with) and the value LoadReal6 gives back, on every unit.
std::string CheckReal6(const std::uint8_t* data, std::size_t size);

}  // namespace circle::fuzz
