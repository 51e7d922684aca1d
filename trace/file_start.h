// The first bytes of a file and its whole length, read without holding more.
#pragma once

#include <cstdint>

namespace circle {

// Up to room bytes into kept, and in *length the file's length (counted up to just past
// kOutputCap); false when the file cannot be opened.
bool ReadFileStart(const char* path, std::uint8_t* kept, std::uint32_t room, std::uint32_t* length);

}  // namespace circle
