// The lines of circle-trace: a header, one tab-separated line per bisection pass, and the
// result that circle would write.
#pragma once

#include <cstdint>

#include "runtime/number_text/format_real.h"
#include "runtime/number_text/integer_text.h"
#include "runtime/real6/real_arithmetic.h"
#include "solver/find_radius.h"
#include "trace/real6_text.h"
#include "trace/trace_line.h"

namespace circle {

inline constexpr char kHeaderText[] = "pass\tmid\tmid_bytes\tangle_sum\tangle_sum_bytes\tbound\n";
inline constexpr char kNotEvaluated[] = "-";
inline constexpr char kResultLabel[] = "result";
inline constexpr int kAngleSumDecimals = 6;
inline constexpr int kResultDecimals = 2;  // as circle writes circle.out

inline TraceLine HeaderLine() {
    TraceLine line{};
    line.Put(kHeaderText);
    return line;
}

inline void PutText(TraceLine& line, const Real6Text& text) { line.Put(text.bytes, text.length); }

inline void PutInteger(TraceLine& line, std::int32_t value) {
    const IntegerText text = FormatInteger(value);
    line.Put(text.bytes, text.length);
}

template <class Unit>
void PutReal(TraceLine& line, Real6 value, int decimals) {
    const RealText text = FormatReal<Unit>(LoadReal6<Unit>(value), decimals);
    line.Put(text.bytes, text.length);
}

// "12\t2.44140625\t82000000401C\t-\t-\tlo": the trial radius exactly and as bytes, the
// angle sum with six decimals and as bytes (dashes where it was not evaluated), and the
// bound that took the trial radius.
template <class Unit>
TraceLine PassLine(std::int32_t number, const SearchPass& pass) {
    TraceLine line{};
    PutInteger(line, number);
    line.Tab();
    PutText(line, ExactDecimal(pass.mid));
    line.Tab();
    PutText(line, Real6Hex(pass.mid));
    line.Tab();
    if (pass.evaluated) {
        PutReal<Unit>(line, pass.value, kAngleSumDecimals);
        line.Tab();
        PutText(line, Real6Hex(pass.value));
    } else {
        line.Put(kNotEvaluated);
        line.Tab();
        line.Put(kNotEvaluated);
    }
    line.Tab();
    line.Put(pass.raisedLow ? "lo" : "hi");
    line.End();
    return line;
}

// "result\t2.72\t19": the text of circle.out without its line end, and the trace lines
// the search wrote.
template <class Unit>
TraceLine ResultLine(Real6 lo, std::uint32_t traceLines) {
    TraceLine line{};
    line.Put(kResultLabel);
    line.Tab();
    PutReal<Unit>(line, lo, kResultDecimals);
    line.Tab();
    PutInteger(line, static_cast<std::int32_t>(traceLines));
    line.End();
    return line;
}

}  // namespace circle
