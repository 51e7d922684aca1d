#include "trace/picture.h"

#include <bit>
#include <cstring>
#include <initializer_list>

#include "runtime/extended/extended.h"
#include "runtime/number_text/integer_text.h"
#include "trace/picture_layout.h"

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
// A line under the title explains the ends of the range, n <= 0 and n >= 354.
constexpr std::int64_t kNoteY = 44;
constexpr std::int64_t kNoteSize = 10;
constexpr std::int64_t kMainTop = 58;
constexpr std::int64_t kMainHeight = 300;
constexpr std::int64_t kZoomTop = 434;
constexpr std::int64_t kZoomHeight = 170;
constexpr std::int64_t kLegendTop = 664;
constexpr std::int64_t kLegendRow = 17;
constexpr std::int64_t kLegendColumn = 400;
constexpr std::int64_t kHeight = kLegendTop + 3 * kLegendRow + 8;
constexpr std::uint32_t kHighestRadius = 10000;
// The search's unit, 10000 / 2^20, is 625 / 2^16; the second panel counts in sixteenths.
constexpr std::uint64_t kUnitNumerator = 625;
constexpr int kZoomUnitBits = 20;
// A sixteenth of the unit, 625 / 2^20, is 10000 in kFixedBits fixed point.
constexpr std::int64_t kFixedPerSixteenth = 10000;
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
constexpr std::int64_t kTableGap = 4;
constexpr std::int64_t kTableTop = 80;
constexpr std::int64_t kRowTenths = 165;
constexpr std::int64_t kCharTenths = 67;
constexpr std::int64_t kColumnGap = 2;  // characters between columns
constexpr std::int64_t kPassDigits = 2;
constexpr std::int64_t kBoundChars = 5;  // "bound"
constexpr std::int64_t kRightMargin = 16;
// The marks reach this far from their places: a dot of radius 3.5 with its white edge,
// a cross 8 pixels wide with its stroke; the lines' strokes reach this far either side.
constexpr std::int64_t kDotReach = 39;
constexpr std::int64_t kCrossReach = 49;
constexpr std::int64_t kLineReach = 8;
constexpr std::int64_t kFrameReach = 5;
// Font sizes in pixels: the picture's own, and the smaller texts of the plots.
constexpr std::int64_t kFontSize = 12;
constexpr std::int64_t kPassLabelSize = 10;
constexpr std::int64_t kTableSize = 11;
constexpr std::int64_t kLegendSize = 11;
constexpr std::int64_t kTitleSize = 16;
// How far from its mark a pass's number or the 6.28 label stands: the clearance and a
// little more.
constexpr std::int64_t kLabelOffset = 25;
// Passes whose marks lie this near the first of them share one label, "8–20".
constexpr std::int64_t kClusterReach = 60;
// A mark this near the panel's right edge may have its number beyond the edge.
constexpr std::int64_t kNearRightEdge = 300;
constexpr char kEnDash[] = "\xE2\x80\x93";
// The result's label is tried at these many places along its line.
constexpr int kResultLabelSteps = 8;
// Decades wide enough for more labels than 1, 10, 100, ...
constexpr std::int64_t kDecadeForTwoAndFive = 150;
constexpr std::int64_t kDecadeForAll = 600;
constexpr std::int64_t kDecadeForMinorTicks = 40;

constexpr char kLowColour[] = "#1f5fbf";
// Text colours have a contrast of at least 4.5:1 with white and with the final
// interval's fill under them; the interval's edges 3:1 with white.
constexpr char kHighColour[] = "#a84300";
constexpr char kTargetColour[] = "#b03a2e";
constexpr char kResultColour[] = "#187038";
constexpr char kIntervalColour[] = "#f6d55c";
constexpr char kIntervalEdgeColour[] = "#8a6d00";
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
    Svg(PicturePut put, PictureLayout& layout) : put_(put), layout_(layout) {}

    PictureLayout& Layout() { return layout_; }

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
    PictureLayout& layout_;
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
// The largest tick of a logarithmic axis, k * 10^d, at or below the logarithm l.
std::int64_t TickAtOrBelow(std::int64_t l) {
    std::int64_t best = DecadeLog(kLowestDecade);
    for (int d = kLowestDecade; d <= kHighestDecade; ++d)
        for (int k = 1; k <= 9; ++k) {
            const std::int64_t tick = DecadeLog(d) + Log2Fixed(static_cast<std::uint64_t>(k));
            if (tick <= l && tick > best) best = tick;
        }
    return best;
}

