#include "trace/picture.h"

#include <bit>
#include <cstring>
#include <initializer_list>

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
constexpr int kFractionBits = 32;     // of a logarithm
constexpr int kMantissaBits = 30;     // the normalised value squared stays below 2^62
constexpr std::uint64_t kOne = std::uint64_t{1} << kMantissaBits;
constexpr int kFixedBits = 24;  // of a radius or an angle sum on a linear axis

// The picture, in pixels; coordinates are written in tenths of a pixel.
constexpr std::int64_t kTenths = 10;
constexpr std::int64_t kPanelLeft = 86;
constexpr std::int64_t kPanelWidth = 440;
constexpr std::int64_t kMainTop = 44;
constexpr std::int64_t kMainHeight = 300;
constexpr std::int64_t kZoomTop = 420;
constexpr std::int64_t kZoomHeight = 170;
constexpr std::int64_t kLegendTop = 650;
constexpr std::int64_t kLegendRow = 17;
constexpr std::int64_t kLegendColumn = 400;
constexpr std::int64_t kHeight = kLegendTop + 3 * kLegendRow + 8;
constexpr std::uint32_t kHighestRadius = 10000;
// The search's unit, 10000 / 2^20, is 625 / 2^16; the second panel counts in sixteenths.
constexpr std::uint64_t kUnitNumerator = 625;
constexpr int kZoomUnitBits = 20;
// 6.28 with kFixedBits fraction bits, rounded down: 105360916.48.
constexpr std::int64_t kTargetFixed = 105360916;
// An axis spans decades on a logarithmic scale once its values span this factor.
constexpr std::int64_t kLogarithmicFactor = 100;
constexpr int kMostTicks = 7;
constexpr int kLowestDecade = -6;
constexpr int kHighestDecade = 6;
constexpr int kLowestStepExponent = -5;
constexpr int kHighestStepExponent = 6;
// The side table of passes: monospaced digits of kCharTenths each.
constexpr std::int64_t kTableLeft = 560;
constexpr std::int64_t kTableTop = 66;
constexpr std::int64_t kRowTenths = 165;
constexpr std::int64_t kCharTenths = 67;
constexpr std::int64_t kColumnGap = 2;  // characters between columns
constexpr std::int64_t kPassDigits = 2;
constexpr std::int64_t kBoundChars = 5;  // "bound"
constexpr std::int64_t kRightMargin = 16;
// The result's label along its line, in tenths of a pixel: its characters' advance, the
// text's reach either side of its baseline, its gap from the line and from the frame.
constexpr std::int64_t kResultPrefixChars = 7;  // "result "
constexpr std::int64_t kLabelCharTenths = 70;
constexpr std::int64_t kLabelAscent = 90;
constexpr std::int64_t kLabelDescent = 30;
constexpr std::int64_t kLabelGap = 30;
constexpr std::int64_t kLabelMargin = 60;
// A pass's mark reaches this far from its place; its number stands this far above it
// (or, near the top of the frame, below it).
constexpr std::int64_t kMarkReach = 50;
constexpr std::int64_t kPassLabelRise = 70;
constexpr std::int64_t kPassLabelHeight = 100;
constexpr std::int64_t kPassLabelDrop = 150;
// The 6.28 label stands above its line, or below it where the frame is too near.
constexpr std::int64_t kTargetLabelAbove = 40;
constexpr std::int64_t kTargetLabelBelow = 130;
constexpr std::int64_t kTargetLabelHeight = 110;
// Room a pass number needs on the plot before another one may stand near it.
constexpr std::int64_t kLabelWidth = 140;
constexpr std::int64_t kLabelHeight = 120;
// Decades wide enough for more labels than 1, 10, 100, ...
constexpr std::int64_t kDecadeForTwoAndFive = 150;
constexpr std::int64_t kDecadeForAll = 600;
constexpr std::int64_t kDecadeForMinorTicks = 40;

constexpr char kLowColour[] = "#1f5fbf";
constexpr char kHighColour[] = "#d35400";
constexpr char kTargetColour[] = "#b03a2e";
constexpr char kResultColour[] = "#1e8449";
constexpr char kIntervalColour[] = "#f6d55c";
constexpr char kCurveColour[] = "#333333";
constexpr char kGridColour[] = "#dddddd";
constexpr char kBlack[] = "#000000";
constexpr char kWhite[] = "#ffffff";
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

// A non-negative Real6 with bits fraction bits, as an integer (rounded down).
std::int64_t Scaled(Real6 r, int bits) {
    const Real6Fields f = FieldsOf(r);
    const int shift = f.scale + bits;
    if (f.significand == 0 || shift <= -64) return 0;
    if (shift >= 0) return static_cast<std::int64_t>(f.significand << shift);
    return static_cast<std::int64_t>(f.significand >> -shift);
}

std::int64_t FixedOf(Real6 r) { return Scaled(r, kFixedBits); }

