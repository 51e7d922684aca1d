#include "runtime/arithmetic/arithmetic_setup.h"

#include <cstddef>

#include "runtime/arithmetic/soft/soft_unit.h"
#include "runtime/arithmetic/x87_unit.h"
#include "runtime/frame/checks.h"
#include "runtime/platform/platform.h"

namespace circle {

std::uint8_t FpuClass = kClassSoftware;
std::uint16_t FpuControlWord = kControlWordEarly;

// Both units round to a 64-bit significand, to nearest with ties to even, and nothing
// else: the words recorded for every class must ask for that.
static_assert((kControlWordEarly & kPrecisionAndRoundingFields) == soft::kPrecisionAndRounding &&
              (kControlWord80387 & kPrecisionAndRoundingFields) == soft::kPrecisionAndRounding);

namespace {

constexpr char kVariablePrefix[] = "87=";
constexpr int kPrefixLength = 3;

bool StartsWithPrefix(const char* entry) {
    for (int i = 0; i < kPrefixLength; ++i)
        if (entry[i] != kVariablePrefix[i]) return false;
    return true;
}

// The first entry that begins with "87=" decides; entry(i) gives the strings in order
// and a null pointer past the last.
template <class Entry>
std::uint8_t ChooseFrom(Entry entry) {
#if CIRCLE_HAVE_X87
    for (std::size_t i = 0; const char* string = entry(i); ++i) {
        if (!StartsWithPrefix(string)) continue;
        const char answer = string[kPrefixLength];
        return (answer == 'Y' || answer == 'y') ? kClass80387 : kClassSoftware;
    }
    // Every x86 processor the program runs on has an x87 unit of the 80387 class or later.
    return kClass80387;
#else
    (void)entry;
    (void)StartsWithPrefix;
    return kClassSoftware;
#endif
}

}  // namespace

std::uint8_t ChooseFpuClass(const char* const* environment) {
    return ChooseFrom([environment](std::size_t i) { return environment == nullptr ? nullptr : environment[i]; });
}

void ArithmeticSetup() {
    FpuClass = ChooseFrom(platform->environmentEntry);
    FpuControlWord = FpuClass == kClass80387 ? kControlWord80387 : kControlWordEarly;
    if (FpuClass == kClassSoftware) {
        StackFloor = kSoftwareStackFloor;
        SoftUnit::ClearFlags();
        return;
    }
#if CIRCLE_HAVE_X87
    static_assert((kControlWordEarly & kPrecisionAndRoundingFields) == kX87PrecisionAndRounding &&
                  (kControlWord80387 & kPrecisionAndRoundingFields) == kX87PrecisionAndRounding);
    X87Unit::LoadControlWord();
    X87Unit::ClearFlags();
#endif
}

}  // namespace circle
