#include "trace/picture_layout.h"

namespace circle {

namespace {

// Advances in thousandths of the font size, at least those of DejaVu Sans (and Mono),
// the widest of the fonts the picture names.
constexpr std::int64_t kDigitAdvance = 640;
constexpr std::int64_t kNarrowAdvance = 340;  // space . , : ; ( ) and the like
constexpr std::int64_t kWideAdvance = 1000;   // m, w and capitals M, W
constexpr std::int64_t kLowerAdvance = 640;
constexpr std::int64_t kUpperAdvance = 780;
constexpr std::int64_t kSymbolAdvance = 840;  // = < > and a character of several bytes
constexpr std::int64_t kMonoAdvance = 610;
constexpr std::int64_t kAscent = 770;
constexpr std::int64_t kDescent = 240;
constexpr std::int64_t kThousandths = 1000;
constexpr std::int64_t kBoldPercent = 112;  // DejaVu Sans Bold against DejaVu Sans
constexpr std::int64_t kPercent = 100;
constexpr std::uint8_t kFirstContinuation = 0x80;  // UTF-8 continuation bytes 10xxxxxx
constexpr std::uint8_t kFirstLead = 0xC0;

std::int64_t Advance(std::uint8_t c) {
    if (c >= kFirstContinuation && c < kFirstLead) return 0;
    if (c >= kFirstLead) return kSymbolAdvance;
    if (c >= '0' && c <= '9') return kDigitAdvance;
    if (c == 'm' || c == 'w' || c == 'M' || c == 'W') return kWideAdvance;
    if (c >= 'a' && c <= 'z') return kLowerAdvance;
    if (c >= 'A' && c <= 'Z') return kUpperAdvance;
    if (c == '=' || c == '<' || c == '>' || c == '+' || c == '~') return kSymbolAdvance;
    return kNarrowAdvance;
}

}  // namespace

bool Box::Meets(const Box& other, std::int64_t margin) const {
    return left - margin < other.right && other.left < right + margin && top - margin < other.bottom &&
           other.top < bottom + margin;
}

Box TextBox(const TextPlace& place, const char* text, std::uint16_t length) {
    std::int64_t advance = 0;
    for (std::uint16_t i = 0; i < length; ++i) {
        const auto c = static_cast<std::uint8_t>(text[i]);
        advance += place.monospaced ? (c >= kFirstContinuation && c < kFirstLead ? 0 : kMonoAdvance) : Advance(c);
    }
    if (place.bold && !place.monospaced) advance = advance * kBoldPercent / kPercent;
    // In tenths of a pixel: the size is in pixels, the advances in thousandths of it.
    constexpr std::int64_t kScale = kThousandths / 10;
    const std::int64_t extent = advance * place.size / kScale;
    const std::int64_t before = place.anchor == Anchor::kStart    ? 0
                                : place.anchor == Anchor::kMiddle ? extent / 2
                                                                  : extent;
    const std::int64_t ascent = kAscent * place.size / kScale;
    const std::int64_t descent = kDescent * place.size / kScale;
    if (!place.rotated) return {place.x - before, place.y - ascent, place.x - before + extent, place.y + descent};
    // Upwards: the text runs from y + before up to y + before - extent, its top to the left.
    return {place.x - ascent, place.y + before - extent, place.x + descent, place.y + before};
}

bool PictureLayout::Free(const Box& box) const {
    if (labelCount == kMostLabels) return false;
    for (int i = 0; i < labelCount; ++i)
        if (box.Meets(labels[i], kLabelClearance)) return false;
    for (int i = 0; i < obstacleCount; ++i)
        if (box.Meets(obstacles[i], kLabelClearance)) return false;
    return true;
}

void PictureLayout::AddLabel(const Box& box) {
    if (labelCount < kMostLabels) labels[labelCount++] = box;
}

void PictureLayout::AddObstacle(const Box& box) {
    if (obstacleCount < kMostObstacles) obstacles[obstacleCount++] = box;
}

}  // namespace circle