// The radius axis of the main panel: log2 of the radius, from a tick below the smallest
// trial radius (with a margin) to 10000 and a margin.
Axis RadiusAxis(const PictureData& data) {
    std::int64_t smallest = Log2Fixed(kHighestRadius);
    for (int i = 0; i < data.passCount; ++i) {
        const std::int64_t l = Log2OfReal6(data.passes[i].mid);
        if (l < smallest) smallest = l;
    }
    const std::int64_t highest = Log2Fixed(kHighestRadius);
    const std::int64_t margin = (highest - smallest) / 32;
    return {true, TickAtOrBelow(smallest - margin), highest + margin, kPanelLeft * kTenths, kPanelWidth * kTenths, {}};
}

// The second panel's radius axis over the radii around its passes: from a multiple of
// its step to another, so that its ends are labelled.
Axis ZoomAxisOver(ZoomSpan around) {
    return LinearAxis(FixedOf(ZoomRadius(around.low)), FixedOf(ZoomRadius(around.high)), kPanelLeft * kTenths,
                      kPanelWidth * kTenths);
}

ZoomSpan RadiiAroundLastPasses(const PictureData& data);

Axis ZoomRadiusAxis(const PictureData& data) { return ZoomAxisOver(RadiiAroundLastPasses(data)); }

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
    svg.Integer(kHeight) << "\" font-family=\"" << kSansFonts << "\" font-size=\"";
    svg.Integer(kFontSize) << "\">\n";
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

// A text at place: where it is forced, or where its box is free; false where it is not
// written. attributes come after its anchor and size; colour, where given, is its fill.
// A monospaced text stands in a group that names the monospaced fonts.
bool Text(Svg& svg, const TextPlace& place, const ShortText& text, bool forced, const char* attributes = "",
          const char* colour = nullptr) {
    const Box box = TextBox(place, text.bytes, text.length);
    if (!forced && !svg.Layout().Free(box)) return false;
    svg.Layout().AddLabel(box);
    if (place.rotated) {
        svg << "<text transform=\"translate(";
        svg.Tenths(place.x) << " ";
        svg.Tenths(place.y) << ") rotate(-90)\"";
    } else {
        svg << "<text x=\"";
        svg.Tenths(place.x) << "\" y=\"";
        svg.Tenths(place.y) << "\"";
    }
    if (place.anchor == Anchor::kMiddle) svg << " text-anchor=\"middle\"";
    if (place.anchor == Anchor::kEnd) svg << " text-anchor=\"end\"";
    if (place.size != kFontSize) {
        svg << " font-size=\"";
        svg.Integer(place.size) << "\"";
    }
    if (place.bold) svg << " font-weight=\"bold\"";
    svg << attributes;
    if (colour != nullptr) svg << " fill=\"" << colour << "\"";
    svg << ">" << text << "</text>\n";
    return true;
}

ShortText Words(const char* text) {
    ShortText t{};
    t.Put(text);
    return t;
}

ShortText IntegerWords(std::int64_t v) {
    const IntegerText digits = FormatInteger(static_cast<std::int32_t>(v));
    ShortText t{};
    t.Put(digits.bytes, digits.length);
    return t;
}

TextPlace Plain(std::int64_t x, std::int64_t y, Anchor anchor = Anchor::kStart, std::int64_t size = kFontSize) {
    return {x, y, size, anchor, false, false, false};
}

void WriteTitle(Svg& svg, const PictureData& data, std::int64_t width) {
    ShortText title = Words("circle's radius search for n = ");
    const ShortText n = IntegerWords(data.n);
    title.Put(n.bytes, n.length);
    title.Put(": result ");
    title.Put(data.resultText.bytes, data.resultText.length);
    title.Put(", ");
    const ShortText lines = IntegerWords(data.traceLines);
    title.Put(lines.bytes, lines.length);
    title.Put(" trace lines");
    TextPlace place = Plain(width * kTenths / 2, 260, Anchor::kMiddle, kTitleSize);
    place.bold = true;
    Text(svg, place, title, true);
}

bool EveryPassRaisedLow(const PictureData& data) {
    for (int i = 0; i < data.passCount; ++i)
        if (!data.passes[i].raisedLow) return false;
    return true;
}

bool AnyEvaluated(const PictureData& data) {
    for (int i = 0; i < data.passCount; ++i)
        if (data.passes[i].evaluated) return true;
    return false;
}

