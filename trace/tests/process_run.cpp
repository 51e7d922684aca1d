/*
 * Forks a child that runs an executable with its output sent to files, waits for it to end, then
 * reads those files back. The argument and environment strings, and the pointer arrays over them,
 * are built before the fork, so the child has little left to do: change directory, redirect its
 * three standard descriptors and call execve. Capturing in files lets the parent wait first and
 * read later, where a filled pipe could stall the child.
 */
#include "trace/tests/process_run.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>

extern char** environ;

namespace circle::testing {
namespace {

constexpr int kSignalBase = 128;
// Setup failures in the child also end with this status, so a missing directory shows as 127, not
// as an exception.
constexpr int kExecFailed = 127;

std::string ReadCapture(const std::filesystem::path& path) { return ReadFile(path).value_or(""); }

std::vector<std::string> ChildEnvironment(const std::string& variable87) {
    std::vector<std::string> entries;
    for (char** entry = environ; *entry != nullptr; ++entry)
        if (std::strncmp(*entry, "87=", 3) != 0) entries.emplace_back(*entry);
    if (!variable87.empty()) entries.push_back("87=" + variable87);
    return entries;
}

// The pointers lead into the strings, which must outlive them unchanged; the final null ends the
// list for execve.
std::vector<char*> Pointers(std::vector<std::string>& strings) {
    std::vector<char*> pointers;
    for (std::string& s : strings) pointers.push_back(s.data());
    pointers.push_back(nullptr);
    return pointers;
}

void RedirectTo(const std::string& path, int descriptor) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0 || ::dup2(fd, descriptor) < 0) ::_exit(kExecFailed);
    ::close(fd);
}

}  // namespace

ProcessResult RunProcess(const std::string& executable, const std::vector<std::string>& arguments,
                         const ProcessSetup& setup) {
    const ScratchDirectory capture;
    const std::string outPath = setup.outputPath.empty() ? (capture.path() / "out").string() : setup.outputPath;
    const std::string errPath = (capture.path() / "err").string();
    std::vector<std::string> argv{executable};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    std::vector<std::string> envp = ChildEnvironment(setup.variable87);
    std::vector<char*> argPointers = Pointers(argv);
    std::vector<char*> envPointers = Pointers(envp);

    const pid_t child = ::fork();
    if (child < 0) throw std::runtime_error("fork failed");
    if (child == 0) {
        if (::chdir(setup.directory.c_str()) != 0) ::_exit(kExecFailed);
        const int none = ::open("/dev/null", O_RDONLY);
        if (none < 0 || ::dup2(none, 0) < 0) ::_exit(kExecFailed);
        RedirectTo(outPath, 1);
        RedirectTo(errPath, 2);
        ::execve(executable.c_str(), argPointers.data(), envPointers.data());
        ::_exit(kExecFailed);
    }
    int raw = 0;
    if (::waitpid(child, &raw, 0) != child) throw std::runtime_error("waitpid failed");
    // Ended by signal 9, the child gives 128 + 9 = 137.
    const int status = WIFEXITED(raw) ? WEXITSTATUS(raw) : kSignalBase + WTERMSIG(raw);
    return {status, setup.outputPath.empty() ? ReadCapture(outPath) : "", ReadCapture(errPath)};
}

}  // namespace circle::testing
