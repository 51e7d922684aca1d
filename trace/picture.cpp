#include "trace/picture.h"

#include <bit>
#include <cstring>

#include "runtime/extended/extended.h"
#include "runtime/number_text/integer_text.h"

namespace circle {

void ShortText::Put(const void* text, std::uint16_t count) {
    const auto take = count < kShortTextSize - length ? count : static_cast<std::uint16_t>(kShortTextSize - length);
    std::memcpy(bytes + length, text, take);
    length = static_cast<std::uint16_t>(length + take);
}

void ShortText::Put(const char* text) { Put(text, static_cast<std::uint16_t>(std::strlen(text))); }

namespace {

constexpr int kSignificandBits = 64;  // of an extended value, its leading bit explicit
constexpr int kFractionBits = 32;
constexpr int kMantissaBits = 30;  // the normalised value squared stays below 2^62
constexpr std::uint64_t kOne = std::uint64_t{1} << kMantissaBits;

// The picture, in pixels; coordinates are written in tenths of a pixel.
constexpr std::int64_t kTenths = 10;
constexpr int kWidth = 800;
constexpr int kHeight = 500;
constexpr std::int64_t kPlotLeft = 64;
constexpr std::int64_t kPlotTop = 44;
constexpr std::int64_t kPlotWidth = 440;
constexpr std::int64_t kPlotHeight = 376;
constexpr std::int64_t kPlotBottom = kPlotTop + kPlotHeight;
constexpr std::int64_t kPlotRight = kPlotLeft + kPlotWidth;
// The angle axis: 0 to 14 radians, a grid line every 2; values in 20 fraction bits.
constexpr int kAngleBits = 20;
constexpr std::int64_t kAngleTop = 14;
constexpr std::int64_t kAngleStep = 2;
constexpr std::int64_t kAngleCap = (kAngleTop + 1) << kAngleBits;
// 6.28 with 20 fraction bits, rounded: 6585057.28.
constexpr std::int64_t kTarget = 6585057;
constexpr std::uint32_t kHighestRadius = 10000;
// The side table of passes.
constexpr std::int64_t kTableTop = 66;
constexpr std::int64_t kRowTenths = 165;
constexpr std::int64_t kPassColumn = 536;
constexpr std::int64_t kMidColumn = 544;
constexpr std::int64_t kValueColumn = 694;
constexpr std::int64_t kBoundColumn = 760;
// Room a pass number needs on the plot before another one may stand near it.
constexpr std::int64_t kLabelWidth = 140;
constexpr std::int64_t kLabelHeight = 120;
// Decades wide enough for more labels than 1, 10, 100, ...
constexpr std::int64_t kDecadeForTwoAndFive = 150;
constexpr std::int64_t kDecadeForAll = 600;
constexpr std::int64_t kDecadeForMinorTicks = 40;

constexpr char kLowColour[] = "#1f5fbf";
constexpr char kHighColour[] = "#d35400";
constexpr char kSansFonts[] = "DejaVu Sans, Liberation Sans, Arial, Helvetica, sans-serif";
constexpr char kMonoFonts[] = "DejaVu Sans Mono, Liberation Mono, Courier New, monospace";

// The significand of a Real6 as an integer and the power of two of its lowest bit.
struct Real6Fields {
    std::uint64_t significand;  // 0 for zero
    int scale;
};

Real6Fields FieldsOf(Real6 r) {
    const Extended x = Real6ToExtended(r);
    if (ExponentField(x) == 0) return {0, 0};
    constexpr int kUnused = kSignificandBits - kReal6FractionBits - 1;
    return {x.significand >> kUnused, ExponentField(x) - kExtendedExponentBias - kReal6FractionBits};
}

// A non-negative Real6 with kAngleBits fraction bits, at most kAngleCap.
std::int64_t AngleFixed(Real6 r) {
    const Real6Fields f = FieldsOf(r);
    const int shift = f.scale + kAngleBits;
    if (f.significand == 0 || shift <= -64) return 0;
    if (shift >= 0) return kAngleCap;
    const auto v = static_cast<std::int64_t>(f.significand >> -shift);
    return v < kAngleCap ? v : kAngleCap;
}

std::uint64_t PowerOfTen(int d) {
    std::uint64_t p = 1;
    for (int i = 0; i < d; ++i) p *= 10;
    return p;
}

// The writer: text, integers and coordinates in tenths of a pixel.
class Svg {
  public:
    explicit Svg(PicturePut put) : put_(put) {}

