/*
 * Builds a line of output in a fixed buffer and sends it. All the Put methods end in the one that
 * copies bytes, which drops what no longer fits, so a long line is cut rather than overrun.
 * Nothing here resets the length: a line has to start with it at 0.
 */
#include "trace/report_line.h"

#include <cstring>

#include "trace/host_files.h"

namespace circle {
namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";
constexpr std::uint8_t kFirstPrintable = 0x20;
constexpr std::uint8_t kLastPrintable = 0x7E;

// The letter of the escape for the byte, or 0 when it stands for itself.
char FieldEscape(std::uint8_t byte) {
    switch (byte) {
        case '\\':
            return '\\';
        case '\t':
            return 't';
        case '\r':
            return 'r';
        case '\n':
            return 'n';
        default:
            return 0;
    }
}

}  // namespace

void ReportLine::Put(const void* text, std::uint32_t count) {
    // With 19998 of the 20000 bytes used, a text of 5 adds 2. The length never passes the size, so
    // the subtraction cannot wrap.
    const std::uint32_t take = count < kReportLineSize - length ? count : kReportLineSize - length;
    std::memcpy(bytes + length, text, take);
    length += take;
}

void ReportLine::Put(const char* text) { Put(text, static_cast<std::uint32_t>(std::strlen(text))); }

void ReportLine::PutByte(std::uint8_t byte) { Put(&byte, 1); }

void ReportLine::PutInteger(std::int64_t value) {
    if (value < 0) {
        PutByte('-');
        value = -value;
    }
    char digits[24];
    int count = 0;
    // Digits come out lowest first and are written back to front: 120 is stored as 0, 2, 1. The
    // body runs once even for 0, which gives "0".
    do {
        digits[count++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value > 0);
    while (count > 0) PutByte(static_cast<std::uint8_t>(digits[--count]));
}

void ReportLine::PutField(const void* text, std::uint32_t count) {
    const auto* from = static_cast<const std::uint8_t*>(text);
    for (std::uint32_t i = 0; i < count; ++i) {
        if (const char escape = FieldEscape(from[i]); escape != 0) {
            PutByte('\\');
            PutByte(static_cast<std::uint8_t>(escape));
        } else {
            PutByte(from[i]);
        }
    }
}

void ReportLine::PutField(const char* text) { PutField(text, static_cast<std::uint32_t>(std::strlen(text))); }

void ReportLine::PutLiteral(const void* text, std::uint32_t count) {
    const auto* from = static_cast<const std::uint8_t*>(text);
    PutByte('"');
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint8_t byte = from[i];
        if (const char escape = FieldEscape(byte); escape != 0) {
            PutByte('\\');
            PutByte(static_cast<std::uint8_t>(escape));
        } else if (byte == '"') {
            // The quote is not in FieldEscape because a TSV field keeps it as it is.
            Put("\\\"");
        } else if (byte >= kFirstPrintable && byte <= kLastPrintable) {
            PutByte(byte);
        } else {
            Put("\\x");
            // High half first, always two digits: byte 7 gives \x07.
            PutByte(static_cast<std::uint8_t>(kHexDigits[byte >> 4]));
            PutByte(static_cast<std::uint8_t>(kHexDigits[byte & 0xF]));
        }
    }
    PutByte('"');
}

RequestCode SendReport(const ReportLine& line, Handle handle) { return WriteOutput(handle, line.bytes, line.length); }

}  // namespace circle
