/*
 * Gives a test a directory of its own and helpers that read and write whole files. The constructor
 * claims a randomly named directory, the members work on names inside it, and the destructor
 * removes the tree. Write and Read pass through WriteFile and ReadFile, which report trouble
 * differently: a failed write throws, while a path that is not a regular file reads as nullopt.
 */
#include "runtime/testing/scratch_directory/scratch_directory.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>

namespace circle::testing {

// A name nobody else has taken: create_directory fails on one that exists.
ScratchDirectory::ScratchDirectory() {
    constexpr int kAttempts = 100;
    std::random_device seed;
    std::mt19937_64 random(seed());
    const std::filesystem::path temporary = std::filesystem::temp_directory_path();
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        const std::filesystem::path candidate = temporary / ("circle-test-" + std::to_string(random()));
        // False means the name already exists, so another is drawn; other errors throw at once.
        if (std::filesystem::create_directory(candidate)) {
            path_ = candidate;
            return;
        }
    }
    throw std::runtime_error("cannot create a scratch directory");
}

ScratchDirectory::~ScratchDirectory() {
    std::error_code ignored;
    // The error_code overload reports a failed removal without throwing, since an exception
    // leaving a destructor would terminate the process.
    std::filesystem::remove_all(path_, ignored);
}

void ScratchDirectory::Write(const std::string& name, const std::string& bytes) const {
    WriteFile(path_ / name, bytes);
}

std::string ScratchDirectory::Read(const std::string& name) const { return ReadFile(path_ / name).value_or(""); }

std::vector<std::string> ScratchDirectory::Names() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(path_))
        names.push_back(entry.path().filename().string());
    // Directory iteration has no specified order, so sorting lets tests compare the list directly.
    std::sort(names.begin(), names.end());
    return names;
}

void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

std::optional<std::string> ReadFile(const std::filesystem::path& path) {
    if (!std::filesystem::is_regular_file(path)) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace circle::testing
