/*
 * Reads each entry of a corpus directory whole, as binary, and passes it to the check, collecting
 * the faults in the directory's unspecified order.
 */
#include <filesystem>
#include <fstream>
#include <iterator>

#include "runtime/testing/fuzz_support/fuzz_check.h"

namespace circle::fuzz {

CorpusReplay ReplayCorpus(const char* directory, FuzzCheck check) {
    CorpusReplay replay{0, {}};
    for (const auto& entry : std::filesystem::directory_iterator(directory)) {
        std::ifstream in(entry.path(), std::ios::binary);
        const std::vector<std::uint8_t> bytes(std::istreambuf_iterator<char>(in), {});
        if (std::string fault = check(bytes.data(), bytes.size()); !fault.empty())
            replay.faults.push_back(entry.path().filename().string() + ": " + fault);
        // Counts passing and failing inputs alike, so ExpectCorpusPasses can detect a corpus that
        // is too small.
        ++replay.inputs;
    }
    return replay;
}

}  // namespace circle::fuzz