// The ends of the range, in one line under the title.
void WriteNote(Svg& svg, const PictureData& data) {
    const char* note = nullptr;
    if (data.n <= 0)
        note =
            "n \xE2\x89\xA4 0: no chords, A(x) = 0 everywhere: every pass lowers hi, lo stays 0, drawn at the "
            "radius axis's left end (a logarithmic axis has no 0)";
    else if (EveryPassRaisedLow(data) && AnyEvaluated(data))
        note =
            "n \xE2\x89\xA5 354: the sum exceeds 6.28 even at radius 10000 (it grows as n\xC2\xB2): every pass "
            "raises lo, up to 9999.99, the top of the range";
    else if (EveryPassRaisedLow(data))
        note =
            "n \xE2\x89\xA5 354: here no radius up to 10000 has a diameter above n, so every pass raises lo, up "
            "to 9999.99, the top of the range";
    if (note == nullptr) return;
    Text(svg, Plain(kPanelLeft * kTenths, kNoteY * kTenths, Anchor::kStart, kNoteSize), Words(note), true);
}

void Line(Svg& svg, std::int64_t x1, std::int64_t y1, std::int64_t x2, std::int64_t y2, const char* colour,
          const char* style = "") {
    svg << "<line x1=\"";
    svg.Tenths(x1) << "\" y1=\"";
    svg.Tenths(y1) << "\" x2=\"";
    svg.Tenths(x2) << "\" y2=\"";
    svg.Tenths(y2) << "\" stroke=\"" << colour << "\"" << style << "/>\n";
}

// A tick of an axis: where it stands, whether it is labelled and whether its label must
// stand (the ends of the axis) or only where it has room.
struct Tick {
    std::int64_t at;
    bool labelled;
    bool forced;
    ShortText label;
};

// At most the 9 ticks of each decade from 10^-6 to 10^6, or the multiples of a linear
// step (at most kMostTicks parts).
constexpr int kMostTickMarks = (kHighestDecade - kLowestDecade + 1) * 9;

struct Ticks {
    Tick ticks[kMostTickMarks];
    int count;

    void Add(std::int64_t at, bool labelled, const ShortText& label) { ticks[count++] = {at, labelled, false, label}; }
    // The ticks nearest the ends are labelled, and their labels placed first.
    void ForceEnds() {
        if (count == 0) return;
        for (const int i : {0, count - 1}) {
            ticks[i].labelled = true;
            ticks[i].forced = true;
        }
    }
};

TextPlace TickLabelPlace(const Panel& panel, bool horizontal, std::int64_t at) {
    if (horizontal) return Plain(at, (panel.Bottom() + 19) * kTenths, Anchor::kMiddle);
    return Plain((panel.left - 7) * kTenths, at + 40, Anchor::kEnd);
}

// The ticks along the panel's bottom (horizontal) or left side: the labels of the ends
// first, then the others where they have room; a tick whose label has no room is drawn
// short, without its grid line. The labels' places go to the layout's axes.
void WriteTickMarks(Svg& svg, const Panel& panel, bool horizontal, const Axis& axis, Ticks& ticks) {
    AxisLabels labels{axis.from, axis.from + axis.length, 0, 0, 0};
    for (const bool forcedPass : {true, false}) {
        for (int i = 0; i < ticks.count; ++i) {
            Tick& tick = ticks.ticks[i];
            if (!tick.labelled || tick.forced != forcedPass) continue;
            tick.labelled = Text(svg, TickLabelPlace(panel, horizontal, tick.at), tick.label, tick.forced);
            if (!tick.labelled) continue;
            if (labels.count == 0 || tick.at < labels.first) labels.first = tick.at;
            if (labels.count == 0 || tick.at > labels.last) labels.last = tick.at;
            ++labels.count;
        }
    }
    PictureLayout& layout = svg.Layout();
    layout.axes[layout.axisCount++] = labels;  // two axes in each of the two panels
    for (int i = 0; i < ticks.count; ++i) {
        const Tick& tick = ticks.ticks[i];
        if (horizontal) {
            Line(svg, tick.at, panel.Bottom() * kTenths, tick.at, (panel.Bottom() + (tick.labelled ? 6 : 3)) * kTenths,
                 kBlack);
            if (tick.labelled) Line(svg, tick.at, panel.top * kTenths, tick.at, panel.Bottom() * kTenths, kGridColour);
        } else {
            Line(svg, panel.left * kTenths, tick.at, (panel.left - (tick.labelled ? 5 : 3)) * kTenths, tick.at, kBlack);
            if (tick.labelled) Line(svg, panel.left * kTenths, tick.at, panel.Right() * kTenths, tick.at, kGridColour);
        }
    }
}

