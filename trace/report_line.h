// One line of --expect's, --judge's or --check's own output, built in a fixed buffer: a
// TSV row, a case's verdict, a line on standard error.
#pragma once

#include <cstdint>

#include "runtime/platform/platform.h"

namespace circle {

// Room for two escaped paths of the longest length and their details.
inline constexpr std::uint32_t kReportLineSize = 20000;

struct ReportLine {
    std::uint8_t bytes[kReportLineSize];
    std::uint32_t length;

    void Put(const char* text);
    void Put(const void* text, std::uint32_t count);
    void PutByte(std::uint8_t byte);
    void PutInteger(std::int64_t value);
    // The bytes with what a TSV field cannot hold escaped: backslash, tab, CR and LF as
    // \\, \t, \r and \n.
    void PutField(const void* text, std::uint32_t count);
    void PutField(const char* text);
    // The bytes as a C string literal, quotes included: \" \\ \t \r \n, and \xHH for
    // every other byte outside printable ASCII.
    void PutLiteral(const void* text, std::uint32_t count);
};

// Writes the line to standard output or error: 0, or the code of the refused write.
RequestCode SendReport(const ReportLine& line, Handle handle);

}  // namespace circle
