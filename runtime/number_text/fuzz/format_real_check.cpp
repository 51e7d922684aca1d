// WriteReal on every unit against the reference text.
#include <string>

#include "runtime/number_text/format_real.h"
#include "runtime/number_text/fuzz/format_real_check.h"
#include "runtime/number_text/fuzz/format_real_oracle.h"
#include "runtime/testing/fuzz_units.h"
#include "runtime/testing/run_state.h"

namespace circle::fuzz {
namespace {

constexpr std::size_t kInputSize = 14;  // the value, the width, the decimals

// What an output record handed to its transfer routine.
std::string written;

std::uint16_t Collect(TextFile& file) {
    written.append(reinterpret_cast<const char*>(file.buffer), file.position);
    file.position = 0;
    return 0;
}

// An output record whose bytes go to `written`.
void OpenCollector(TextFile& file) {
    AssignName(file, "");
    file.mode = ModeOutput;
    file.transferRoutine = Collect;
}

template <class Unit>
std::string WrittenOn(Extended x, std::int16_t width, std::int16_t decimals) {
    ResetRunState();
    TextFile file{};
    OpenCollector(file);
    written.clear();
    Unit::ClearFlags();
    WriteReal<Unit>(file, Unit::FromBits(x), width, decimals);
    Collect(file);
    if (IoStatus != 0) return "IoStatus " + std::to_string(IoStatus);
    // FormatReal clears the flags that its own arithmetic raised.
    if (Unit::Flags(Unit::FromBits(Extended{0, 0})) != 0) return "flags left raised";
    return "";
}

}  // namespace

std::string CheckFormatReal(const std::uint8_t* data, std::size_t size) {
    if (size < kInputSize) return "";
    Extended x = ExtendedAt(data);
    // Only values an operation can produce: an unnormal is taken with its integer bit set.
    if (IsNormalExponent(ExponentField(x))) x.significand |= kExtendedIntegerBit;
    const auto width = static_cast<std::int16_t>(data[10] | (data[11] << 8));
    const auto decimals = static_cast<std::int16_t>(data[12] | (data[13] << 8));
    std::string referenceFault;
    const std::string expected = WriteRealByTheRules(x, width, decimals, &referenceFault);
    const auto what = [&] {
        return Show(x) + " width " + std::to_string(width) + " decimals " + std::to_string(decimals);
    };
    if (!referenceFault.empty()) return what() + ": " + referenceFault;
    return OnEveryUnit([&]<class Unit>(const char* unit) -> std::string {
        if (std::string fault = WrittenOn<Unit>(x, width, decimals); !fault.empty()) return unit + (": " + fault);
        if (written != expected)
            return std::string(unit) + " " + what() + ": \"" + written + "\", not \"" + expected + "\"";
        return "";
    });
}

}  // namespace circle::fuzz
