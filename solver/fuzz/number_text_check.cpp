// Reads n from circle.in bytes as the program does, on the in-memory platform, and holds
// the outcome against the rules.
#include <algorithm>
#include <cstring>
#include <string>

#include "runtime/testing/fake_platform/run_state.h"
#include "runtime/testing/fuzz_support/fuzz_fake_run.h"
#include "runtime/text_file/text_file.h"
#include "solver/fuzz/number_text_check.h"
#include "solver/fuzz/number_text_oracle.h"
#include "solver/program.h"

namespace circle::fuzz {
namespace {

constexpr char kMessage106[] = "Runtime error 106 at 0000:0059.\r\n";
constexpr char kMessage201[] = "Runtime error 201 at 0000:004C.\r\n";

// The bytes the record took from the file: what the reads handed it, less what its
// buffer still holds unread.
std::size_t Consumed(const testing::FakePlatform& fake, std::size_t size) {
    const auto reads =
        static_cast<std::size_t>(std::count(fake.requests.begin(), fake.requests.end(), testing::RequestKind::Read));
    return std::min(size, reads * kBufferSize) - (StdInput.limit - StdInput.position);
}

}  // namespace

std::string CheckNumberText(const std::uint8_t* data, std::size_t size) {
    testing::FakePlatform& fake = FreshFake();
    fake.files[kInputName].bytes.assign(data, data + size);
    // ReadInput returns on a good n; a failed check ends the run.
    const int status = StatusOf([] { ReadInput(); });
    const ExpectedRead expected = ReadByTheRules(data, size);
    if (status != expected.status)
        return "status " + std::to_string(status) + ", not " + std::to_string(expected.status);
    if (status == 0 && n != expected.n) return "n " + std::to_string(n) + ", not " + std::to_string(expected.n);
    const char* expectedMessage = status == 0 ? "" : status == 106 ? kMessage106 : kMessage201;
    if (!std::equal(fake.directBytes.begin(), fake.directBytes.end(), expectedMessage,
                    expectedMessage + std::strlen(expectedMessage)))
        return "message \"" + testing::Text(fake.directBytes) + "\"";
    if (const std::size_t consumed = Consumed(fake, size); consumed != expected.consumed)
        return "consumed " + std::to_string(consumed) + " bytes, not " + std::to_string(expected.consumed);
    if (!fake.openHandles().empty()) return "circle.in left open";
    if (fake.files.size() != 1 || fake.files.begin()->second.bytes.size() != size) return "a file was written";
    return "";
}

}  // namespace circle::fuzz
