// The software unit's operations that stand for two: bit and flag for bit and flag what
// the two give, on any processor, on random operands and on the hard cases.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>

#include "runtime/arithmetic/soft/soft_unit.h"
#include "runtime/arithmetic/soft/tests/hard_cases.h"

namespace circle {
namespace {

using S = SoftUnit;

constexpr int kRandomCases = 200000;
constexpr int kBias = kExtendedExponentBias;
constexpr Extended kOne{kExtendedIntegerBit, kExtendedExponentBias};

// classAgrees: the working form tells the class and sign its bits have, as the next
// operation takes them from it.
struct Outcome {
    Extended value;
    std::uint8_t flags;
    bool classAgrees;
    friend bool operator==(const Outcome&, const Outcome&) = default;
};

template <class Op>
Outcome Run(Op op) {
    S::ClearFlags();
    const S::Value r = op();
    const Extended bits = S::ToBits(r);
    return {bits, S::Flags(r), S::ClassOf(r).normal == IsNormal(bits) && S::ClassOf(r).negative == SignBit(bits)};
}

void ExpectOneMinusSquare(Extended a) {
    const Outcome combined = Run([&] { return S::OneMinusSquare(a); });
    const Outcome apart = Run([&] { return S::Subtract(kOne, S::Multiply(a, a)); });
    ASSERT_EQ(combined, apart) << std::hex << a.signExponent << ":" << a.significand;
    ASSERT_TRUE(combined.classAgrees) << std::hex << a.signExponent << ":" << a.significand;
}

void ExpectSubtractInteger(Extended a, std::int32_t k) {
    const Outcome combined = Run([&] { return S::SubtractInteger(a, k); });
    const Outcome apart = Run([&] { return S::Subtract(a, S::FromInt32(k)); });
    ASSERT_EQ(combined, apart) << std::hex << a.signExponent << ":" << a.significand << " - " << std::dec << k;
    ASSERT_TRUE(combined.classAgrees) << std::hex << a.signExponent << ":" << a.significand << " - " << std::dec << k;
}

TEST(OneMinusSquare, IsTheSquareSubtractedFromOne) {
    std::mt19937_64 random(31);
    for (int i = 0; i < kRandomCases; ++i) {
        // Magnitudes from 2^-34 up to 2, of either sign; any bit pattern at times.
        const auto field = static_cast<std::uint16_t>(kBias - 34 + static_cast<int>(random() % 36));
        const auto sign = static_cast<std::uint16_t>(random() & kExtendedSignBit);
        ExpectOneMinusSquare({random() | kExtendedIntegerBit, static_cast<std::uint16_t>(field | sign)});
        ExpectOneMinusSquare({random(), static_cast<std::uint16_t>(random())});
    }
    for (const std::uint64_t m : testing::HardSquares())
        for (const int field : {kBias - 1, kBias - 2, kBias - 31, kBias - 32, kBias})
            ExpectOneMinusSquare({m, static_cast<std::uint16_t>(field)});
}

TEST(SubtractInteger, IsTheLoadedIntegerSubtracted) {
    std::mt19937_64 random(32);
    for (int i = 0; i < kRandomCases; ++i) {
        // Magnitudes from 2^-40 to 2^70 and integers of every size.
        const auto field = static_cast<std::uint16_t>(kBias - 40 + static_cast<int>(random() % 111));
        const auto sign = static_cast<std::uint16_t>(random() & kExtendedSignBit);
        const Extended a{random() | kExtendedIntegerBit, static_cast<std::uint16_t>(field | sign)};
        const auto k = static_cast<std::int32_t>(random());
        ExpectSubtractInteger(a, k >> (random() % 32));
        // Integers next to a's integer part, so that the difference cancels.
        const int unbiased = static_cast<int>(random() % 31);
        const Extended near{a.significand & (~std::uint64_t{0} << (random() % 64)),
                            static_cast<std::uint16_t>((kBias + unbiased) | sign)};
        ExpectSubtractInteger(near, testing::IntegerNear(near, static_cast<int>(random() % 5) - 2));
        ExpectSubtractInteger({random(), static_cast<std::uint16_t>(random())}, k);
    }
}

}  // namespace
}  // namespace circle
