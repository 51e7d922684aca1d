#include "runtime/arithmetic_setup.h"

#include <cstddef>

#include "runtime/platform.h"
#include "runtime/run_frame.h"
#include "runtime/soft_unit.h"
#include "runtime/x87_unit.h"

namespace circle {

std::uint8_t FpuClass = kClassSoftware;
std::uint16_t FpuControlWord = kControlWordEarly;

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
    X87Unit::LoadControlWord(FpuControlWord);
    X87Unit::ClearFlags();
#endif
}

}  // namespace circle
