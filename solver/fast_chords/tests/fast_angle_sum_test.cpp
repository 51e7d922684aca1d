// The guards of the chords' fast sum, each through FastChordSumWith (or ChordSetupOf) with
// a value of 2x^2 that circle never forms: the search only asks for radii with 2x^2 in
// (0.5, 2e8) and chords shorter than the diameter. Each case is held to AngleSum's loop
// chord by chord on the exact path: the same sum, or the same run-time error.
#include <gtest/gtest.h>

#include <cstdint>
#include <ios>
#include <map>
#include <string>

#include "runtime/testing/fake_platform/fake_platform.h"
#include "runtime/testing/fake_platform/run_state.h"
#include "solver/angle_sum.h"
#include "solver/fast_angle_sum.h"
#include "solver/fast_chords/tests/available_kernels.h"
#include "solver/fast_chords/tests/exact_chords.h"

namespace circle {
namespace {

using fast_chords::NamedChordKernel;

// 2x^2 as the unit's bits: a significand and a biased exponent.
constexpr Extended TwiceSquare(std::uint64_t significand, int exponent) {
    return {significand, static_cast<std::uint16_t>(kExtendedExponentBias + exponent)};
}
constexpr std::uint64_t kOne = kExtendedIntegerBit;
constexpr std::uint64_t kTwentyThousand = 0x9C40000000000000ULL;  // 20000 / 2^14

struct GuardCase {
    const char* name;
    Extended twiceSquare;
    std::int32_t last;
};

const GuardCase kGuardCases[] = {
    // The range of ChordSetupOf: 20000 times 2^4096 or 2^-4096 lies outside every
    // double, and the powers of two of a split would wrap round to those of 20000. On the
    // exact path every cosine of the first is 1 (a sum of 0); the first cosine of the
    // second, about -2^4082, does not fit a Real6 (205 at its store).
    {"beyond_the_doubles_above", TwiceSquare(kTwentyThousand, 14 + 4096), 100},
    {"beyond_the_doubles_below", TwiceSquare(kTwentyThousand, 14 - 4096), 100},
    // An unnormal 2x^2 (its integer bit clear) is an invalid operand: 207 at the cosine.
    // (Its bits as a number are 10000: chords up to 10 have cosines the bounds take.)
    {"an_unnormal", TwiceSquare(kTwentyThousand >> 1, 14), 10},
    // A negative 2x^2: every cosine is 1 + i^2 / |2x^2| or more, 207 at the first angle
    // (the split into doubles takes its size alone).
    {"negative", {kTwentyThousand, static_cast<std::uint16_t>(kExtendedSignBit | (kExtendedExponentBias + 14))}, 100},
    // The smallest cosine: 2x^2 = 100, chord 10's cosine is exactly 0, and its tangent
    // divides by it (200 at the angle).
    {"a_cosine_of_zero", TwiceSquare(0xC800000000000000ULL, 6), 12},
    // The largest: 2x^2 = 2, chord 2 is a diameter, cosine -1, and its angle -0, which
    // takes no pi; chord 3 is longer than the diameter, 1 - cos^2 < 0 (207 at the angle).
    {"a_cosine_of_minus_one", TwiceSquare(kOne, 1), 2},
    {"a_cosine_below_minus_one", TwiceSquare(kOne, 1), 3},
    // A batch's sum from a chord on the exact path whose angle (and so the sum) is too
    // small for the batch's fixed-point units: 2x^2 = 2^52, every chord on the exact
    // path, cosines of 1 up to chord 45 and 1 - 2^-40 from 46 to 78.
    {"an_exact_chord_below_the_batchs_units", TwiceSquare(kOne, 52), 128},
};

// How a sum ended: its value, or the run-time error and its message.
struct Outcome {
    bool ended = false;
    std::uint8_t status = 0;
    std::string message;
    double sum = 0;

    friend bool operator==(const Outcome&, const Outcome&) = default;
};

void PrintTo(const Outcome& outcome, std::ostream* out) {
    if (outcome.ended) {
        *out << "status " << static_cast<int>(outcome.status) << ", " << ::testing::PrintToString(outcome.message);
    } else {
        *out << "sum " << std::hexfloat << outcome.sum;
    }
}

class FastSumGuards : public ::testing::TestWithParam<NamedChordKernel> {
  protected:
    void SetUp() override {
        if (!kFastChordsApply) GTEST_SKIP() << "doubles evaluated wider here: every chord takes the exact path";
        fake.Install();
    }
    void TearDown() override { SoftUnit::ClearFlags(); }

    // Each outcome from a fresh run.
    template <class Sum>
    Outcome OutcomeOf(Sum sum) {
        ResetRunState();
        StartUp();
        fake.directBytes.clear();
        SoftUnit::ClearFlags();
        Outcome outcome;
        try {
            outcome.sum = testing::DoubleOfReal6Value(sum());
        } catch (const testing::RunEnded& end) {
            outcome = {true, end.status, testing::Text(fake.directBytes), 0};
        }
        return outcome;
    }

