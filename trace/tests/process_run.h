// Runs a built executable as a child process in a directory of its own and collects
// what it left: exit status, standard output and standard error.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "runtime/testing/scratch_directory.h"

namespace circle::testing {

struct ProcessResult {
    int status;  // the exit status, or 128 + the signal that ended it
    std::string out;
    std::string err;
};

struct ProcessSetup {
    std::filesystem::path directory;
    // Replaces the "87" variable of this process's environment; empty leaves it unset.
    std::string variable87;
    // Standard output goes to this file instead of being captured (for example /dev/full).
    std::string outputPath;
};

ProcessResult RunProcess(const std::string& executable, const std::vector<std::string>& arguments,
                         const ProcessSetup& setup);

}  // namespace circle::testing
