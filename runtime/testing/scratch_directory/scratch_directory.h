// A fresh directory for one test case, and the file helpers the process tests share.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace circle::testing {

// A fresh empty directory under the system's temporary directory, removed with
// everything in it when the object goes.
class ScratchDirectory {
  public:
    ScratchDirectory();
    ~ScratchDirectory();
    ScratchDirectory(const ScratchDirectory&) = delete;
    ScratchDirectory& operator=(const ScratchDirectory&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }
    void Write(const std::string& name, const std::string& bytes) const;
    // The file's bytes; empty when it is absent.
    std::string Read(const std::string& name) const;
    // The names in the directory, sorted.
    std::vector<std::string> Names() const;

  private:
    std::filesystem::path path_;
};

void WriteFile(const std::filesystem::path& path, const std::string& bytes);
// The file's bytes, or nothing when it is absent or not a regular file.
std::optional<std::string> ReadFile(const std::filesystem::path& path);

}  // namespace circle::testing
