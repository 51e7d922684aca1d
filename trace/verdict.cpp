/*
 * Compares what a judged program left with what circle gives and writes each difference as one
 * part of a line. PutDifferences opens a Parts over the caller's line and passes it to PutOut and
 * PutStdout, which ask it for the line only once they have found a difference, so its flag serves
 * both to place separators and as the verdict. Bytes are compared within the kept prefix, while
 * the whole lengths decide whether an equal prefix means equal outputs.
 */
#include "trace/verdict.h"

namespace circle {
namespace {

constexpr std::uint32_t kLargestPlainStatus = 255;
constexpr char kHexDigits[] = "0123456789ABCDEF";
constexpr char kJoin[] = "; ";

// "; " before every part but the first.
struct Parts {
    ReportLine& line;
    bool any = false;

    // Call it only when text follows: the call alone already marks the case as failed.
    ReportLine& Next() {
        if (any) line.Put(kJoin);
        any = true;
        return line;
    }
};

// A status as the system gives it: decimal up to 255, hexadecimal above (a Windows
// exception code such as 0xC0000005).
void PutStatus(ReportLine& line, std::uint32_t status) {
    // 255 is written as 255, 256 as 0x00000100.
    if (status <= kLargestPlainStatus) {
        line.PutInteger(status);
        return;
    }
    line.Put("0x");
    // Eight digits, highest first, with leading zeros kept. shift has to be signed, as the loop
    // ends when it reaches -4.
    for (int shift = 28; shift >= 0; shift -= 4)
        line.PutByte(static_cast<std::uint8_t>(kHexDigits[(status >> shift) & 0xF]));
}

std::uint32_t Smaller(std::uint32_t a, std::uint32_t b) { return a < b ? a : b; }

// The first byte where the two differ, or the length of both when they are the same.
std::uint32_t FirstDifference(const std::uint8_t* a, std::uint32_t aLength, const std::uint8_t* b,
                              std::uint32_t bLength) {
    // When one text is a prefix of the other the result is the shorter length, so callers check it
    // against both lengths: 21 and 6 bytes that agree as far as they go give 6.
    const std::uint32_t common = Smaller(aLength, bLength);
    for (std::uint32_t i = 0; i < common; ++i)
        if (a[i] != b[i]) return i;
    return common;
}

void PutStdout(Parts& parts, const Observed& seen, const CircleRunOutput& circle) {
    if (seen.stdoutOver) {
        parts.Next().Put("stdout over 16 MiB");
        return;
    }
    const std::uint32_t at =
        FirstDifference(seen.stdoutBytes, seen.stdoutKept, circle.stdoutBytes, circle.stdoutLength);
    // Tested against the whole length, not the kept one, so an output cut off at stdoutKept cannot
    // pass as equal.
    if (at == seen.stdoutLength && at == circle.stdoutLength) return;
    ReportLine& line = parts.Next();
    line.Put("stdout at byte ");
    line.PutInteger(at);
    line.Put(": ");
    // The bounds keep the pointer within the kept bytes and the unsigned subtraction from
    // wrapping. With 21 bytes kept and a difference at 6, the 15 left are shown; with 40 left, 16
    // would be.
    line.PutLiteral(seen.stdoutBytes + Smaller(at, seen.stdoutKept),
                    Smaller(kShownBytes, seen.stdoutKept - Smaller(at, seen.stdoutKept)));
    line.Put(" != ");
    line.PutLiteral(circle.stdoutBytes + Smaller(at, circle.stdoutLength),
                    Smaller(kShownBytes, circle.stdoutLength - Smaller(at, circle.stdoutLength)));
}

void PutOut(Parts& parts, const Observed& seen, const CircleRunOutput& circle) {
    // Presence is settled before any byte is read, since outBytes may be null when there is no
    // file.
    if (!seen.outPresent && !circle.outPresent) return;
    if (!seen.outPresent) {
        parts.Next().Put("circle.out missing");
        return;
    }
    if (!circle.outPresent) {
        parts.Next().Put("circle.out not expected");
        return;
    }
    if (seen.outOver) {
        parts.Next().Put("circle.out over 16 MiB");
        return;
    }
    if (seen.outLength == circle.outLength &&
        FirstDifference(seen.outBytes, seen.outKept, circle.outBytes, circle.outLength) == seen.outLength)
        return;
    ReportLine& line = parts.Next();
    line.Put("circle.out ");
    line.PutLiteral(seen.outBytes, seen.outKept);
    line.Put(" != ");
    line.PutLiteral(circle.outBytes, circle.outLength);
}

}  // namespace

Observed ObservedOutputs(std::uint32_t status, const std::uint8_t* stdoutBytes, std::uint32_t stdoutLength,
                         bool outPresent, const std::uint8_t* outBytes, std::uint32_t outLength) {
    Observed seen{};
    seen.status = status;
    seen.stdoutBytes = stdoutBytes;
    // The pointer is borrowed and only the count is cut, so the caller's buffer must outlive the
    // result.
    seen.stdoutKept = stdoutLength < kKeptStdout ? stdoutLength : kKeptStdout;
    seen.stdoutLength = stdoutLength;
    // Exactly 16 MiB still passes this test; one byte more is over.
    seen.stdoutOver = stdoutLength > kOutputCap;
    seen.outPresent = outPresent;
    seen.outBytes = outBytes;
    seen.outKept = outLength < kKeptOut ? outLength : kKeptOut;
    seen.outLength = outLength;
    seen.outOver = outLength > kOutputCap;
    return seen;
}

bool PutDifferences(ReportLine& detail, const Observed& seen, const CircleRunOutput& circle) {
    Parts parts{detail};
    if (seen.timedOut) {
        ReportLine& line = parts.Next();
        line.Put("timed out after ");
        line.PutInteger(seen.timeoutSeconds);
        line.Put(" s");
    } else {
        // A signal takes the place of the status comparison, so the two are not both reported.
        if (seen.signal != 0) {
            ReportLine& line = parts.Next();
            line.Put("ended by signal ");
            line.PutInteger(seen.signal);
        } else if (seen.status != static_cast<std::uint32_t>(circle.status)) {
            ReportLine& line = parts.Next();
            line.Put("status ");
            PutStatus(line, seen.status);
            line.Put(" != ");
            PutStatus(line, static_cast<std::uint32_t>(circle.status));
        }
        PutOut(parts, seen, circle);
        PutStdout(parts, seen, circle);
        if (seen.stderrOver) parts.Next().Put("stderr over 16 MiB");
    }
    // Has to come after the comparisons: the error line explains a failure already found and
    // cannot cause one.
    if (parts.any && seen.errorLine != nullptr) {
        ReportLine& line = parts.Next();
        line.Put("stderr ");
        line.PutLiteral(seen.errorLine, seen.errorLineLength);
    }
    return !parts.any;
}

}  // namespace circle