void WriteLogarithmicTicks(Svg& svg, const Panel& panel, bool horizontal, const Axis& axis) {
    const std::int64_t length = axis.length < 0 ? -axis.length : axis.length;
    const std::int64_t decade = Log2Fixed(10) * length / kTenths / (axis.high - axis.low);
    Ticks ticks{};
    for (int d = kLowestDecade; d <= kHighestDecade; ++d) {
        for (int k = 1; k <= 9; ++k) {
            const std::int64_t l = DecadeLog(d) + Log2Fixed(static_cast<std::uint64_t>(k));
            if (l < axis.low || l > axis.high) continue;
            const bool labelled =
                k == 1 || ((k == 2 || k == 5) && decade >= kDecadeForTwoAndFive) || decade >= kDecadeForAll;
            if (!labelled && decade < kDecadeForMinorTicks) continue;
            ticks.Add(axis.At(l), labelled, DecimalText(k, d));
        }
    }
    ticks.ForceEnds();
    WriteTickMarks(svg, panel, horizontal, axis, ticks);
}

void WriteLinearTicks(Svg& svg, const Panel& panel, bool horizontal, const Axis& axis) {
    Ticks ticks{};
    for (std::int64_t i = axis.step.CeilIndex(axis.low); axis.step.Tick(i) <= axis.high; ++i)
        ticks.Add(axis.At(axis.step.Tick(i)), true, DecimalText(i * axis.step.factor, axis.step.exponent));
    ticks.ForceEnds();
    WriteTickMarks(svg, panel, horizontal, axis, ticks);
}

void WriteTicks(Svg& svg, const Panel& panel, bool horizontal, const Axis& axis) {
    if (axis.logarithmic)
        WriteLogarithmicTicks(svg, panel, horizontal, axis);
    else
        WriteLinearTicks(svg, panel, horizontal, axis);
}

