// A program for circle-trace.exe --judge to judge under Wine, as CIRCLE_STUDENT says:
// - "start-failures": circle.exe as Wine sometimes leaves it under load, its first
//   CIRCLE_START_FAILURES runs ending before the program starts, with status 1, nothing
//   on standard output and Wine's line on standard error; the runs after them are
//   circle's. The runs are counted by the files attempt1, attempt2... that each makes in
//   the directory CIRCLE_ATTEMPTS_DIRECTORY names.
// - "hang": starts itself again as "hang-child" and then waits for ever, as the child
//   does.
// - anything else: circle.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "solver/program.h"

namespace {

constexpr char kWineStartFailure[] = "wine: failed to map the shared user data\n";
constexpr int kMostAttempts = 100;
constexpr UINT kFailureStatus = 1;

// The number of this run, from 1, found by making the first attempt file not yet there.
int ThisAttempt(const char* directory) {
    for (int attempt = 1; attempt <= kMostAttempts; ++attempt) {
        char path[MAX_PATH];
        std::snprintf(path, sizeof path, "%s\\attempt%d", directory, attempt);
        const HANDLE file = ::CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE) {
            ::CloseHandle(file);
            return attempt;
        }
    }
    return kMostAttempts;
}

void FailAsWineDoes() {
    DWORD written = 0;
    ::WriteFile(::GetStdHandle(STD_ERROR_HANDLE), kWineStartFailure, sizeof kWineStartFailure - 1, &written, nullptr);
    ::ExitProcess(kFailureStatus);
}

[[noreturn]] void HangWithAChild() {
    char self[MAX_PATH];
    ::GetModuleFileNameA(nullptr, self, sizeof self);
    ::SetEnvironmentVariableA("CIRCLE_STUDENT", "hang-child");
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (::CreateProcessA(self, nullptr, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
        ::CloseHandle(process.hThread);
        ::CloseHandle(process.hProcess);
    }
    for (;;) ::Sleep(INFINITE);
}

}  // namespace

int main() {
    const char* role = std::getenv("CIRCLE_STUDENT");
    if (role != nullptr && std::strcmp(role, "start-failures") == 0) {
        const char* directory = std::getenv("CIRCLE_ATTEMPTS_DIRECTORY");
        const char* failures = std::getenv("CIRCLE_START_FAILURES");
        if (directory != nullptr && failures != nullptr && ThisAttempt(directory) <= std::atoi(failures))
            FailAsWineDoes();
    }
    if (role != nullptr && std::strcmp(role, "hang") == 0) HangWithAChild();
    if (role != nullptr && std::strcmp(role, "hang-child") == 0)
        for (;;) ::Sleep(INFINITE);
    circle::RunProgram();
}
