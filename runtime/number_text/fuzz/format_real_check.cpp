// WriteReal on every unit against the reference text.
#include <algorithm>
#include <string>
#include <string_view>

#include "runtime/number_text/format_real.h"
#include "runtime/number_text/fuzz/format_real_check.h"
#include "runtime/number_text/fuzz/format_real_oracle.h"
#include "runtime/testing/fake_platform/run_state.h"
#include "runtime/testing/fuzz_support/fuzz_units.h"

namespace circle::fuzz {
namespace {

constexpr std::size_t kInputSize = 14;  // the value, the width, the decimals

// What an output record hands to its transfer routine is held against the expected
// text as it comes, without a copy (a width of thousands of spaces would make the copy
// most of the check's time); only to show a difference is it kept whole.
struct Collector {
    std::string_view expected;
    std::size_t matched;  // bytes that came and matched, or the count that came once one differed
    bool differs;
    std::string* kept;  // all that came, when not null
};
Collector collector{};

std::uint16_t Collect(TextFile& file) {
    const std::string_view bytes(reinterpret_cast<const char*>(file.buffer), file.position);
    if (collector.kept != nullptr) collector.kept->append(bytes);
    if (!collector.differs) collector.differs = collector.expected.substr(collector.matched, bytes.size()) != bytes;
    collector.matched = std::min(collector.matched + bytes.size(), collector.expected.size());
    file.position = 0;
    return 0;
}

// A buffer that holds the longest text, a width of 32767 and more: the record hands it
// over once, at the end, instead of in hundreds of pieces (how the record passes its
// buffer on is the text-file tests' to check, the text is this check's).
std::uint8_t wholeText[0xFFFF];

// An output record whose bytes go to the collector.
void OpenCollector(TextFile& file) {
    AssignName(file, "");
    file.mode = ModeOutput;
    file.buffer = wholeText;
    file.capacity = sizeof wholeText;
    file.transferRoutine = Collect;
}

// WriteReal's text on the unit: "" when it is the expected one, else what is wrong.
template <class Unit>
std::string WrittenOn(Extended x, std::int16_t width, std::int16_t decimals, std::string_view expected,
                      std::string* kept = nullptr) {
    ResetRunState();
    TextFile file{};
    OpenCollector(file);
    collector = {expected, 0, false, kept};
    Unit::ClearFlags();
    WriteReal<Unit>(file, Unit::FromBits(x), width, decimals);
    Collect(file);
    if (IoStatus != 0) return "IoStatus " + std::to_string(IoStatus);
    // FormatReal clears the flags that its own arithmetic raised.
    if (Unit::Flags(Unit::FromBits(Extended{0, 0})) != 0) return "flags left raised";
    if (collector.differs || collector.matched != expected.size()) return "text differs";
    return "";
}

}  // namespace

std::string CheckFormatReal(const std::uint8_t* data, std::size_t size) {
    if (size < kInputSize) return "";
    const Extended x = ProducibleAt(data);
    const auto width = static_cast<std::int16_t>(data[10] | (data[11] << 8));
    const auto decimals = static_cast<std::int16_t>(data[12] | (data[13] << 8));
    std::string referenceFault;
    const std::string expected = WriteRealByTheRules(x, width, decimals, &referenceFault);
    const auto what = [&] {
        return Show(x) + " width " + std::to_string(width) + " decimals " + std::to_string(decimals);
    };
    if (!referenceFault.empty()) return what() + ": " + referenceFault;
    return OnEveryUnit([&]<class Unit>(const char* unit) -> std::string {
        const std::string fault = WrittenOn<Unit>(x, width, decimals, expected);
        if (fault.empty()) return "";
        std::string written;
        WrittenOn<Unit>(x, width, decimals, expected, &written);
        return std::string(unit) + " " + what() + ": " + fault + ": \"" + written + "\", not \"" + expected + "\"";
    });
}

}  // namespace circle::fuzz
