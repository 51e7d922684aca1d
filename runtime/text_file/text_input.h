// The buffered input engine and the token scanner built on it.
#pragma once

#include <cstdint>

#include "runtime/text_file/fixed_text.h"
#include "runtime/text_file/text_file.h"

namespace circle {

// One token read by ReadToken: up to the maximum length of bytes above 0x20.
inline constexpr std::uint16_t kMaxTokenLength = 32;
using Token = FixedText<kMaxTokenLength>;
// Skips bytes of 0x20 and below other than Ctrl-Z, then collects at most maxLength
// bytes above 0x20. The byte that ended the token stays unread.
Token ReadToken(TextFile& file, std::uint16_t maxLength);
// Whether the next unread byte is a token byte (above 0x20), refilling as needed.
bool NextIsTokenByte(TextFile& file);

}  // namespace circle
