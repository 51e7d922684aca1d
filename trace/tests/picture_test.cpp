// The fixed-point logarithm that places every radius on the picture's axis; the places
// of the picture's labels, clear of each other and of its marks and lines, with labelled
// ticks at the ends of every axis; and its colours' contrast.
#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "trace/picture.h"
#include "trace/picture_layout.h"

namespace circle {
namespace {

constexpr double kUnit = 4294967296.0;  // 2^32: the logarithm's fraction bits

TEST(Log2Fixed, IsExactOnPowersOfTwo) {
    for (int k = 0; k < 63; ++k) EXPECT_EQ(Log2Fixed(std::uint64_t{1} << k), std::int64_t{k} << 32) << k;
}

TEST(Log2Fixed, IsCloseElsewhere) {
    for (const std::uint64_t v : {3ULL, 5ULL, 10ULL, 625ULL, 10000ULL, 1048575ULL, 0xFFFFFFFFFFULL})
        EXPECT_NEAR(static_cast<double>(Log2Fixed(v)) / kUnit, std::log2(static_cast<double>(v)), 1e-8) << v;
}

TEST(Log2OfReal6, TakesTheExponentIntoAccount) {
    EXPECT_EQ(Log2OfReal6(IntToReal6(1)), 0);
    EXPECT_EQ(Log2OfReal6(IntToReal6(4096)), std::int64_t{12} << 32);
    EXPECT_NEAR(static_cast<double>(Log2OfReal6(IntToReal6(10000))) / kUnit, std::log2(10000.0), 1e-8);
}

// The n of the cases above and the ends of every range: n <= 0, no polygon, the last
// circle, the top of the range, fewer and no evaluations.
constexpr std::int16_t kLayoutCases[] = {5,  1,   3,   354,   18749, -3,    0,     30000, 2,      4,    10,
                                         20, 100, 353, 10000, 15000, 19999, 20000, -1,    -32768, 32767};

std::string written;
void Keep(const char* text, std::uint16_t length) { written.append(text, length); }

// The picture for n, its text in `written` and its boxes in layout.
void Draw(std::int16_t n, PictureLayout& layout) {
    written.clear();
    WritePicture(CollectPicture(n), Keep, &layout);
}

// The picture's own size, from its svg element, in tenths of a pixel.
Box PictureBounds() {
    std::smatch m;
    EXPECT_TRUE(std::regex_search(written, m, std::regex("<svg [^>]*width=\"(\\d+)\" height=\"(\\d+)\"")));
    return {0, 0, std::stoll(m[1]) * 10, std::stoll(m[2]) * 10};
}

std::string Show(const Box& b) {
    std::ostringstream text;
    text << "[" << b.left << " " << b.top << " " << b.right << " " << b.bottom << "]";
    return text.str();
}

TEST(PictureLayout, NoLabelComesNearAnotherLabelAMarkOrALine) {
    static PictureLayout layout;
    for (const std::int16_t n : kLayoutCases) {
        Draw(n, layout);
        const Box bounds = PictureBounds();
        // The title, the table, the legend, the ticks and the axes' titles at least.
        EXPECT_GT(layout.labelCount, 60) << n;
        for (int i = 0; i < layout.labelCount; ++i) {
            const Box& label = layout.labels[i];
            EXPECT_TRUE(label.left >= bounds.left && label.right <= bounds.right && label.top >= bounds.top &&
                        label.bottom <= bounds.bottom)
                << "n = " << n << ": label " << Show(label) << " outside the picture";
            for (int j = i + 1; j < layout.labelCount; ++j)
                EXPECT_FALSE(label.Meets(layout.labels[j], kLabelClearance))
                    << "n = " << n << ": labels " << Show(label) << " and " << Show(layout.labels[j]);
            for (int k = 0; k < layout.obstacleCount; ++k)
                EXPECT_FALSE(label.Meets(layout.obstacles[k], kLabelClearance))
                    << "n = " << n << ": label " << Show(label) << " and mark or line " << Show(layout.obstacles[k]);
        }
    }
}

TEST(PictureLayout, EveryAxisHasALabelledTickWithinATenthOfEachEnd) {
    static PictureLayout layout;
    for (const std::int16_t n : kLayoutCases) {
        Draw(n, layout);
        ASSERT_EQ(layout.axisCount, kPictureAxes) << n;
        for (int a = 0; a < layout.axisCount; ++a) {
            const AxisLabels& axis = layout.axes[a];
            const std::int64_t low = axis.from < axis.to ? axis.from : axis.to;
            const std::int64_t high = axis.from < axis.to ? axis.to : axis.from;
            ASSERT_GE(axis.count, 2) << "n = " << n << ", axis " << a;
            EXPECT_LE(axis.first - low, (high - low) / 10) << "n = " << n << ", axis " << a;
            EXPECT_LE(high - axis.last, (high - low) / 10) << "n = " << n << ", axis " << a;
            EXPECT_GE(axis.first, low) << "n = " << n << ", axis " << a;
            EXPECT_LE(axis.last, high) << "n = " << n << ", axis " << a;
        }
    }
}

TEST(PictureLayout, TheEndsOfTheRangeAreExplainedInOneLine) {
    static PictureLayout layout;
    for (const std::int16_t n : kLayoutCases) {
        Draw(n, layout);
        const bool low = written.find("n \xE2\x89\xA4 0: ") != std::string::npos;
        const bool high = written.find("n \xE2\x89\xA5 354: ") != std::string::npos;
        EXPECT_EQ(low, n <= 0) << n;
        EXPECT_EQ(high, n >= 354) << n;
        if (low) {
            EXPECT_NE(written.find("drawn at the radius axis's left end"), std::string::npos) << n;
        }
        if (high) {
            EXPECT_NE(written.find("9999.99, the top of the range"), std::string::npos) << n;
        }
    }
}

TEST(PictureLayout, TheLowerPanelSaysWhatItSpans) {
    static PictureLayout layout;
    Draw(5, layout);
    EXPECT_NE(written.find(">the last 6 passes and the final interval</text>"), std::string::npos);
    EXPECT_EQ(written.find("to the scale of the final interval"), std::string::npos);
}

TEST(PictureLayout, FreeIsFalseOnceTheLabelsAreFull) {
    static PictureLayout layout;
    layout = {};
    for (int i = 0; i < kMostLabels; ++i) {
        const Box box{i * 100, 0, i * 100 + 10, 10};
        ASSERT_TRUE(layout.Free(box)) << i;
        layout.AddLabel(box);
    }
    EXPECT_FALSE(layout.Free({-1000, -1000, -990, -990}));
    layout.AddLabel({-1000, -1000, -990, -990});
    EXPECT_EQ(layout.labelCount, kMostLabels);
    for (int i = 0; i < kMostObstacles + 1; ++i) layout.AddObstacle({0, 0, 1, 1});
    EXPECT_EQ(layout.obstacleCount, kMostObstacles);
}

// Relative luminance and contrast as WCAG 2 defines them.
double Luminance(unsigned rgb) {
    double sum = 0;
    const double weights[] = {0.2126, 0.7152, 0.0722};
    for (int i = 0; i < 3; ++i) {
        const double c = ((rgb >> (16 - 8 * i)) & 0xFF) / 255.0;
        sum += weights[i] * (c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4));
    }
    return sum;
}

double Contrast(unsigned a, unsigned b) {
    const double la = Luminance(a) + 0.05;
    const double lb = Luminance(b) + 0.05;
    return la > lb ? la / lb : lb / la;
}

constexpr unsigned kWhiteRgb = 0xFFFFFF;
// The final interval's #f6d55c at opacity 0.6 over white.
constexpr unsigned kIntervalOnWhite = 0xFAE69D;
// Decorative: the grid, the interval's fill (its edges are drawn), the dots' white rims.
const char* const kDecorative[] = {"dddddd", "f6d55c", "ffffff"};

// The start tags of the picture's elements of the given names, each as its text. A scan,
// not a regular expression: the library's matcher recurses along a long document, past
// the stack a Windows thread has.
std::vector<std::string> StartTags(const std::string& svg, std::initializer_list<std::string_view> names) {
    std::vector<std::string> tags;
    for (std::size_t at = svg.find('<'); at != std::string::npos; at = svg.find('<', at + 1)) {
        const std::size_t nameEnd = svg.find_first_of(" />", at + 1);
        const std::size_t end = svg.find('>', at);
        if (nameEnd == std::string::npos || end == std::string::npos) break;
        const std::string_view name(svg.data() + at + 1, nameEnd - at - 1);
        for (const std::string_view wanted : names)
            if (name == wanted) tags.push_back(svg.substr(at, end - at + 1));
    }
    return tags;
}

// The colour an attribute of a tag gives as #rrggbb, if it has one.
std::optional<std::string> ColourOf(const std::string& tag, const std::string& attribute) {
    const std::string key = " " + attribute + "=\"#";
    const std::size_t at = tag.find(key);
    if (at == std::string::npos || at + key.size() + 6 > tag.size()) return std::nullopt;
    const std::string colour = tag.substr(at + key.size(), 6);
    if (colour.find_first_not_of("0123456789abcdef") != std::string::npos) return std::nullopt;
    return colour;
}

TEST(PictureColours, TextHas4point5To1AndGraphics3To1) {
    static PictureLayout layout;
    for (const std::int16_t n : {std::int16_t{5}, std::int16_t{354}, std::int16_t{0}}) {
        Draw(n, layout);
        int texts = 0;
        for (const std::string& tag : StartTags(written, {"text"})) {
            const std::optional<std::string> colour = ColourOf(tag, "fill");
            if (!colour) continue;
            const unsigned rgb = static_cast<unsigned>(std::stoul(*colour, nullptr, 16));
            EXPECT_GE(Contrast(rgb, kWhiteRgb), 4.5) << *colour;
            EXPECT_GE(Contrast(rgb, kIntervalOnWhite), 4.5) << *colour;
            ++texts;
        }
        EXPECT_GT(texts, 10) << n;
        // Every colour of every shape: its fill and its stroke.
        int graphics = 0;
        for (const std::string& tag : StartTags(written, {"line", "path", "circle", "rect", "polyline"})) {
            for (const char* attribute : {"stroke", "fill"}) {
                const std::optional<std::string> colour = ColourOf(tag, attribute);
                if (!colour) continue;
                bool decorative = false;
                for (const char* d : kDecorative) decorative = decorative || *colour == d;
                if (decorative) continue;
                EXPECT_GE(Contrast(static_cast<unsigned>(std::stoul(*colour, nullptr, 16)), kWhiteRgb), 3.0) << *colour;
                ++graphics;
            }
        }
        EXPECT_GT(graphics, 20) << n;
    }
}

}  // namespace
}  // namespace circle