void WriteAxisTitles(Svg& svg, const Panel& panel, const Axis& x, const Axis& y, const char* what) {
    ShortText across = Words("radius x");
    if (x.logarithmic) across.Put(" (logarithmic scale)");
    Text(svg, Plain((panel.left + panel.width / 2) * kTenths, (panel.Bottom() + 34) * kTenths, Anchor::kMiddle), across,
         true);
    ShortText up = Words(what);
    if (y.logarithmic) up.Put(" (logarithmic scale)");
    TextPlace place = Plain(120, (panel.top + panel.height / 2) * kTenths, Anchor::kMiddle);
    place.rotated = true;
    Text(svg, place, up, true);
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

// The radii of the last passes and of the final interval, in sixteenths, with a margin;
// no radius above 10000 is ever tried.
ZoomSpan RadiiAroundLastPasses(const PictureData& data) {
    const Interval interval = FinalInterval(data);
    std::int64_t low = SixteenthsOf(interval.lo);
    std::int64_t high = SixteenthsOf(interval.hi);
    for (int i = FirstZoomPass(data); i < data.passCount; ++i) {
        const std::int64_t k = SixteenthsOf(data.passes[i].mid);
        if (k < low) low = k;
        if (k > high) high = k;
    }
    const std::int64_t margin = (high - low) / 12 + 1;
    const std::int64_t top = SixteenthsOf(IntToReal6(static_cast<std::int32_t>(kHighestRadius)));
    return {low > margin ? low - margin : 0, high + margin < top ? high + margin : top};
}

// Everything one panel draws with: its place, its axes and the passes it shows.
struct PanelView {
    Panel panel;
    Axis x;
    Axis y;
    int firstPass;
};

// The interval's fill, with its edges drawn where they lie inside the panel.
void WriteInterval(Svg& svg, const PanelView& view, const Interval& interval) {
    const std::int64_t left = view.x.Of(interval.lo);
    std::int64_t right = view.x.Of(interval.hi);
    if (right - left < 2 * kTenths) right = left + 2 * kTenths;
    svg << "<rect clip-path=\"url(#" << view.panel.clip << ")\" x=\"";
    svg.Tenths(left) << "\" y=\"";
    svg.Pixels(view.panel.top) << "\" width=\"";
    svg.Tenths(right - left) << "\" height=\"";
    svg.Pixels(view.panel.height) << "\" fill=\"" << kIntervalColour << "\" fill-opacity=\"0.6\" stroke=\""
                                  << kIntervalEdgeColour << "\"/>\n";
}

// Where a pass stands in the panel: on the curve where the sum was evaluated, on the
// radius axis where it was not; false when its radius lies outside the panel.
bool PassPlace(const PanelView& view, const PicturePass& pass, std::int64_t& x, std::int64_t& y) {
    x = view.x.Of(pass.mid);
    y = pass.evaluated ? view.y.Of(pass.value) : view.panel.Bottom() * kTenths;
    return x >= view.panel.left * kTenths && x <= view.panel.Right() * kTenths;
}

std::int64_t MarkReach(const PicturePass& pass) { return pass.evaluated ? kDotReach : kCrossReach; }

bool TargetShown(const PanelView& view) { return view.y.Holds(kTargetFixed); }

// The marks, the frame, the 6.28 line and the result line: no label may cover them.
void AddObstacles(Svg& svg, const PanelView& view, const PictureData& data, const Interval& interval) {
    PictureLayout& layout = svg.Layout();
    const Panel& p = view.panel;
    const std::int64_t left = p.left * kTenths;
    const std::int64_t right = p.Right() * kTenths;
    const std::int64_t top = p.top * kTenths;
    const std::int64_t bottom = p.Bottom() * kTenths;
    layout.AddObstacle({left - kFrameReach, top, left + kFrameReach, bottom});
    layout.AddObstacle({right - kFrameReach, top, right + kFrameReach, bottom});
    layout.AddObstacle({left, top - kFrameReach, right, top + kFrameReach});
    layout.AddObstacle({left, bottom - kFrameReach, right, bottom + kFrameReach});
    if (TargetShown(view)) {
        const std::int64_t y = view.y.OfFixed(kTargetFixed);
        layout.AddObstacle({left, y - kLineReach, right, y + kLineReach});
    }
    const std::int64_t x = view.x.Of(interval.lo);
    layout.AddObstacle({x - kLineReach, top, x + kLineReach, bottom});
    for (int i = view.firstPass; i < data.passCount; ++i) {
        std::int64_t px = 0;
        std::int64_t py = 0;
        if (!PassPlace(view, data.passes[i], px, py)) continue;
        const std::int64_t reach = MarkReach(data.passes[i]);
        layout.AddObstacle({px - reach, py - reach, px + reach, py + reach});
    }
}

bool Inside(const Box& box, const Panel& panel) {
    return box.left >= panel.left * kTenths && box.right <= panel.Right() * kTenths && box.top >= panel.top * kTenths &&
           box.bottom <= panel.Bottom() * kTenths;
}

// A text inside the panel at the first of the places that is free.
bool TextAtFirstFree(Svg& svg, const Panel& panel, const TextPlace* places, int count, const ShortText& text,
                     const char* colour) {
    for (int i = 0; i < count; ++i) {
        if (!Inside(TextBox(places[i], text.bytes, text.length), panel)) continue;
        if (Text(svg, places[i], text, false, "", colour)) return true;
    }
    return false;
}

// The 6.28 line, labelled near one of its ends, above or below it, where the label
// covers nothing; or a note on which side of the panel it lies.
void WriteTarget(Svg& svg, const PanelView& view) {
    const Panel& p = view.panel;
    const std::int64_t left = (p.left + 4) * kTenths;
    const std::int64_t right = (p.Right() - 4) * kTenths;
    const std::int64_t middle = (p.left + p.width / 2) * kTenths;
    if (!TargetShown(view)) {
        const bool below = view.y.low > kTargetFixed;
        const ShortText note = Words(below ? "6.28 lies below this panel: every sum here is above it"
                                           : "6.28 lies above this panel: every sum here is below it");
        const std::int64_t near = (below ? p.Bottom() - 6 : p.top + 14) * kTenths;
        const std::int64_t far = (below ? p.top + 14 : p.Bottom() - 6) * kTenths;
        const TextPlace places[] = {Plain(left + 20, near), Plain(right - 20, near, Anchor::kEnd),
                                    Plain(middle, near, Anchor::kMiddle), Plain(left + 20, far),
                                    Plain(right - 20, far, Anchor::kEnd)};
        TextAtFirstFree(svg, p, places, 5, note, kTargetColour);
        return;
    }
    const std::int64_t y = view.y.OfFixed(kTargetFixed);
    Line(svg, p.left * kTenths, y, p.Right() * kTenths, y, kTargetColour,
         " stroke-width=\"1.5\" stroke-dasharray=\"6 4\"");
    const std::int64_t above = y - kLineReach - kLabelOffset - 30;
    const std::int64_t below = y + kLineReach + kLabelOffset + 95;
    const std::int64_t quarter = (p.left + p.width / 4) * kTenths;
    const std::int64_t threeQuarters = (p.left + 3 * p.width / 4) * kTenths;
    const TextPlace places[] = {Plain(right, above, Anchor::kEnd),      Plain(left + 20, above),
                                Plain(right, below, Anchor::kEnd),      Plain(left + 20, below),
                                Plain(middle, above, Anchor::kMiddle),  Plain(middle, below, Anchor::kMiddle),
                                Plain(quarter, above, Anchor::kMiddle), Plain(threeQuarters, above, Anchor::kMiddle),
                                Plain(quarter, below, Anchor::kMiddle), Plain(threeQuarters, below, Anchor::kMiddle)};
    TextAtFirstFree(svg, p, places, 10, Words("6.28"), kTargetColour);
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

void WriteFrame(Svg& svg, const Panel& panel) {
    svg << "<rect x=\"";
    svg.Pixels(panel.left) << "\" y=\"";
    svg.Pixels(panel.top) << "\" width=\"";
    svg.Pixels(panel.width) << "\" height=\"";
    svg.Pixels(panel.height) << "\" fill=\"none\" stroke=\"" << kBlack << "\"/>\n";
}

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

const char* PassColour(const PicturePass& pass) { return pass.raisedLow ? kLowColour : kHighColour; }

// A pass's number, or "8–20" for passes whose marks lie together, at the first place
// around the mark that covers nothing: above, below, to either side, then farther out.
void WritePassLabel(Svg& svg, const Panel& panel, std::int64_t x, std::int64_t y, std::int64_t reach, int first,
                    int last, const char* colour) {
    ShortText label = IntegerWords(first + 1);
    if (last > first) {
        label.Put(kEnDash);
        const ShortText end = IntegerWords(last + 1);
        label.Put(end.bytes, end.length);
    }
    const std::int64_t above = y - reach - kLabelOffset - 24;
    const std::int64_t below = y + reach + kLabelOffset + 77;
    const std::int64_t side = reach + kLabelOffset;
    const std::int64_t middle = y + 27;
    const std::int64_t far = 2 * reach + kLabelOffset;
    // Next to the panel's right edge, the place to the right is beyond the frame.
    const std::int64_t edge = panel.Right() * kTenths;
    const std::int64_t beyond = edge + kFrameReach + kLabelOffset;
    const std::int64_t right = edge - x < kNearRightEdge && x + side < beyond ? beyond : x + side;
    const TextPlace places[] = {Plain(x, above, Anchor::kMiddle, kPassLabelSize),
                                Plain(x, below, Anchor::kMiddle, kPassLabelSize),
                                Plain(right, middle, Anchor::kStart, kPassLabelSize),
                                Plain(x - side, middle, Anchor::kEnd, kPassLabelSize),
                                Plain(x + side, above, Anchor::kStart, kPassLabelSize),
                                Plain(x - side, above, Anchor::kEnd, kPassLabelSize),
                                Plain(x + side, below, Anchor::kStart, kPassLabelSize),
                                Plain(x - side, below, Anchor::kEnd, kPassLabelSize),
                                Plain(x, above - far, Anchor::kMiddle, kPassLabelSize),
                                Plain(x, below + far, Anchor::kMiddle, kPassLabelSize),
                                Plain(x + side + far, middle, Anchor::kStart, kPassLabelSize),
                                Plain(x - side - far, middle, Anchor::kEnd, kPassLabelSize),
                                Plain(x - side - far, above - far, Anchor::kEnd, kPassLabelSize),
                                Plain(x - side - far, below + far, Anchor::kEnd, kPassLabelSize),
                                Plain(x + side + far, above - far, Anchor::kStart, kPassLabelSize),
                                Plain(x + side + far, below + far, Anchor::kStart, kPassLabelSize)};
    // A number may stand right of the panel, in the gap before the table.
    Panel room = panel;
    room.width = kTableLeft - kTableGap - panel.left;
    TextAtFirstFree(svg, room, places, 16, label, colour);
}

// A dot on the curve where the sum was evaluated, a cross on the radius axis where it was
// not; blue where the pass raised lo, orange where it lowered hi; numbered where there is
// room (the table beside the plot numbers every pass).
void WritePasses(Svg& svg, const PanelView& view, const PictureData& data) {
    for (int i = view.firstPass; i < data.passCount; ++i) {
        std::int64_t x = 0;
        std::int64_t y = 0;
        if (!PassPlace(view, data.passes[i], x, y)) continue;
        if (data.passes[i].evaluated)
            Dot(svg, x, y, PassColour(data.passes[i]));
        else
            Cross(svg, x, y, PassColour(data.passes[i]));
    }
    for (int i = view.firstPass; i < data.passCount;) {
        std::int64_t x = 0;
        std::int64_t y = 0;
        if (!PassPlace(view, data.passes[i], x, y)) {
            ++i;
            continue;
        }
        // The passes after it whose marks each lie on the one before, of the same colour,
        // share one number, placed around the box of their marks.
        int last = i;
        std::int64_t reach = MarkReach(data.passes[i]);
        std::int64_t previousX = x;
        std::int64_t previousY = y;
        Box marks{x, y, x, y};
        while (last + 1 < data.passCount && data.passes[last + 1].raisedLow == data.passes[i].raisedLow) {
            std::int64_t nx = 0;
            std::int64_t ny = 0;
            if (!PassPlace(view, data.passes[last + 1], nx, ny)) break;
            const std::int64_t dx = nx > previousX ? nx - previousX : previousX - nx;
            const std::int64_t dy = ny > previousY ? ny - previousY : previousY - ny;
            if (dx > kClusterReach || dy > kClusterReach) break;
            ++last;
            previousX = nx;
            previousY = ny;
            marks = {nx < marks.left ? nx : marks.left, ny < marks.top ? ny : marks.top,
                     nx > marks.right ? nx : marks.right, ny > marks.bottom ? ny : marks.bottom};
            if (MarkReach(data.passes[last]) > reach) reach = MarkReach(data.passes[last]);
        }
        const std::int64_t halfWidth = (marks.right - marks.left) / 2;
        const std::int64_t halfHeight = (marks.bottom - marks.top) / 2;
        WritePassLabel(svg, view.panel, marks.left + halfWidth, marks.top + halfHeight,
                       reach + (halfWidth > halfHeight ? halfWidth : halfHeight), i, last, PassColour(data.passes[i]));
        i = last + 1;
    }
}

bool ResultLeft(const PanelView& view, const Interval& interval) {
    return view.x.Of(interval.lo) < (view.panel.left + view.panel.width / 2) * kTenths;
}

// The result's line, labelled along it on the side away from the panel's nearer edge,
// else on the other, at the first of several heights where the label covers nothing.
void WriteResultLine(Svg& svg, const PanelView& view, const PictureData& data, const Interval& interval) {
    const Panel& p = view.panel;
    const std::int64_t x = view.x.Of(interval.lo);
    Line(svg, x, p.top * kTenths, x, p.Bottom() * kTenths, kResultColour,
         " stroke-width=\"1.5\" stroke-dasharray=\"2 3\"");
    ShortText label = Words("result ");
    label.Put(data.resultText.bytes, data.resultText.length);
    const std::int64_t reach = kLineReach + kLabelOffset;
    // Rotated, the text's top (its ascent) lies left of its baseline.
    const std::int64_t right = x + reach + 95;
    const std::int64_t left = x - reach - 30;
    const bool awayRight = ResultLeft(view, interval);
    TextPlace places[2 * kResultLabelSteps];
    for (int side = 0; side < 2; ++side) {
        const std::int64_t at = (side == 0) == awayRight ? right : left;
        for (int step = 0; step < kResultLabelSteps; ++step) {
            TextPlace& place = places[side * kResultLabelSteps + step];
            place = Plain(at, (p.top * kTenths) + (step + 1) * p.height * kTenths / (kResultLabelSteps + 1),
                          Anchor::kMiddle);
            place.rotated = true;
        }
    }
    TextAtFirstFree(svg, p, places, 2 * kResultLabelSteps, label, kResultColour);
}

void WritePanel(Svg& svg, const PanelView& view, const PictureData& data, const CurvePoint* points, int count,
                const char* what) {
    const Interval interval = FinalInterval(data);
    AddObstacles(svg, view, data, interval);
    WriteTicks(svg, view.panel, true, view.x);
    WriteTicks(svg, view.panel, false, view.y);
    WriteAxisTitles(svg, view.panel, view.x, view.y, what);
    WriteInterval(svg, view, interval);
    WriteCurve(svg, view, points, count);
    WriteFrame(svg, view.panel);
    WriteResultLine(svg, view, data, interval);
    WriteTarget(svg, view);
    WritePasses(svg, view, data);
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

TextPlace Mono(std::int64_t x, std::int64_t y, Anchor anchor = Anchor::kStart, bool bold = false) {
    return {x, y, kTableSize, anchor, true, false, bold};
}

void WriteTable(Svg& svg, const PictureData& data, const Columns& c) {
    const Interval interval = FinalInterval(data);
    const std::int64_t top = kTableTop * kTenths;
    svg << "<g font-family=\"" << kMonoFonts << "\">\n";
    Text(svg, Mono(c.pass, top - 200, Anchor::kEnd, true), Words("pass"), true);
    Text(svg, Mono(c.mid, top - 200, Anchor::kStart, true), Words("mid"), true);
    Text(svg, Mono(c.value, top - 200, Anchor::kStart, true), Words("A(mid)"), true);
    Text(svg, Mono(c.bound, top - 200, Anchor::kStart, true), Words("bound"), true);
    std::int64_t y = top;
    for (int i = 0; i < data.passCount; ++i, y += kRowTenths) {
        const PicturePass& pass = data.passes[i];
        Text(svg, Mono(c.pass, y, Anchor::kEnd), IntegerWords(i + 1), true);
        ShortText mid{};
        mid.Put(pass.midText.bytes, pass.midText.length);
        Text(svg, Mono(c.mid, y), mid, true);
        Text(svg, Mono(c.value, y), pass.evaluated ? pass.valueText : Words("-"), true);
        Text(svg, Mono(c.bound, y), Words(pass.raisedLow ? "lo" : "hi"), true, "", PassColour(pass));
    }
    y += 70;
    const std::int64_t left = kTableLeft * kTenths;
    Text(svg, Mono(left, y), Words("final interval:"), true);
    ShortText lo = Words("lo = ");
    const Real6Text loText = ExactDecimal(interval.lo);
    lo.Put(loText.bytes, loText.length);
    Text(svg, Mono(left, y + kRowTenths), lo, true);
    ShortText hi = Words("hi = ");
    const Real6Text hiText = ExactDecimal(interval.hi);
    hi.Put(hiText.bytes, hiText.length);
    Text(svg, Mono(left, y + 2 * kRowTenths), hi, true);
    ShortText result = Words("result (circle.out): ");
    result.Put(data.resultText.bytes, data.resultText.length);
    Text(svg, Mono(left, y + 3 * kRowTenths, Anchor::kStart, true), result, true, "", kResultColour);
    svg << "</g>\n";
}

// The legend: a symbol and a few plain words each, in two columns.
void LegendText(Svg& svg, int item, const char* words) {
    const std::int64_t x = (kPanelLeft + (item % 2) * kLegendColumn + 18) * kTenths;
    const std::int64_t y = (kLegendTop + (item / 2) * kLegendRow) * kTenths;
    Text(svg, Plain(x, y, Anchor::kStart, kLegendSize), Words(words), true);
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
    svg.Tenths(LegendSymbolY(3) - 50) << "\" width=\"10\" height=\"10\" fill=\"" << kIntervalColour << "\" stroke=\""
                                      << kIntervalEdgeColour << "\"/>\n";
    LegendText(svg, 3, "final interval, from lo to hi");
    Line(svg, LegendSymbolX(4) - 60, LegendSymbolY(4), LegendSymbolX(4) + 60, LegendSymbolY(4), kTargetColour,
         " stroke-width=\"1.5\" stroke-dasharray=\"6 4\"");
    LegendText(svg, 4, "target angle sum 6.28");
    Line(svg, LegendSymbolX(5) - 60, LegendSymbolY(5), LegendSymbolX(5) + 60, LegendSymbolY(5), kCurveColour,
         " stroke-width=\"1.5\"");
    LegendText(svg, 5, "angle sum A(x) where the diameter exceeds n");
}

// What the second panel spans: its passes and the final interval, with a margin.
void WriteZoomCaption(Svg& svg, const PictureData& data) {
    ShortText caption = Words("the last ");
    const ShortText count = IntegerWords(data.passCount - FirstZoomPass(data));
    caption.Put(count.bytes, count.length);
    caption.Put(" passes and the final interval");
    TextPlace place = Plain(kPanelLeft * kTenths, (kZoomTop - 9) * kTenths);
    place.bold = true;
    Text(svg, place, caption, true);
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
    const Axis axis = ZoomRadiusAxis(data);
    const std::int64_t top = SixteenthsOf(IntToReal6(static_cast<std::int32_t>(kHighestRadius)));
    const std::int64_t high = (axis.high + kFixedPerSixteenth - 1) / kFixedPerSixteenth;
    return {axis.low / kFixedPerSixteenth, high < top ? high : top};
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

std::int64_t RadiusAxisLow(const PictureData& data) { return RadiusAxis(data).low; }

void WritePicture(const PictureData& data, PicturePut put, PictureLayout* layout) {
    static PictureLayout own;
    PictureLayout& boxes = layout != nullptr ? *layout : own;
    boxes.labelCount = 0;
    boxes.obstacleCount = 0;
    boxes.axisCount = 0;
    Svg svg(put, boxes);
    const Columns columns = ColumnsOf(data);
    const std::int64_t legendRight = kPanelLeft + 2 * kLegendColumn;
    const std::int64_t tableRight = columns.right / kTenths + kRightMargin;
    const std::int64_t width = tableRight > legendRight ? tableRight : legendRight;
    WriteHeader(svg, data, width);
    WriteTitle(svg, data, width);
    WriteNote(svg, data);
    // The table's texts first, so that no pass number is put where they stand.
    WriteTable(svg, data, columns);
    const PanelView main{kMainPanel, RadiusAxis(data), AngleAxis(MainValues(data), kMainPanel, true), 0};
    WritePanel(svg, main, data, data.curve, data.curveCount, "angle sum A(x), radians");
    WriteZoomCaption(svg, data);
    const PanelView zoom{kZoomPanel, ZoomRadiusAxis(data), ZoomAngleAxis(data), FirstZoomPass(data)};
    WritePanel(svg, zoom, data, data.zoomCurve, data.zoomCount, "A(x), radians");
    WriteLegend(svg);
    svg << "</svg>\n";
}

}  // namespace circle