    Svg& operator<<(const char* text) {
        put_(text, static_cast<std::uint16_t>(std::strlen(text)));
        return *this;
    }
    Svg& operator<<(const ShortText& text) {
        put_(text.bytes, text.length);
        return *this;
    }
    Svg& operator<<(const Real6Text& text) {
        put_(text.bytes, text.length);
        return *this;
    }
    Svg& Integer(std::int64_t v) {
        const IntegerText text = FormatInteger(static_cast<std::int32_t>(v));
        put_(reinterpret_cast<const char*>(text.bytes), text.length);
        return *this;
    }
    // "123.4", or "123" for a whole pixel.
    Svg& Tenths(std::int64_t v) {
        if (v < 0) {
            *this << "-";
            v = -v;
        }
        Integer(v / kTenths);
        if (v % kTenths != 0) {
            const char digit[] = {'.', static_cast<char>('0' + v % kTenths), '\0'};
            *this << digit;
        }
        return *this;
    }
    Svg& Pixels(std::int64_t v) { return Tenths(v * kTenths); }

  private:
    PicturePut put_;
};

// The radius axis: log2 of the radius, with kFractionBits fraction bits, mapped linearly
// onto the plot's width.
struct RadiusAxis {
    std::int64_t low;
    std::int64_t high;