    testing::FakePlatform fake;
};

TEST_P(FastSumGuards, GiveTheOutcomeOfTheExactPath) {
    for (const GuardCase& row : kGuardCases) {
        SCOPED_TRACE(row.name);
        const soft::Value twiceSquare = row.twiceSquare;
        const Outcome exact = OutcomeOf([&] {
            soft::Value sum = Extended{0, 0};
            for (std::int32_t i = 1; i <= row.last; ++i)
                sum = angle_sum_detail::AddChordApart<SoftUnit>(sum, i, twiceSquare);
            return sum;
        });
        const Outcome fast = OutcomeOf([&] {
            return FastChordSumWith<SoftUnit>(GetParam().kernel, fast_chords::kChordWindows, twiceSquare, row.last,
                                              nullptr);
        });
        EXPECT_EQ(fast, exact);
    }
}

// The sums of a batch: in units of 2^-54 for a batch of 64 from a sum below 256, whole
// numbers for every value from 2^-15 on. A smaller angle, a smaller sum after a chord on
// the exact path or a smaller sum at a batch's start has the unit make the sums from
// there. The chords of a circle show the second alone (a certain angle is never below
// 2^-15.5, and the rounding of the sums that follow hides the bits a truncated sum
// loses), so a scripted kernel gives the batches: the chords named take the given angle,
// or the exact path; every other chord an angle of 0.
struct ScriptedChord {
    double angle;  // a Real6 value
    bool exact;
};

struct SumCase {
    const char* name;
    Extended twiceSquare;  // for the chords on the exact path
    std::int32_t last;
    std::map<std::int32_t, ScriptedChord> chords;
};

constexpr double kSmallAngle = 0x1.0000000002p-16;  // 2^-16 + 2^-55, its last bit a Real6 one

const SumCase kSumCases[] = {
    // The last chord of a batch of 64 has an angle below 2^-15.
    {"an_angle_below_the_batchs_units", TwiceSquare(kOne, 40), 64, {{64, {kSmallAngle, false}}}},
    // Chord 1's exact path, 2x^2 = 2^40: an angle of 2^-19.5.
    {"an_exact_chord_below_the_batchs_units", TwiceSquare(kOne, 40), 64, {{1, {0, true}}}},
    // The second batch starts from a sum of 2^-16.
    {"a_sum_below_the_batchs_units", TwiceSquare(kOne, 40), 128, {{1, {kSmallAngle, false}}}},
};

const SumCase* script = nullptr;

ScriptedChord ScriptedChordOf(std::int32_t i) {
    const auto found = script->chords.find(i);
    return found == script->chords.end() ? ScriptedChord{0, false} : found->second;
}

void ScriptedChords(const fast_chords::ChordSetup&, std::int32_t first, fast_chords::ChordBatch& batch) {
    for (int at = 0; at < fast_chords::kChordBatch; ++at) {
        const ScriptedChord chord = ScriptedChordOf(first + at);
        batch.angle[at] = chord.angle;
        batch.exact[at] = chord.exact ? -1 : 0;
    }
}

TEST(FastSumBatches, AddAnglesOfEverySizeAsTheUnitDoes) {
    if (!kFastChordsApply) GTEST_SKIP() << "doubles evaluated wider here: every chord takes the exact path";
    for (const SumCase& row : kSumCases) {
        SCOPED_TRACE(row.name);
        script = &row;
        const soft::Value twiceSquare = row.twiceSquare;
        double exact = 0;
        for (std::int32_t i = 1; i <= row.last; ++i) {
            const ScriptedChord chord = ScriptedChordOf(i);
            exact = testing::SumAfter(exact, chord.exact ? testing::ExactChordOf(twiceSquare, i).angle : chord.angle);
        }
        const soft::Value sum =
            FastChordSumWith<SoftUnit>(ScriptedChords, fast_chords::kChordWindows, twiceSquare, row.last, nullptr);
        const double got = testing::DoubleOfReal6Value(sum);
        EXPECT_EQ(got, exact) << std::hexfloat << got << " against " << exact;
    }
    script = nullptr;
}

// The split of 2x^2 into two doubles, high + low, is exact over the range ChordSetupOf
// takes (2^-900 to 2^900), with significands whose top 53 bits round down, up and up to
// the next power of two. Outside it the doubles' exponents could not hold the parts.
TEST(ChordSetupOf, SplitsExactlyTheRangeItTakes) {
    constexpr std::uint64_t kSignificands[] = {0xC90FDAA22168C235ULL, 0x8000000000000400ULL, 0xFFFFFFFFFFFFFFFFULL};
    constexpr int kSmallest = 1 - kExtendedExponentBias;
    constexpr int kLargest = kExtendedExponentBias;
    for (const std::uint64_t significand : kSignificands) {
        for (int exponent = kSmallest; exponent <= kLargest; ++exponent) {
            const soft::Value twiceSquare = TwiceSquare(significand, exponent);
            fast_chords::ChordSetup setup;
            const bool taken = ChordSetupOf(twiceSquare, fast_chords::kChordWindows, &setup);
            ASSERT_EQ(taken, -900 <= exponent && exponent <= 900) << exponent;
            if (!taken) continue;
            const soft::Value sum = SoftUnit::Add(testing::ValueOfDouble(setup.twiceSquareHigh),
                                                  testing::ValueOfDouble(setup.twiceSquareLow));
            ASSERT_EQ(SoftUnit::ToBits(sum), SoftUnit::ToBits(twiceSquare)) << exponent;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Available, FastSumGuards, testing::AvailableKernels(), testing::KernelName);

}  // namespace
}  // namespace circle