// A trial radius in sixteenths of the search's unit: r * 2^20 / 625, exact for every
// radius the search and the second panel use.
std::int64_t SixteenthsOf(Real6 r) { return Scaled(r, kZoomUnitBits) / static_cast<std::int64_t>(kUnitNumerator); }

std::uint64_t PowerOfTen(int d) {
    std::uint64_t p = 1;
    for (int i = 0; i < d; ++i) p *= 10;
    return p;
}

// log2 of 10^d with kFractionBits fraction bits.
std::int64_t DecadeLog(int d) { return d >= 0 ? Log2Fixed(PowerOfTen(d)) : -Log2Fixed(PowerOfTen(-d)); }

std::int64_t FloorDivide(std::int64_t a, std::int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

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

// m * 10^e in decimals: "0.05", "2.75", "20000".
ShortText DecimalText(std::int64_t m, int e) {
    ShortText text{};
    const IntegerText digits = FormatInteger(static_cast<std::int32_t>(m));
    if (e >= 0) {
        text.Put(digits.bytes, digits.length);
        for (int i = 0; i < e; ++i) text.Put("0");
        return text;
    }
    // Zeros in front make room for the integer digit and every decimal.
    const int decimals = -e;
    ShortText padded{};
    for (int i = digits.length; i <= decimals; ++i) padded.Put("0");
    padded.Put(digits.bytes, digits.length);
    const auto whole = static_cast<std::uint16_t>(padded.length - decimals);
    text.Put(padded.bytes, whole);
    text.Put(".");
    text.Put(padded.bytes + whole, static_cast<std::uint16_t>(decimals));
    return text;
}

// A step of 1, 2 or 5 times a power of ten; its ticks are the whole multiples of it, each
// computed from its index, so that no rounding accumulates.
struct Step {
    std::int64_t factor;
    int exponent;

    std::int64_t Scale() const { return static_cast<std::int64_t>(PowerOfTen(exponent >= 0 ? exponent : -exponent)); }
    // The i-th multiple with kFixedBits fraction bits.
    std::int64_t Tick(std::int64_t i) const {
        const std::int64_t units = (i * factor) * (std::int64_t{1} << kFixedBits);
        return exponent >= 0 ? units * Scale() : FloorDivide(units, Scale());
    }
    // The index of the last multiple at or below the fixed value.
    std::int64_t FloorIndex(std::int64_t fixed) const {
        const std::int64_t unit = factor * (std::int64_t{1} << kFixedBits);
        return exponent >= 0 ? FloorDivide(fixed, unit * Scale()) : FloorDivide(fixed * Scale(), unit);
    }
    std::int64_t CeilIndex(std::int64_t fixed) const {
        const std::int64_t i = FloorIndex(fixed);
        return Tick(i) == fixed ? i : i + 1;
    }
};

// The smallest such step that divides span into at most kMostTicks parts.
Step NiceStep(std::int64_t span) {
    constexpr std::int64_t kFactors[] = {1, 2, 5};
    for (int e = kLowestStepExponent; e <= kHighestStepExponent; ++e)
        for (const std::int64_t f : kFactors)
            if (span <= Step{f, e}.Tick(kMostTicks)) return {f, e};
    return {1, kHighestStepExponent};
}

// An axis: linear in values with kFixedBits fraction bits, or logarithmic in log2 of the
// values with kFractionBits; low and high map to from and from + length (in tenths of
// a pixel, negative upwards).
struct Axis {
    bool logarithmic;
    std::int64_t low;
    std::int64_t high;
    std::int64_t from;
    std::int64_t length;
    Step step;  // of a linear axis's ticks

    std::int64_t At(std::int64_t units) const { return from + (units - low) * length / (high - low); }
    // 0 stands at the low end of a logarithmic axis, where it has no place.
    std::int64_t Of(Real6 r) const {
        if (!logarithmic) return At(FixedOf(r));
        return FieldsOf(r).significand == 0 ? from : At(Log2OfReal6(r));
    }
    std::int64_t OfFixed(std::int64_t fixed) const {
        return logarithmic
                   ? At(Log2Fixed(static_cast<std::uint64_t>(fixed)) - (std::int64_t{kFixedBits} << kFractionBits))
                   : At(fixed);
    }
    bool Holds(std::int64_t fixed) const {
        if (!logarithmic) return fixed >= low && fixed <= high;
        const std::int64_t l =
            Log2Fixed(static_cast<std::uint64_t>(fixed)) - (std::int64_t{kFixedBits} << kFractionBits);
        return fixed > 0 && l >= low && l <= high;
    }
};

struct Panel {
    std::int64_t left;
    std::int64_t top;
    std::int64_t width;
    std::int64_t height;
    const char* clip;  // the id of its clip path

    std::int64_t Bottom() const { return top + height; }
    std::int64_t Right() const { return left + width; }
};

constexpr Panel kMainPanel{kPanelLeft, kMainTop, kPanelWidth, kMainHeight, "main"};
constexpr Panel kZoomPanel{kPanelLeft, kZoomTop, kPanelWidth, kZoomHeight, "zoom"};

// The smallest and largest of the values the picture shows on an angle axis.
struct ValueSpan {
    bool any;
    std::int64_t low;  // with kFixedBits fraction bits
    std::int64_t high;

    void Take(Real6 value) {
        const std::int64_t v = FixedOf(value);
        if (!any || v < low) low = v;
        if (!any || v > high) high = v;
        any = true;
    }
};

// A linear axis from a multiple of its step at or below low to one at or above high.
Axis LinearAxis(std::int64_t low, std::int64_t high, std::int64_t from, std::int64_t length) {
    const Step step = NiceStep(high - low > 0 ? high - low : std::int64_t{1} << kFixedBits);
    const std::int64_t bottom = step.FloorIndex(low);
    std::int64_t top = step.CeilIndex(high);
    if (top == bottom) ++top;
    return {false, step.Tick(bottom), step.Tick(top), from, length, step};
}

// A logarithmic axis over whole decades.
Axis LogarithmicAxis(std::int64_t low, std::int64_t high, std::int64_t from, std::int64_t length) {
    const std::int64_t fixedOne = std::int64_t{kFixedBits} << kFractionBits;
    const std::int64_t lowLog = Log2Fixed(static_cast<std::uint64_t>(low)) - fixedOne;
    const std::int64_t highLog = Log2Fixed(static_cast<std::uint64_t>(high)) - fixedOne;
    int lowDecade = kLowestDecade;
    while (lowDecade < kHighestDecade && DecadeLog(lowDecade + 1) <= lowLog) ++lowDecade;
    int highDecade = lowDecade + 1;
    while (highDecade < kHighestDecade && DecadeLog(highDecade) < highLog) ++highDecade;
    return {true, DecadeLog(lowDecade), DecadeLog(highDecade), from, length, {}};
}

// The angle axis of a panel, fitted to the values it shows and the target 6.28:
// logarithmic where they span decades, else linear from 0.
Axis AngleAxis(ValueSpan values, const Panel& panel, bool fromZero) {
    const std::int64_t from = panel.Bottom() * kTenths;
    const std::int64_t length = -panel.height * kTenths;
    if (!values.any) return LinearAxis(0, kTargetFixed, from, length);
    const std::int64_t low = values.low < kTargetFixed ? values.low : kTargetFixed;
    const std::int64_t high = values.high > kTargetFixed ? values.high : kTargetFixed;
    if (fromZero) {
        if (low > 0 && high / low >= kLogarithmicFactor) return LogarithmicAxis(low, high, from, length);
        return LinearAxis(0, high, from, length);
    }
    return LinearAxis(values.low, values.high, from, length);
}

// The radius axis of the main panel: log2 of the radius, from the smallest trial radius
// to 10000, with a margin.
Axis RadiusAxis(const PictureData& data) {
    std::int64_t smallest = Log2Fixed(kHighestRadius);
    for (int i = 0; i < data.passCount; ++i) {
        const std::int64_t l = Log2OfReal6(data.passes[i].mid);
        if (l < smallest) smallest = l;
    }
    const std::int64_t highest = Log2Fixed(kHighestRadius);
    const std::int64_t margin = (highest - smallest) / 32;
    return {true, smallest - margin, highest + margin, kPanelLeft * kTenths, kPanelWidth * kTenths, {}};
}

Axis ZoomRadiusAxis(const PictureData& data) {
    const ZoomSpan span = ZoomSpanOf(data);
    const std::int64_t low = FixedOf(ZoomRadius(span.low));
    const std::int64_t high = FixedOf(ZoomRadius(span.high));
    Axis axis = LinearAxis(low, high, kPanelLeft * kTenths, kPanelWidth * kTenths);
    // The panel spans exactly the radii sampled; the ticks fall where their steps do.
    axis.low = low;
    axis.high = high;
    return axis;
}

int FirstZoomPass(const PictureData& data) { return data.passCount > kZoomPasses ? data.passCount - kZoomPasses : 0; }

ValueSpan MainValues(const PictureData& data) {
    ValueSpan span{};
    for (int i = 0; i < data.passCount; ++i)
        if (data.passes[i].evaluated) span.Take(data.passes[i].value);
    for (int i = 0; i < data.curveCount; ++i) span.Take(data.curve[i].value);
    return span;
}

ValueSpan ZoomValues(const PictureData& data) {
    ValueSpan span{};
    for (int i = FirstZoomPass(data); i < data.passCount; ++i)
        if (data.passes[i].evaluated) span.Take(data.passes[i].value);
    for (int i = 0; i < data.zoomCount; ++i) span.Take(data.zoomCurve[i].value);
    return span;
}

// The second panel's angle axis: the values there, and 6.28 when it lies near them (or
// when the values are all one).
Axis ZoomAngleAxis(const PictureData& data) {
    ValueSpan span = ZoomValues(data);
    if (span.any) {
        const std::int64_t width = span.high - span.low;
        if (width == 0 || (kTargetFixed >= span.low - width && kTargetFixed <= span.high + width)) {
            if (kTargetFixed < span.low) span.low = kTargetFixed;
            if (kTargetFixed > span.high) span.high = kTargetFixed;
        }
    }
    return AngleAxis(span, kZoomPanel, false);
}

void WriteHeader(Svg& svg, const PictureData& data, std::int64_t width) {
    svg << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"";
    svg.Integer(width) << "\" height=\"";
    svg.Integer(kHeight) << "\" viewBox=\"0 0 ";
    svg.Integer(width) << " ";
    svg.Integer(kHeight) << "\" font-family=\"" << kSansFonts << "\" font-size=\"12\">\n";
    svg << "<title>circle's radius search for n = ";
    svg.Integer(data.n) << ": result " << data.resultText << "</title>\n";
    svg << "<rect width=\"100%\" height=\"100%\" fill=\"" << kWhite << "\"/>\n";
    for (const Panel& panel : {kMainPanel, kZoomPanel}) {
        svg << "<clipPath id=\"" << panel.clip << "\"><rect x=\"";
        svg.Pixels(panel.left) << "\" y=\"";
        svg.Pixels(panel.top) << "\" width=\"";
        svg.Pixels(panel.width) << "\" height=\"";
        svg.Pixels(panel.height) << "\"/></clipPath>\n";
    }
}

void WriteTitle(Svg& svg, const PictureData& data, std::int64_t width) {
    svg << "<text x=\"";
    svg.Tenths(width * kTenths / 2) << "\" y=\"26\" text-anchor=\"middle\" font-size=\"16\" font-weight=\"bold\">"
                                    << "circle's radius search for n = ";
    svg.Integer(data.n) << ": result " << data.resultText << ", ";
    svg.Integer(data.traceLines) << " trace lines</text>\n";
}

void Line(Svg& svg, std::int64_t x1, std::int64_t y1, std::int64_t x2, std::int64_t y2, const char* colour,
          const char* style = "") {
    svg << "<line x1=\"";
    svg.Tenths(x1) << "\" y1=\"";
    svg.Tenths(y1) << "\" x2=\"";
    svg.Tenths(x2) << "\" y2=\"";
    svg.Tenths(y2) << "\" stroke=\"" << colour << "\"" << style << "/>\n";
}

// The start of a text element; colour, where given, is its fill.
void TextAt(Svg& svg, std::int64_t x, std::int64_t y, const char* attributes, const char* colour = nullptr) {
    svg << "<text x=\"";
    svg.Tenths(x) << "\" y=\"";
    svg.Tenths(y) << "\"" << attributes;
    if (colour != nullptr) svg << " fill=\"" << colour << "\"";
    svg << ">";
}

// One tick of an axis along the panel's bottom (horizontal) or left side, with its grid
// line and label where it has one.
void WriteTick(Svg& svg, const Panel& panel, bool horizontal, std::int64_t at, bool labelled, const ShortText& label) {
    if (horizontal) {
        Line(svg, at, panel.Bottom() * kTenths, at, (panel.Bottom() + (labelled ? 6 : 3)) * kTenths, kBlack);
        if (!labelled) return;
        Line(svg, at, panel.top * kTenths, at, panel.Bottom() * kTenths, kGridColour);
        TextAt(svg, at, (panel.Bottom() + 18) * kTenths, " text-anchor=\"middle\"");
    } else {
        Line(svg, panel.left * kTenths, at, (panel.left - (labelled ? 5 : 3)) * kTenths, at, kBlack);
        if (!labelled) return;
        Line(svg, panel.left * kTenths, at, panel.Right() * kTenths, at, kGridColour);
        TextAt(svg, (panel.left - 7) * kTenths, at + 40, " text-anchor=\"end\"");
    }
    svg << label << "</text>\n";
}

void WriteLogarithmicTicks(Svg& svg, const Panel& panel, bool horizontal, const Axis& axis) {
    const std::int64_t length = axis.length < 0 ? -axis.length : axis.length;
    const std::int64_t decade = Log2Fixed(10) * length / kTenths / (axis.high - axis.low);
    for (int d = kLowestDecade; d <= kHighestDecade; ++d) {
        for (int k = 1; k <= 9; ++k) {
            const std::int64_t l = DecadeLog(d) + Log2Fixed(static_cast<std::uint64_t>(k));
            if (l < axis.low || l > axis.high) continue;
            const bool labelled =
                k == 1 || ((k == 2 || k == 5) && decade >= kDecadeForTwoAndFive) || decade >= kDecadeForAll;
            if (!labelled && decade < kDecadeForMinorTicks) continue;
            WriteTick(svg, panel, horizontal, axis.At(l), labelled, DecimalText(k, d));
        }
    }
}

void WriteLinearTicks(Svg& svg, const Panel& panel, bool horizontal, const Axis& axis) {
    for (std::int64_t i = axis.step.CeilIndex(axis.low); axis.step.Tick(i) <= axis.high; ++i)
        WriteTick(svg, panel, horizontal, axis.At(axis.step.Tick(i)), true,
                  DecimalText(i * axis.step.factor, axis.step.exponent));
}

void WriteTicks(Svg& svg, const Panel& panel, bool horizontal, const Axis& axis) {
    if (axis.logarithmic)
        WriteLogarithmicTicks(svg, panel, horizontal, axis);
    else
        WriteLinearTicks(svg, panel, horizontal, axis);
}

void WriteAxisTitles(Svg& svg, const Panel& panel, const Axis& x, const Axis& y, const char* what) {
    TextAt(svg, (panel.left + panel.width / 2) * kTenths, (panel.Bottom() + 34) * kTenths, " text-anchor=\"middle\"");
    svg << "radius x" << (x.logarithmic ? " (logarithmic scale)" : "") << "</text>\n";
    svg << "<text transform=\"translate(12 ";
    svg.Pixels(panel.top + panel.height / 2) << ") rotate(-90)\" text-anchor=\"middle\">" << what
                                             << (y.logarithmic ? " (logarithmic scale)" : "") << "</text>\n";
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

// Everything one panel draws with: its place, its axes and the passes it shows.
struct PanelView {
    Panel panel;
    Axis x;
    Axis y;
    int firstPass;
};

void WriteInterval(Svg& svg, const PanelView& view, const Interval& interval) {
    const std::int64_t left = view.x.Of(interval.lo);
    std::int64_t right = view.x.Of(interval.hi);
    if (right - left < 2 * kTenths) right = left + 2 * kTenths;
    svg << "<rect clip-path=\"url(#" << view.panel.clip << ")\" x=\"";
    svg.Tenths(left) << "\" y=\"";
    svg.Pixels(view.panel.top) << "\" width=\"";
    svg.Tenths(right - left) << "\" height=\"";
    svg.Pixels(view.panel.height) << "\" fill=\"" << kIntervalColour << "\" fill-opacity=\"0.6\"/>\n";
}

// The 6.28 line, labelled at the end away from the result (below the line where the
// frame leaves no room above it), or a note on which side of the panel it lies.
void WriteTarget(Svg& svg, const PanelView& view, bool resultLeft) {
    const Panel& p = view.panel;
    if (!view.y.Holds(kTargetFixed)) {
        const bool below = view.y.low > kTargetFixed;
        TextAt(svg, (p.left + 6) * kTenths, (below ? p.Bottom() - 6 : p.top + 14) * kTenths, "", kTargetColour);
        svg << (below ? "6.28 lies below this panel: every sum here is above it"
                      : "6.28 lies above this panel: every sum here is below it")
            << "</text>\n";
        return;
    }
    const std::int64_t y = view.y.OfFixed(kTargetFixed);
    Line(svg, p.left * kTenths, y, p.Right() * kTenths, y, kTargetColour,
         " stroke-width=\"1.5\" stroke-dasharray=\"6 4\"");
    const bool roomAbove = y - kTargetLabelAbove - kTargetLabelHeight >= p.top * kTenths;
    const std::int64_t labelY = roomAbove ? y - kTargetLabelAbove : y + kTargetLabelBelow;
    if (resultLeft)
        TextAt(svg, (p.Right() - 4) * kTenths, labelY, " text-anchor=\"end\"", kTargetColour);
    else
        TextAt(svg, (p.left + 4) * kTenths, labelY, "", kTargetColour);
    svg << "6.28</text>\n";
}

void WriteCurve(Svg& svg, const PanelView& view, const CurvePoint* points, int count) {
    if (count == 0) return;
    svg << "<polyline clip-path=\"url(#" << view.panel.clip << ")\" fill=\"none\" stroke=\"" << kCurveColour
        << "\" stroke-width=\"1.5\" points=\"";
    for (int i = 0; i < count; ++i) {
        if (i > 0) svg << " ";
        svg.Tenths(view.x.Of(points[i].x)) << ",";
        svg.Tenths(view.y.Of(points[i].value));
    }
    svg << "\"/>\n";
}

void WriteNoCurve(Svg& svg, const Panel& panel) {
    TextAt(svg, (panel.left + panel.width / 2) * kTenths, (panel.top + panel.height / 2) * kTenths,
           " text-anchor=\"middle\"");
    svg << "no radius up to 10000 has a diameter above n: A(x) is never evaluated</text>\n";
}

void WriteFrame(Svg& svg, const Panel& panel) {
    svg << "<rect x=\"";
    svg.Pixels(panel.left) << "\" y=\"";
    svg.Pixels(panel.top) << "\" width=\"";
    svg.Pixels(panel.width) << "\" height=\"";
    svg.Pixels(panel.height) << "\" fill=\"none\" stroke=\"" << kBlack << "\"/>\n";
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

void Dot(Svg& svg, std::int64_t x, std::int64_t y, const char* colour) {
    svg << "<circle cx=\"";
    svg.Tenths(x) << "\" cy=\"";
    svg.Tenths(y) << "\" r=\"3.5\" fill=\"" << colour << "\" stroke=\"" << kWhite << "\" stroke-width=\"0.8\"/>\n";
}

void Cross(Svg& svg, std::int64_t x, std::int64_t y, const char* colour) {
    svg << "<path d=\"M";
    svg.Tenths(x - 40) << " ";
    svg.Tenths(y - 40) << " l8 8 m0 -8 l-8 8\" fill=\"none\" stroke=\"" << colour << "\" stroke-width=\"1.8\"/>\n";
}

// Where a pass stands in the panel: on the curve where the sum was evaluated, on the
// radius axis where it was not; false when its radius lies outside the panel.
bool PassPlace(const PanelView& view, const PicturePass& pass, std::int64_t& x, std::int64_t& y) {
    x = view.x.Of(pass.mid);
    y = pass.evaluated ? view.y.Of(pass.value) : view.panel.Bottom() * kTenths;
    return x >= view.panel.left * kTenths && x <= view.panel.Right() * kTenths;
}

// The baseline of a pass's number: above its mark, or below it where the frame is too near.
std::int64_t PassLabelY(const PanelView& view, std::int64_t y) {
    const bool roomAbove = y - kPassLabelRise - kPassLabelHeight >= view.panel.top * kTenths;
    return roomAbove ? y - kPassLabelRise : y + kPassLabelDrop;
}

// A dot on the curve where the sum was evaluated, a cross on the radius axis where it was
// not; blue where the pass raised lo, orange where it lowered hi; numbered where there is
// room (the table beside the plot numbers every pass).
void WritePasses(Svg& svg, const PanelView& view, const PictureData& data) {
    LabelPlaces places{};
    for (int i = view.firstPass; i < data.passCount; ++i) {
        const PicturePass& pass = data.passes[i];
        const char* colour = pass.raisedLow ? kLowColour : kHighColour;
        std::int64_t x = 0;
        std::int64_t y = 0;
        if (!PassPlace(view, pass, x, y)) continue;
        if (pass.evaluated)
            Dot(svg, x, y, colour);
        else
            Cross(svg, x, y, colour);
        const std::int64_t labelY = PassLabelY(view, y);
        if (!places.Free(x, labelY)) continue;
        places.Take(x, labelY);
        TextAt(svg, x, labelY, " text-anchor=\"middle\" font-size=\"10\"", colour);
        svg.Integer(i + 1) << "</text>\n";
    }
}

bool ResultLeft(const PanelView& view, const Interval& interval) {
    return view.x.Of(interval.lo) < (view.panel.left + view.panel.width / 2) * kTenths;
}

// A place for the result's label along its line: the baseline's x and the middle's y.
struct LabelPlace {
    std::int64_t x;
    std::int64_t y;
};

// How many of the panel's passes, with the number above each, the label would cover:
// the label's box runs from 9 pixels left of its baseline to 3 right of it.
int PassesCovered(const PanelView& view, const PictureData& data, LabelPlace at, std::int64_t halfLength) {
    int covered = 0;
    for (int i = view.firstPass; i < data.passCount; ++i) {
        std::int64_t x = 0;
        std::int64_t y = 0;
        if (!PassPlace(view, data.passes[i], x, y)) continue;
        const bool acrossX = x + kMarkReach > at.x - kLabelAscent && x - kMarkReach < at.x + kLabelDescent;
        const std::int64_t labelY = PassLabelY(view, y);
        const std::int64_t highest =
            labelY - kPassLabelHeight < y - kMarkReach ? labelY - kPassLabelHeight : y - kMarkReach;
        const std::int64_t lowest = labelY > y + kMarkReach ? labelY : y + kMarkReach;
        const bool acrossY = lowest > at.y - halfLength && highest < at.y + halfLength;
        if (acrossX && acrossY) ++covered;
    }
    return covered;
}

// The result's line, labelled along it: on the side away from the panel's edge and at
// the top where that covers no pass, else the first of the other places inside the
// panel that covers none, else the one that covers fewest.
void WriteResultLine(Svg& svg, const PanelView& view, const PictureData& data, const Interval& interval) {
    const Panel& p = view.panel;
    const std::int64_t x = view.x.Of(interval.lo);
    Line(svg, x, p.top * kTenths, x, p.Bottom() * kTenths, kResultColour,
         " stroke-width=\"1.5\" stroke-dasharray=\"2 3\"");
    const std::int64_t halfLength = (kResultPrefixChars + data.resultText.length) * kLabelCharTenths / 2;
    const std::int64_t top = p.top * kTenths + kLabelMargin + halfLength;
    const std::int64_t bottom = p.Bottom() * kTenths - kLabelMargin - halfLength;
    const std::int64_t right = x + kLabelAscent + kLabelGap;
    const std::int64_t left = x - kLabelDescent - kLabelGap;
    const bool awayRight = ResultLeft(view, interval);
    const LabelPlace places[] = {{awayRight ? right : left, top},
                                 {awayRight ? right : left, bottom},
                                 {awayRight ? left : right, top},
                                 {awayRight ? left : right, bottom}};
    LabelPlace chosen = places[0];
    int fewest = PassesCovered(view, data, chosen, halfLength);
    for (const LabelPlace& place : places) {
        if (fewest == 0) break;
        if (place.x - kLabelAscent < p.left * kTenths || place.x + kLabelDescent > p.Right() * kTenths) continue;
        const int covered = PassesCovered(view, data, place, halfLength);
        if (covered < fewest) {
            fewest = covered;
            chosen = place;
        }
    }
    svg << "<text transform=\"translate(";
    svg.Tenths(chosen.x) << " ";
    svg.Tenths(chosen.y) << ") rotate(-90)\" text-anchor=\"middle\" fill=\"" << kResultColour << "\">result "
                         << data.resultText << "</text>\n";
}

void WritePanel(Svg& svg, const PanelView& view, const PictureData& data, const CurvePoint* points, int count,
                const char* what) {
    const Interval interval = FinalInterval(data);
    WriteTicks(svg, view.panel, true, view.x);
    WriteTicks(svg, view.panel, false, view.y);
    WriteAxisTitles(svg, view.panel, view.x, view.y, what);
    WriteInterval(svg, view, interval);
    WriteTarget(svg, view, ResultLeft(view, interval));
    if (data.curveCount == 0 && view.firstPass == 0) WriteNoCurve(svg, view.panel);
    WriteCurve(svg, view, points, count);
    WriteFrame(svg, view.panel);
    WritePasses(svg, view, data);
    WriteResultLine(svg, view, data, interval);
}

// The columns of the table, each as wide as its widest value.
struct Columns {
    std::int64_t pass;  // right end of the pass numbers
    std::int64_t mid;
    std::int64_t value;
    std::int64_t bound;
    std::int64_t right;
};

Columns ColumnsOf(const PictureData& data) {
    std::int64_t midWidth = 3;    // "mid"
    std::int64_t valueWidth = 6;  // "A(mid)"
    for (int i = 0; i < data.passCount; ++i) {
        if (data.passes[i].midText.length > midWidth) midWidth = data.passes[i].midText.length;
        if (data.passes[i].evaluated && data.passes[i].valueText.length > valueWidth)
            valueWidth = data.passes[i].valueText.length;
    }
    Columns c{};
    c.pass = kTableLeft * kTenths + kPassDigits * kCharTenths;
    c.mid = c.pass + kColumnGap * kCharTenths;
    c.value = c.mid + (midWidth + kColumnGap) * kCharTenths;
    c.bound = c.value + (valueWidth + kColumnGap) * kCharTenths;
    c.right = c.bound + kBoundChars * kCharTenths;
    return c;
}

void WriteTable(Svg& svg, const PictureData& data, const Columns& c) {
    const Interval interval = FinalInterval(data);
    svg << "<g font-family=\"" << kMonoFonts << "\" font-size=\"11\">\n";
    const std::int64_t top = kTableTop * kTenths;
    TextAt(svg, c.pass, top - 200, " text-anchor=\"end\" font-weight=\"bold\"");
    svg << "pass</text>\n";
    TextAt(svg, c.mid, top - 200, " font-weight=\"bold\"");
    svg << "mid</text>\n";
    TextAt(svg, c.value, top - 200, " font-weight=\"bold\"");
    svg << "A(mid)</text>\n";
    TextAt(svg, c.bound, top - 200, " font-weight=\"bold\"");
    svg << "bound</text>\n";
    std::int64_t y = top;
    for (int i = 0; i < data.passCount; ++i, y += kRowTenths) {
        const PicturePass& pass = data.passes[i];
        TextAt(svg, c.pass, y, " text-anchor=\"end\"");
        svg.Integer(i + 1) << "</text>\n";
        TextAt(svg, c.mid, y, "");
        svg << pass.midText << "</text>\n";
        TextAt(svg, c.value, y, "");
        if (pass.evaluated)
            svg << pass.valueText;
        else
            svg << "-";
        svg << "</text>\n";
        TextAt(svg, c.bound, y, "", pass.raisedLow ? kLowColour : kHighColour);
        svg << (pass.raisedLow ? "lo" : "hi") << "</text>\n";
    }
    y += 70;
    const std::int64_t left = kTableLeft * kTenths;
    TextAt(svg, left, y, "");
    svg << "final interval:</text>\n";
    TextAt(svg, left, y + kRowTenths, "");
    svg << "lo = " << ExactDecimal(interval.lo) << "</text>\n";
    TextAt(svg, left, y + 2 * kRowTenths, "");
    svg << "hi = " << ExactDecimal(interval.hi) << "</text>\n";
    TextAt(svg, left, y + 3 * kRowTenths, " font-weight=\"bold\"", kResultColour);
    svg << "result (circle.out): " << data.resultText << "</text>\n";
    svg << "</g>\n";
}

// The legend: a symbol and a few plain words each, in two columns.
void LegendText(Svg& svg, int item, const char* words) {
    const std::int64_t x = (kPanelLeft + (item % 2) * kLegendColumn + 18) * kTenths;
    const std::int64_t y = (kLegendTop + (item / 2) * kLegendRow) * kTenths;
    TextAt(svg, x, y, " font-size=\"11\"");
    svg << words << "</text>\n";
}

std::int64_t LegendSymbolX(int item) { return (kPanelLeft + (item % 2) * kLegendColumn + 6) * kTenths; }
std::int64_t LegendSymbolY(int item) { return (kLegendTop + (item / 2) * kLegendRow) * kTenths - 40; }

void WriteLegend(Svg& svg) {
    Dot(svg, LegendSymbolX(0), LegendSymbolY(0), kLowColour);
    LegendText(svg, 0, "sum evaluated, 6.28 or more: lo rises to mid");
    Dot(svg, LegendSymbolX(1), LegendSymbolY(1), kHighColour);
    LegendText(svg, 1, "sum evaluated, below 6.28: hi falls to mid");
    Cross(svg, LegendSymbolX(2), LegendSymbolY(2), kLowColour);
    LegendText(svg, 2, "not evaluated, the diameter is at most n: lo rises to mid");
    svg << "<rect x=\"";
    svg.Tenths(LegendSymbolX(3) - 50) << "\" y=\"";
    svg.Tenths(LegendSymbolY(3) - 50) << "\" width=\"10\" height=\"10\" fill=\"" << kIntervalColour << "\"/>\n";
    LegendText(svg, 3, "final interval, from lo to hi");
    Line(svg, LegendSymbolX(4) - 60, LegendSymbolY(4), LegendSymbolX(4) + 60, LegendSymbolY(4), kTargetColour,
         " stroke-width=\"1.5\" stroke-dasharray=\"6 4\"");
    LegendText(svg, 4, "target angle sum 6.28");
    Line(svg, LegendSymbolX(5) - 60, LegendSymbolY(5), LegendSymbolX(5) + 60, LegendSymbolY(5), kCurveColour,
         " stroke-width=\"1.5\"");
    LegendText(svg, 5, "angle sum A(x) where the diameter exceeds n");
}

void WriteZoomCaption(Svg& svg, const PictureData& data) {
    TextAt(svg, kPanelLeft * kTenths, (kZoomTop - 8) * kTenths, " font-weight=\"bold\"");
    svg << "the last ";
    svg.Integer(data.passCount - FirstZoomPass(data)) << " passes, to the scale of the final interval</text>\n";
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
    const Axis axis = RadiusAxis(data);
    const std::int64_t pixelsPerOctave = (kPanelWidth << kFractionBits) / (axis.high - axis.low);
    constexpr int kFewest = 16;
    constexpr int kMost = 1024;
    int samples = kFewest;
    while (samples < pixelsPerOctave && samples < kMost) samples *= 2;
    return samples;
}

ZoomSpan ZoomSpanOf(const PictureData& data) {
    const Interval interval = FinalInterval(data);
    std::int64_t low = SixteenthsOf(interval.lo);
    std::int64_t high = SixteenthsOf(interval.hi);
    for (int i = FirstZoomPass(data); i < data.passCount; ++i) {
        const std::int64_t k = SixteenthsOf(data.passes[i].mid);
        if (k < low) low = k;
        if (k > high) high = k;
    }
    // No radius above 10000 is ever tried, so none is sampled.
    const std::int64_t margin = (high - low) / 12 + 1;
    const std::int64_t top = SixteenthsOf(IntToReal6(static_cast<std::int32_t>(kHighestRadius)));
    return {low > margin ? low - margin : 0, high + margin < top ? high + margin : top};
}

Real6 ZoomRadius(std::int64_t k) {
    const auto mantissa = static_cast<std::uint64_t>(k) * kUnitNumerator;
    if (mantissa == 0) return kReal6Zero;
    const int top = static_cast<int>(std::bit_width(mantissa)) - 1;
    const Extended x{mantissa << (kSignificandBits - 1 - top),
                     static_cast<std::uint16_t>(kExtendedExponentBias + top - kZoomUnitBits)};
    Real6 r{};
    ExtendedToReal6(x, &r);
    return r;
}

void WritePicture(const PictureData& data, PicturePut put) {
    Svg svg(put);
    const Columns columns = ColumnsOf(data);
    const std::int64_t legendRight = kPanelLeft + 2 * kLegendColumn;
    const std::int64_t tableRight = columns.right / kTenths + kRightMargin;
    const std::int64_t width = tableRight > legendRight ? tableRight : legendRight;
    WriteHeader(svg, data, width);
    WriteTitle(svg, data, width);
    const PanelView main{kMainPanel, RadiusAxis(data), AngleAxis(MainValues(data), kMainPanel, true), 0};
    WritePanel(svg, main, data, data.curve, data.curveCount, "angle sum A(x), radians");
    WriteZoomCaption(svg, data);
    const PanelView zoom{kZoomPanel, ZoomRadiusAxis(data), ZoomAngleAxis(data), FirstZoomPass(data)};
    WritePanel(svg, zoom, data, data.zoomCurve, data.zoomCount, "A(x), radians");
    WriteTable(svg, data, columns);
    WriteLegend(svg);
    svg << "</svg>\n";
}

}  // namespace circle
