// The SVG picture of one search: the angle sum over the radii the search spans, the
// 6.28 line, every pass and the result. Every coordinate comes from integer arithmetic
// on the exact values, so the picture has the same bytes on every host.
#pragma once

#include <cstdint>

#include "runtime/real6/real6.h"
#include "trace/picture_layout.h"
#include "trace/real6_text.h"

namespace circle {

inline constexpr int kPicturePasses = 20;
// At most 1024 samples in each of the 21 octaves the axis can span, and 10000 itself.
inline constexpr int kMaxCurvePoints = 21 * 1024 + 1;
// The second panel shows the last passes, to the scale of the final interval.
inline constexpr int kZoomPasses = 6;
inline constexpr int kZoomSamples = 120;
inline constexpr std::uint16_t kShortTextSize = 160;

// A number as the picture shows it.
struct ShortText {
    char bytes[kShortTextSize];
    std::uint16_t length;

    void Put(const char* text);
    void Put(const void* text, std::uint16_t count);
};

struct PicturePass {
    Real6 mid;
    bool evaluated;
    Real6 value;  // the angle sum at mid, when evaluated
    bool raisedLow;
    Real6Text midText;    // exact
    ShortText valueText;  // six decimals, as circle writes reals
};

struct CurvePoint {
    Real6 x;
    Real6 value;  // A(x), as the search would compute it
};

struct PictureData {
    std::int16_t n;
    PicturePass passes[kPicturePasses];
    int passCount;
    CurvePoint curve[kMaxCurvePoints];
    int curveCount;
    CurvePoint zoomCurve[kZoomSamples + 1];  // A(x) over the second panel's radii
    int zoomCount;
    ShortText resultText;  // what circle writes to circle.out
    std::uint32_t traceLines;
};

// log2 of a positive integer, with 32 fraction bits, by repeated squaring of its
// normalised value.
std::int64_t Log2Fixed(std::uint64_t v);
// log2 of a positive Real6 with 32 fraction bits.
std::int64_t Log2OfReal6(Real6 r);

// The samples of A(x) that the picture needs: the radii where the axis has room for one
// more point, for the axis from the smallest trial radius to 10000. samplesPerOctave is
// a power of two.
int SamplesPerOctave(const PictureData& data);

// The radii of the second panel, in sixteenths of the search's unit 10000 / 2^20 (so
// that every one is exact as a Real6): from low to high, around the last passes' trial
// radii and the final interval, out to the labelled ticks at the ends of its axis.
struct ZoomSpan {
    std::int64_t low;
    std::int64_t high;
};
ZoomSpan ZoomSpanOf(const PictureData& data);
// The radius k / 16 * 10000 / 2^20, exactly.
Real6 ZoomRadius(std::int64_t k);

// log2 of the left end of the main panel's radius axis, with 32 fraction bits: the
// samples of A(x) start there.
std::int64_t RadiusAxisLow(const PictureData& data);

// Writes the picture through put, piece by piece; the boxes of its texts, marks and
// lines go to layout, where given.
using PicturePut = void (*)(const char* text, std::uint16_t length);
void WritePicture(const PictureData& data, PicturePut put, PictureLayout* layout = nullptr);

// The data of the search for n on the chosen unit, as circle-trace --svg draws it.
const PictureData& CollectPicture(std::int16_t value);

}  // namespace circle
