// StoreReal6 and LoadReal6 on every unit against the exact rounding.
#include <array>
#include <string>

#include "runtime/real6/fuzz/real6_check.h"
#include "runtime/real6/fuzz/real6_oracle.h"
#include "runtime/real6/real_arithmetic.h"
#include "runtime/testing/fake_platform/run_state.h"
#include "runtime/testing/fuzz_support/fuzz_fake_run.h"
#include "runtime/testing/fuzz_support/fuzz_units.h"

namespace circle::fuzz {
namespace {

// Checks one fuzz input: ten bytes give an extended value, and an optional eleventh picks the
// faults already pending when it is stored. The oracle's rounding is compared first with
// ExtendedToReal6, then on every unit with the store, the load back and the rounding kept on the
// unit. The first six bytes are read a second time as a Real6 of their own, which must survive a
// load and a store. An empty string means that no difference was found, any other describes the
// fault.
constexpr std::size_t kValueBytes = 10;
// Message spells this address out as 0000:01EC, so the two must change together.
constexpr Place kStorePlace{0x0000, 0x01EC};
// The faults an earlier operation of the expression may leave pending: selector bits
// 0, 1 and 2 raise invalid, zero divide and overflow.
constexpr std::uint8_t kRaiseInvalid = 1;
constexpr std::uint8_t kRaiseZeroDivide = 2;
constexpr std::uint8_t kRaiseOverflow = 4;

// Raises the faults by real operations: 0/0, 1/0 and the largest finite value squared. The
// quotients and the product are of no interest, only the flags they leave on the unit.
template <class Unit>
void RaisePending(std::uint8_t selector) {
    const auto zero = Unit::FromBits(Opaque(Extended{0, 0}));
    const auto one = Unit::FromBits(Opaque(Extended{kExtendedIntegerBit, kExtendedExponentBias}));
    const auto largest = Unit::FromBits(Opaque(Extended{~std::uint64_t{0}, 0x7FFE}));
    if (selector & kRaiseInvalid) Opaque(Unit::ToBits(Unit::Divide(zero, zero)));
    if (selector & kRaiseZeroDivide) Opaque(Unit::ToBits(Unit::Divide(one, zero)));
    if (selector & kRaiseOverflow) Opaque(Unit::ToBits(Unit::Multiply(largest, largest)));
}

// A pending fault outranks the store's own result, and the order of the tests settles which one is
// reported: selector 6 (zero divide and overflow) gives 200, and selector 4 gives 205 even when
// the value fits.
int ExpectedStatus(const ExpectedReal6& expected, std::uint8_t selector) {
    if (selector & kRaiseInvalid) return 207;
    if (selector & kRaiseZeroDivide) return 200;
    if (selector & kRaiseOverflow) return 205;
    return expected.tooLarge ? 205 : 0;
}

std::string Message(int status) {
    return status == 0 ? "" : "Runtime error " + std::to_string(status) + " at 0000:01EC.\r\n";
}

std::string Where(const char* unit, Extended x) { return std::string(unit) + " store of " + Show(x) + ": "; }

// The flags are cleared before the pending faults are raised; otherwise those left by an earlier
// check would count as pending and change the status.
template <class Unit>
std::string StoreOn(const char* unit, Extended x, std::uint8_t selector, const ExpectedReal6& expected) {
    testing::FakePlatform& fake = FreshFake();
    Unit::ClearFlags();
    RaisePending<Unit>(selector);
    Real6 stored{};
    const int status = StatusOf([&] { stored = StoreReal6<Unit>(Unit::FromBits(x), kStorePlace); });
    const int expectedStatus = ExpectedStatus(expected, selector);
    if (status != expectedStatus) return Where(unit, x) + "status " + std::to_string(status);
    if (testing::Text(fake.directBytes) != Message(status))
        return Where(unit, x) + "message " + testing::Text(fake.directBytes);
    // The run ended with the expected error, so no stored value is left to compare.
    if (status != 0) return "";
    if (stored.bytes != expected.bytes) return Where(unit, x) + "bytes differ";
    const Extended loaded = Unit::ToBits(LoadReal6<Unit>(stored));
    if (!(loaded == expected.value)) return Where(unit, x) + "loads back as " + Show(loaded);
    // The rounding kept on the unit for the expressions that read the variable.
    Unit::ClearFlags();
    bool fits = true;
    const Extended kept = Unit::ToBits(RoundedOnUnit<Unit>(Unit::FromBits(x), fits));
    if (!fits || !(kept == expected.value)) return Where(unit, x) + "kept on the unit as " + Show(kept);
    return "";
}

template <class Unit>
std::string TooLargeKeptOn(const char* unit, Extended x) {
    // Starts true, so only a call that clears it passes.
    bool fits = true;
    RoundedOnUnit<Unit>(Unit::FromBits(x), fits);
    return fits ? std::string(unit) + ": " + Show(x) + " kept as fitting" : "";
}

// Every Real6 with a nonzero exponent byte loads exactly and stores back unchanged.
template <class Unit>
std::string RoundTripOn(const char* unit, const std::array<std::uint8_t, 6>& bytes) {
    Real6 r{bytes};
    const Extended loaded = Unit::ToBits(LoadReal6<Unit>(r));
    if (!(loaded == ValueOfReal6(bytes))) return std::string(unit) + ": Real6 loads as " + Show(loaded);
    // Exponent byte 0 means zero whatever the other five bytes hold, and zero is stored as six
    // zero bytes; 00 12 00 00 00 00 would thus not come back unchanged.
    if (bytes[0] == 0) return "";
    Real6 back{};
    if (!ExtendedToReal6(loaded, &back) || back.bytes != bytes)
        return std::string(unit) + ": Real6 does not store back";
    return "";
}

}  // namespace

std::string CheckReal6(const std::uint8_t* data, std::size_t size) {
    if (size < kValueBytes) return "";
    const Extended x = ProducibleAt(data);
    // Only the low three bits count: 0x0D gives 5, invalid and overflow, for which 207 is
    // expected. Without an eleventh byte nothing is pending.
    const std::uint8_t selector = size > kValueBytes ? data[kValueBytes] & 7 : 0;
    const ExpectedReal6 expected = Real6ByTheRules(x);
    Real6 direct{};
    const bool fits = ExtendedToReal6(x, &direct);
    // The two flags are opposites, so equal values mean that the conversion and the oracle
    // disagree.
    if (fits == expected.tooLarge) return "ExtendedToReal6 of " + Show(x) + (fits ? " fits" : " does not fit");
    if (fits && direct.bytes != expected.bytes) return "ExtendedToReal6 of " + Show(x) + ": bytes differ";
    std::array<std::uint8_t, 6> asReal6{};
    for (std::size_t i = 0; i < asReal6.size(); ++i) asReal6[i] = data[i];
    return OnEveryUnit([&]<class Unit>(const char* unit) {
        if (std::string fault = StoreOn<Unit>(unit, x, selector, expected); !fault.empty()) return fault;
        // StoreOn returns at the error status and never reaches its check of the kept rounding, so
        // a value that is too large is tried on the unit here.
        if (expected.tooLarge)
            if (std::string fault = TooLargeKeptOn<Unit>(unit, x); !fault.empty()) return fault;
        return RoundTripOn<Unit>(unit, asReal6);
    });
}

}  // namespace circle::fuzz