    std::int64_t TenthsOf(std::int64_t log2) const {
        return kPlotLeft * kTenths + (log2 - low) * kPlotWidth * kTenths / (high - low);
    }
    // 0 stands at the left end: it has no place on a logarithmic axis.
    std::int64_t TenthsOf(Real6 r) const {
        return FieldsOf(r).significand == 0 ? kPlotLeft * kTenths : TenthsOf(Log2OfReal6(r));
    }
    std::int64_t PixelsPerDecade() const { return Log2Fixed(10) * kPlotWidth / (high - low); }
};

std::int64_t AngleTenths(std::int64_t angle) {
    return kPlotBottom * kTenths - angle * kPlotHeight * kTenths / (kAngleTop << kAngleBits);
}

RadiusAxis AxisOf(const PictureData& data) {
    std::int64_t smallest = Log2Fixed(kHighestRadius);
    for (int i = 0; i < data.passCount; ++i) {
        const std::int64_t l = Log2OfReal6(data.passes[i].mid);
        if (l < smallest) smallest = l;
    }
    const std::int64_t highest = Log2Fixed(kHighestRadius);
    const std::int64_t margin = (highest - smallest) / 32;
    return {smallest - margin, highest + margin};
}

void WriteHeader(Svg& svg, const PictureData& data) {
    svg << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"";
    svg.Integer(kWidth) << "\" height=\"";
    svg.Integer(kHeight) << "\" viewBox=\"0 0 ";
    svg.Integer(kWidth) << " ";
    svg.Integer(kHeight) << "\" font-family=\"" << kSansFonts << "\" font-size=\"12\">\n";
    svg << "<title>circle's radius search for n = ";
    svg.Integer(data.n) << ": result " << data.resultText << "</title>\n";
    svg << "<rect width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>\n";
    svg << "<clipPath id=\"plot\"><rect x=\"";
    svg.Pixels(kPlotLeft) << "\" y=\"";
    svg.Pixels(kPlotTop) << "\" width=\"";
    svg.Pixels(kPlotWidth) << "\" height=\"";
    svg.Pixels(kPlotHeight) << "\"/></clipPath>\n";
}

void WriteTitle(Svg& svg, const PictureData& data) {
    svg << "<text x=\"400\" y=\"26\" text-anchor=\"middle\" font-size=\"16\" font-weight=\"bold\">"
        << "circle's radius search for n = ";
    svg.Integer(data.n) << ": result " << data.resultText << ", ";
    svg.Integer(data.traceLines) << " trace lines</text>\n";
}

void Line(Svg& svg, std::int64_t x1, std::int64_t y1, std::int64_t x2, std::int64_t y2, const char* style) {
    svg << "<line x1=\"";
    svg.Tenths(x1) << "\" y1=\"";
    svg.Tenths(y1) << "\" x2=\"";
    svg.Tenths(x2) << "\" y2=\"";
    svg.Tenths(y2) << "\" " << style << "/>\n";
}

void TextAt(Svg& svg, std::int64_t x, std::int64_t y, const char* attributes) {
    svg << "<text x=\"";
    svg.Tenths(x) << "\" y=\"";
    svg.Tenths(y) << "\"" << attributes << ">";
}

void WriteAngleAxis(Svg& svg) {
    for (std::int64_t v = 0; v <= kAngleTop; v += kAngleStep) {
        const std::int64_t y = AngleTenths(v << kAngleBits);
        Line(svg, kPlotLeft * kTenths, y, kPlotRight * kTenths, y, "stroke=\"#dddddd\"");
        TextAt(svg, (kPlotLeft - 6) * kTenths, y + 40, " text-anchor=\"end\"");
        svg.Integer(v) << "</text>\n";
    }
    svg << "<text transform=\"translate(20 ";
    svg.Pixels(kPlotTop + kPlotHeight / 2) << ") rotate(-90)\" text-anchor=\"middle\">"
                                           << "angle sum A(x) of the chords 1 to n, radians</text>\n";
}

// "0.01", "5", "2000".
ShortText RadiusLabel(int k, int d) {
    ShortText text{};
    const char digit[] = {static_cast<char>('0' + k), '\0'};
    if (d < 0) {
        text.Put("0.");
        for (int i = 1; i < -d; ++i) text.Put("0");
        text.Put(digit);
    } else {
        text.Put(digit);
        for (int i = 0; i < d; ++i) text.Put("0");
    }
    return text;
}

void WriteRadiusAxis(Svg& svg, const RadiusAxis& axis) {
    const std::int64_t decade = axis.PixelsPerDecade();
    constexpr int kLowestDecade = -3;
    constexpr int kHighestDecade = 4;
    for (int d = kLowestDecade; d <= kHighestDecade; ++d) {
        for (int k = 1; k <= 9; ++k) {
            const std::int64_t l = d >= 0 ? Log2Fixed(static_cast<std::uint64_t>(k) * PowerOfTen(d))
                                          : Log2Fixed(static_cast<std::uint64_t>(k)) - Log2Fixed(PowerOfTen(-d));
            if (l < axis.low || l > axis.high) continue;
            const bool labelled =
                k == 1 || ((k == 2 || k == 5) && decade >= kDecadeForTwoAndFive) || decade >= kDecadeForAll;
            if (!labelled && decade < kDecadeForMinorTicks) continue;
            const std::int64_t x = axis.TenthsOf(l);
            Line(svg, x, kPlotBottom * kTenths, x, (kPlotBottom + (labelled ? 6 : 3)) * kTenths, "stroke=\"#000000\"");
            if (!labelled) continue;
            Line(svg, x, kPlotTop * kTenths, x, kPlotBottom * kTenths, "stroke=\"#dddddd\"");
            TextAt(svg, x, (kPlotBottom + 18) * kTenths, " text-anchor=\"middle\"");
            svg << RadiusLabel(k, d) << "</text>\n";
        }
    }
    TextAt(svg, (kPlotLeft + kPlotWidth / 2) * kTenths, (kPlotBottom + 36) * kTenths, " text-anchor=\"middle\"");
    svg << "radius x (logarithmic scale)</text>\n";
}

// The end of the interval each pass left, replayed from the passes.
struct Interval {
    Real6 lo;
    Real6 hi;
};

Interval FinalInterval(const PictureData& data) {
    Interval interval{kReal6Zero, IntToReal6(static_cast<std::int32_t>(kHighestRadius))};
    for (int i = 0; i < data.passCount; ++i)
        (data.passes[i].raisedLow ? interval.lo : interval.hi) = data.passes[i].mid;
    return interval;
}

void WriteInterval(Svg& svg, const RadiusAxis& axis, const Interval& interval) {
    const std::int64_t left = axis.TenthsOf(interval.lo);
    std::int64_t right = axis.TenthsOf(interval.hi);
    if (right - left < 2 * kTenths) right = left + 2 * kTenths;
    svg << "<rect x=\"";
    svg.Tenths(left) << "\" y=\"";
    svg.Pixels(kPlotTop) << "\" width=\"";
    svg.Tenths(right - left) << "\" height=\"";
    svg.Pixels(kPlotHeight) << "\" fill=\"#f6d55c\" fill-opacity=\"0.6\"/>\n";
}

void WriteTarget(Svg& svg) {
    const std::int64_t y = AngleTenths(kTarget);
    Line(svg, kPlotLeft * kTenths, y, kPlotRight * kTenths, y,
         "stroke=\"#b03a2e\" stroke-width=\"1.5\" stroke-dasharray=\"6 4\"");
    // Half-way along, where no curve comes near the line but those of n = 1 to 5.
    TextAt(svg, (kPlotLeft + kPlotWidth / 2) * kTenths, y - 40, " text-anchor=\"middle\" fill=\"#b03a2e\"");
    svg << "6.28</text>\n";
}

void WriteCurve(Svg& svg, const RadiusAxis& axis, const PictureData& data) {
    if (data.curveCount == 0) {
        TextAt(svg, (kPlotLeft + kPlotWidth / 2) * kTenths, (kPlotTop + kPlotHeight / 2) * kTenths,
               " text-anchor=\"middle\"");
        svg << "no radius up to 10000 has a diameter above n: A(x) is never evaluated</text>\n";
        return;
    }
    svg << "<polyline clip-path=\"url(#plot)\" fill=\"none\" stroke=\"#333333\" stroke-width=\"1.5\" points=\"";
    for (int i = 0; i < data.curveCount; ++i) {
        if (i > 0) svg << " ";
        svg.Tenths(axis.TenthsOf(data.curve[i].x)) << ",";
        svg.Tenths(AngleTenths(AngleFixed(data.curve[i].value)));
    }
    svg << "\"/>\n";
}

struct LabelPlaces {
    std::int64_t x[kPicturePasses];
    std::int64_t y[kPicturePasses];
    int count;

