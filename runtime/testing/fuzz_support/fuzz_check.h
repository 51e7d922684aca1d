// What the fuzz targets share: a check takes one input's bytes and returns what the code
// under test did wrong on it, or an empty string. The libFuzzer entry (fuzz_entry.cpp)
// and the replay of a target's corpus in every build call the same check.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace circle::fuzz {

using FuzzCheck = std::string (*)(const std::uint8_t* data, std::size_t size);

struct CorpusReplay {
    int inputs;
    std::vector<std::string> faults;  // "file: fault", one for each input its check failed
};

// Every file of the directory through the check.
CorpusReplay ReplayCorpus(const char* directory, FuzzCheck check);

}  // namespace circle::fuzz
