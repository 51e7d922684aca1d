#include "runtime/real6/fuzz/real6_oracle.h"

namespace circle::fuzz {
namespace {

constexpr int kBias = 16383;
constexpr int kInfinityField = 0x7FFF;
// A Real6 holds 2^(E - 129) * t / 2^39 for E = 1..255 and 2^39 <= t < 2^40: the value
// 2^-128 is its smallest binade, 2^126 its largest.
constexpr int kSmallestBinade = -128;
constexpr int kLargestBinade = 126;
constexpr int kReal6Bits = 40;
constexpr int kExtendedBits = 64;
constexpr int kDropped = kExtendedBits - kReal6Bits;  // extended units per Real6 unit: 2^24

ExpectedReal6 Zero() { return {false, {0, 0, 0, 0, 0, 0}, Extended{0, 0}}; }

ExpectedReal6 Pack(int binade, std::uint64_t t, bool negative) {
    ExpectedReal6 r{false, {}, {}};
    r.bytes[0] = static_cast<std::uint8_t>(binade + 129);
    const std::uint64_t fraction = t - (std::uint64_t{1} << (kReal6Bits - 1));
    for (int i = 1; i <= 5; ++i)
        r.bytes[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(fraction >> (8 * (i - 1)));
    if (negative) r.bytes[5] = static_cast<std::uint8_t>(r.bytes[5] | 0x80);
    r.value = {t << kDropped, static_cast<std::uint16_t>((binade + kBias) | (negative ? 0x8000 : 0))};
    return r;
}

}  // namespace

ExpectedReal6 Real6ByTheRules(Extended x) {
    const int field = x.signExponent & 0x7FFF;
    const bool negative = (x.signExponent & 0x8000) != 0;
    if (field == kInfinityField) return {true, {}, {}};
    // Zero and denormals lie below 2^-16382; a normal value in the binade 2^b lies below
    // 2^-128 when b < -128.
    const int binade = field - kBias;
    if (field == 0 || binade < kSmallestBinade) return Zero();
    // |x| = m 2^(binade - 63); the Real6 values around it are t 2^(binade - 39) and
    // (t + 1) 2^(binade - 39), t = floor(m / 2^24). Their distances from |x|, in
    // units of 2^(binade - 63):
    const std::uint64_t unit = std::uint64_t{1} << kDropped;
    const std::uint64_t below = x.significand / unit;
    const std::uint64_t toBelow = x.significand - below * unit;
    const std::uint64_t toAbove = unit - toBelow;
    std::uint64_t t = toAbove <= toBelow ? below + 1 : below;
    int resultBinade = binade;
    if (t == std::uint64_t{1} << kReal6Bits) {
        t >>= 1;
        ++resultBinade;
    }
    if (resultBinade > kLargestBinade) return {true, {}, {}};
    return Pack(resultBinade, t, negative);
}

Extended ValueOfReal6(const std::array<std::uint8_t, 6>& bytes) {
    if (bytes[0] == 0) return {0, 0};
    std::uint64_t fraction = bytes[5] & 0x7F;
    for (int i = 4; i >= 1; --i) fraction = (fraction << 8) | bytes[static_cast<std::size_t>(i)];
    const std::uint64_t t = fraction | (std::uint64_t{1} << (kReal6Bits - 1));
    const int binade = bytes[0] - 129;
    return {t << kDropped, static_cast<std::uint16_t>((binade + kBias) | ((bytes[5] & 0x80) != 0 ? 0x8000 : 0))};
}

}  // namespace circle::fuzz