    bool Free(std::int64_t px, std::int64_t py) const {
        for (int i = 0; i < count; ++i) {
            const std::int64_t dx = px > x[i] ? px - x[i] : x[i] - px;
            const std::int64_t dy = py > y[i] ? py - y[i] : y[i] - py;
            if (dx < kLabelWidth && dy < kLabelHeight) return false;
        }
        return true;
    }
    void Take(std::int64_t px, std::int64_t py) {
        x[count] = px;
        y[count] = py;
        ++count;
    }
};

// A dot on the curve where the sum was evaluated, a cross on the radius axis where it was
// not; blue where the pass raised lo, orange where it lowered hi; numbered where there is
// room (the table beside the plot numbers every pass).
void WritePasses(Svg& svg, const RadiusAxis& axis, const PictureData& data) {
    LabelPlaces places{};
    for (int i = 0; i < data.passCount; ++i) {
        const PicturePass& pass = data.passes[i];
        const char* colour = pass.raisedLow ? kLowColour : kHighColour;
        const std::int64_t x = axis.TenthsOf(pass.mid);
        std::int64_t y = (kPlotBottom - 6) * kTenths;
        if (pass.evaluated) {
            const std::int64_t angle = AngleFixed(pass.value);
            y = AngleTenths(angle < (kAngleTop << kAngleBits) ? angle : kAngleTop << kAngleBits);
            svg << "<circle cx=\"";
            svg.Tenths(x) << "\" cy=\"";
            svg.Tenths(y) << "\" r=\"3.5\" fill=\"" << colour << "\" stroke=\"#ffffff\" stroke-width=\"0.8\"/>\n";
        } else {
            svg << "<path d=\"M";
            svg.Tenths(x - 40) << " ";
            svg.Tenths(y - 40) << " l8 8 m0 -8 l-8 8\" stroke=\"" << colour << "\" stroke-width=\"1.8\"/>\n";
        }
        const std::int64_t labelY = y - 70;
        if (!places.Free(x, labelY)) continue;
        places.Take(x, labelY);
        TextAt(svg, x, labelY, " text-anchor=\"middle\" font-size=\"10\" fill=\"");
        svg << colour << "\">";
        svg.Integer(i + 1) << "</text>\n";
    }
}

void WriteResultLine(Svg& svg, const RadiusAxis& axis, const PictureData& data, const Interval& interval) {
    const std::int64_t x = axis.TenthsOf(interval.lo);
    Line(svg, x, kPlotTop * kTenths, x, kPlotBottom * kTenths,
         "stroke=\"#1e8449\" stroke-width=\"1.5\" stroke-dasharray=\"2 3\"");
    const bool leftHalf = x < (kPlotLeft + kPlotWidth / 2) * kTenths;
    TextAt(svg, leftHalf ? x + 40 : x - 40, (kPlotTop + 14) * kTenths,
           leftHalf ? " fill=\"#1e8449\"" : " text-anchor=\"end\" fill=\"#1e8449\"");
    svg << "result " << data.resultText << "</text>\n";
}

void WriteTable(Svg& svg, const PictureData& data, const Interval& interval) {
    svg << "<g font-family=\"" << kMonoFonts << "\" font-size=\"11\">\n";
    const std::int64_t top = kTableTop * kTenths;
    TextAt(svg, kPassColumn * kTenths, top - 200, " text-anchor=\"end\" font-weight=\"bold\"");
    svg << "pass</text>\n";
    TextAt(svg, kMidColumn * kTenths, top - 200, " font-weight=\"bold\"");
    svg << "mid</text>\n";
    TextAt(svg, kValueColumn * kTenths, top - 200, " font-weight=\"bold\"");
    svg << "A(mid)</text>\n";
    TextAt(svg, kBoundColumn * kTenths, top - 200, " font-weight=\"bold\"");
    svg << "bound</text>\n";
    std::int64_t y = top;
    for (int i = 0; i < data.passCount; ++i, y += kRowTenths) {
        const PicturePass& pass = data.passes[i];
        const char* colour = pass.raisedLow ? kLowColour : kHighColour;
        TextAt(svg, kPassColumn * kTenths, y, " text-anchor=\"end\"");
        svg.Integer(i + 1) << "</text>\n";
        TextAt(svg, kMidColumn * kTenths, y, "");
        svg << pass.midText << "</text>\n";
        TextAt(svg, kValueColumn * kTenths, y, "");
        if (pass.evaluated)
            svg << pass.valueText;
        else
            svg << "-";
        svg << "</text>\n";
        TextAt(svg, kBoundColumn * kTenths, y, " fill=\"");
        svg << colour << "\">" << (pass.raisedLow ? "lo" : "hi") << "</text>\n";
    }
    y += 70;
    const std::int64_t left = (kMidColumn - 24) * kTenths;
    TextAt(svg, left, y, "");
    svg << "final interval:</text>\n";
    TextAt(svg, left, y + kRowTenths, "");
    svg << "lo = " << ExactDecimal(interval.lo) << "</text>\n";
    TextAt(svg, left, y + 2 * kRowTenths, "");
    svg << "hi = " << ExactDecimal(interval.hi) << "</text>\n";
    TextAt(svg, left, y + 3 * kRowTenths, " font-weight=\"bold\" fill=\"#1e8449\"");
    svg << "result (circle.out): " << data.resultText << "</text>\n";
    svg << "</g>\n";
}

void WriteLegend(Svg& svg) {
    svg << "<text x=\"";
    svg.Pixels(kPlotLeft)
        << "\" y=\"488\" font-size=\"11\">"
        << "<tspan fill=\"#1f5fbf\">\xE2\x97\x8F lo := mid</tspan>   "
        << "<tspan fill=\"#d35400\">\xE2\x97\x8F hi := mid</tspan>   "
        << "<tspan fill=\"#1f5fbf\">\xC3\x97 not evaluated: 2\xC2\xB7mid \xE2\x89\xA4 n, lo := mid</tspan>   "
        << "<tspan fill=\"#b8860b\">\xE2\x96\xAE final interval</tspan>   "
        << "<tspan fill=\"#b03a2e\">- - 6.28</tspan></text>\n";
}

}  // namespace

std::int64_t Log2Fixed(std::uint64_t v) {
    const int top = static_cast<int>(std::bit_width(v)) - 1;
    std::uint64_t y = top >= kMantissaBits ? v >> (top - kMantissaBits) : v << (kMantissaBits - top);
    std::int64_t result = static_cast<std::int64_t>(top) << kFractionBits;
    for (std::int64_t bit = std::int64_t{1} << (kFractionBits - 1); bit != 0; bit >>= 1) {
        y = (y * y) >> kMantissaBits;
        if (y >= 2 * kOne) {
            y >>= 1;
            result += bit;
        }
    }
    return result;
}

std::int64_t Log2OfReal6(Real6 r) {
    const Real6Fields f = FieldsOf(r);
    return Log2Fixed(f.significand) + (static_cast<std::int64_t>(f.scale) << kFractionBits);
}

int SamplesPerOctave(const PictureData& data) {
    const RadiusAxis axis = AxisOf(data);
    const std::int64_t pixelsPerOctave = (kPlotWidth << kFractionBits) / (axis.high - axis.low);
    constexpr int kFewest = 16;
    constexpr int kMost = 1024;
    int samples = kFewest;
    while (samples < pixelsPerOctave && samples < kMost) samples *= 2;
    return samples;
}

void WritePicture(const PictureData& data, PicturePut put) {
    Svg svg(put);
    const RadiusAxis axis = AxisOf(data);
    const Interval interval = FinalInterval(data);
    WriteHeader(svg, data);
    WriteTitle(svg, data);
    WriteAngleAxis(svg);
    WriteRadiusAxis(svg, axis);
    WriteInterval(svg, axis, interval);
    WriteTarget(svg);
    WriteCurve(svg, axis, data);
    svg << "<rect x=\"";
    svg.Pixels(kPlotLeft) << "\" y=\"";
    svg.Pixels(kPlotTop) << "\" width=\"";
    svg.Pixels(kPlotWidth) << "\" height=\"";
    svg.Pixels(kPlotHeight) << "\" fill=\"none\" stroke=\"#000000\"/>\n";
    WritePasses(svg, axis, data);
    WriteResultLine(svg, axis, data, interval);
    WriteTable(svg, data, interval);
    WriteLegend(svg);
    svg << "</svg>\n";
}

}  // namespace circle
