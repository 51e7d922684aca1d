/*
 * Converts between 32-bit integers and the text of a file. Writing formats the number into a fixed
 * buffer and pads it on the left; reading takes one token, has ParseInteger judge it and reports a
 * bad one through IoStatus, with 0 as the result.
 */
#include "runtime/number_text/integer_text.h"
#include "runtime/run_codes/run_codes.h"

#include "runtime/number_text/parse_integer.h"
#include "runtime/text_file/text_input.h"
#include "runtime/text_file/text_output.h"

namespace circle {

IntegerText FormatInteger(std::int32_t value) {
    std::uint8_t digits[kIntegerTextSize];
    std::uint16_t count = 0;
    // Negated as unsigned, because -INT32_MIN does not fit in 32 signed bits; it gives 2147483648
    // here.
    std::uint32_t magnitude = value < 0 ? 0U - static_cast<std::uint32_t>(value) : static_cast<std::uint32_t>(value);
    // The body runs at least once, so 0 gives "0"; digits come out lowest first and are put in
    // reverse.
    do {
        digits[count++] = static_cast<std::uint8_t>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    IntegerText text{};
    if (value < 0) text.Put('-');
    while (count > 0) text.Put(digits[--count]);
    return text;
}

std::int32_t ReadInteger(TextFile& file) {
    const Token token = ReadToken(file, kMaxTokenLength);
    // A missing token counts as 0 and leaves IoStatus as it was.
    if (token.length == 0) return 0;
    std::int32_t value = 0;
    // A number that runs past the longest token must not be read as its first bytes.
    const bool cutShort = token.length == kMaxTokenLength && NextIsTokenByte(file);
    if (cutShort || !ParseInteger(token.bytes, token.length, &value)) {
        IoStatus = kCodeInvalidNumber;
        return 0;
    }
    return value;
}

void WriteInteger(TextFile& file, std::int32_t value, std::int16_t width) {
    const IntegerText text = FormatInteger(value);
    // A negative or too small width adds no blanks and cuts nothing off.
    if (width > static_cast<std::int16_t>(text.length))
        PutSpaces(file, static_cast<std::uint16_t>(width - text.length));
    PutBytes(file, text.bytes, text.length);
}

}  // namespace circle
