// circle-trace --svg: the search and the samples of its angle sum, on the chosen unit.
#include "runtime/arithmetic/chosen_unit.h"
#include "runtime/frame/termination.h"
#include "solver/find_radius.h"
#include "solver/program.h"
#include "trace/line_counter.h"
#include "trace/pass_lines.h"
#include "trace/picture.h"
#include "trace/trace.h"

namespace circle {

namespace {

constexpr int kSignificandBits = 64;  // of an extended value, its leading bit explicit
constexpr int kLowestOctave = -8;     // 2^-8 is below the smallest trial radius, 10000 / 2^20
constexpr int kHighestOctave = 13;    // 2^13 <= 10000 < 2^14
constexpr std::int32_t kHighestRadius = 10000;

PictureData data{};
TraceLine pending{};

void Flush() {
    SendLine(pending);
    pending.length = 0;
}

void PutPicture(const char* text, std::uint16_t length) {
    while (length > 0) {
        if (pending.length == kTraceLineSize) Flush();
        const auto room = static_cast<std::uint16_t>(kTraceLineSize - pending.length);
        const std::uint16_t take = length < room ? length : room;
        pending.Put(text, take);
        text += take;
        length = static_cast<std::uint16_t>(length - take);
    }
}

template <class Unit>
ShortText RealText6(Real6 value, int decimals) {
    const RealText text = FormatReal<Unit>(LoadReal6<Unit>(value), decimals);
    ShortText result{};
    result.Put(text.bytes, text.length);
    return result;
}

// (samples + j) / samples * 2^octave, exactly: samples is a power of two.
Real6 SampleRadius(int samples, int j, int octave) {
    const auto mantissa = static_cast<std::uint64_t>(samples + j);
    const int sampleBits = static_cast<int>(std::bit_width(static_cast<std::uint64_t>(samples))) - 1;
    const Extended x{mantissa << (kSignificandBits - 1 - sampleBits),
                     static_cast<std::uint16_t>(kExtendedExponentBias + octave)};
    Real6 r{};
    ExtendedToReal6(x, &r);
    return r;
}

// The search evaluates A only where the diameter exceeds n, and so do the samples.
template <class Unit>
void Sample(Real6 x, CurvePoint* points, int& count) {
    const auto two = Unit::FromSingle(kSingleTwo);
    if (CompareAt<Unit>(Unit::Multiply(LoadReal6<Unit>(x), two), Unit::FromInt32(n), kStoreTrialRadius) !=
        Ordering::Greater)
        return;
    points[count++] = {x, AngleSum<Unit>(x)};
}

template <class Unit>
void Sample(Real6 x) {
    Sample<Unit>(x, data.curve, data.curveCount);
}

// The second panel's samples, evenly spread over its radii.
template <class Unit>
void SampleZoom() {
    const ZoomSpan span = ZoomSpanOf(data);
    for (std::int64_t j = 0; j <= kZoomSamples; ++j)
        Sample<Unit>(ZoomRadius(span.low + (span.high - span.low) * j / kZoomSamples), data.zoomCurve, data.zoomCount);
}

template <class Unit>
void Collect() {
    const Real6 lo = SearchRadius<Unit>([](const SearchPass& pass) {
        PicturePass& p = data.passes[data.passCount++];
        p = {pass.mid, pass.evaluated, pass.value, pass.raisedLow, ExactDecimal(pass.mid), {}};
        if (pass.evaluated) p.valueText = RealText6<Unit>(pass.value, kAngleSumDecimals);
    });
    data.resultText = RealText6<Unit>(lo, kResultDecimals);
    data.traceLines = CountedLines();
    // The samples span the axis from its left end to 10000.
    const std::int64_t from = RadiusAxisLow(data);
    const std::int64_t to = Log2Fixed(kHighestRadius);  // no sample falls on 10000 itself
    const int samples = SamplesPerOctave(data);
    for (int octave = kLowestOctave; octave <= kHighestOctave; ++octave) {
        for (int j = 0; j < samples; ++j) {
            const Real6 x = SampleRadius(samples, j, octave);
            if (Log2OfReal6(x) >= from && Log2OfReal6(x) < to) Sample<Unit>(x);
        }
    }
    Sample<Unit>(IntToReal6(kHighestRadius));
    SampleZoom<Unit>();
}

}  // namespace

const PictureData& CollectPicture(std::int16_t value) {
    StartSearchRun(value);
    data.n = value;
    data.passCount = 0;
    data.curveCount = 0;
    data.zoomCount = 0;
    OnChosenUnit([]<class Unit>() { Collect<Unit>(); });
    return data;
}

void RunPicture(std::int16_t value) {
    WritePicture(CollectPicture(value), PutPicture);
    Flush();
    Terminate(0);
}

}  // namespace circle
