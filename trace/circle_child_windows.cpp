// circle's runs as child processes on Windows: this executable started again with
// kRunCircleOption, in the fresh directory and with its standard output on a file there.
// WaitForMultipleObjects waits for at most 64 of them at once.
#include <windows.h>

#include <cstdio>

#include "solver/program.h"
#include "trace/circle_child.h"

namespace circle {
namespace {

// StartCircle makes the scratch directory, copies the input into it and has Spawn create the
// output file and the process. The process handle kept in the child's slot is what AwaitCircle
// waits on, and closes once it has the exit code. A failed start removes the directory with
// whatever was already put in it.
constexpr char kDirectoryPrefix[] = "cex";

// A fresh directory under the system's temporary directory.
bool MakeDirectory(char* directory) {
    char temporary[MAX_PATH + 1];
    if (GetTempPathA(sizeof temporary, temporary) == 0) return false;
    // With 0 as its number, this call picks an unused name and creates a file by it. That file
    // must be deleted before a directory can take the name.
    if (GetTempFileNameA(temporary, kDirectoryPrefix, 0, directory) == 0) return false;
    DeleteFileA(directory);
    return CreateDirectoryA(directory, nullptr) != 0;
}

const char* Spawn(CircleChild& child) {
    char self[kPathSize];
    char path[kPathSize];
    const DWORD selfLength = GetModuleFileNameA(nullptr, self, sizeof self);
    // A path that was cut gives a length equal to the buffer size, so it is refused here too.
    if (selfLength == 0 || selfLength >= sizeof self) return "cannot start a process";
    // TRUE makes the file handle inheritable; without it the child could not write to it.
    SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
    if (!JoinPath(path, child.directory, kRunStdoutName)) return "path too long";
    const HANDLE out = CreateFileA(path, GENERIC_WRITE, 0, &inherited, CREATE_ALWAYS, 0, nullptr);
    if (out == INVALID_HANDLE_VALUE) return "cannot make a scratch directory";
    // The longest path, 4095 characters, with two quotes, a space, the 12-character option and the
    // NUL takes 4111 of the 4128 bytes.
    char commandLine[kPathSize + 32];
    std::snprintf(commandLine, sizeof commandLine, "\"%s\" %s", self, kRunCircleOption);
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = out;
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION process{};
    const BOOL started =
        CreateProcessA(self, commandLine, nullptr, nullptr, TRUE, 0, nullptr, child.directory, &startup, &process);
    // The file was opened with no sharing, so ReadBack can open it only when the parent's copy is
    // closed as well as the child's. Closing it now also keeps later children from inheriting it.
    CloseHandle(out);
    if (!started) return "cannot start a process";
    CloseHandle(process.hThread);
    child.process = reinterpret_cast<std::intptr_t>(process.hProcess);
    child.running = true;
    return nullptr;
}

}  // namespace

int AvailableProcessors() {
    SYSTEM_INFO info{};
    GetSystemInfo(&info);
    const int count = static_cast<int>(info.dwNumberOfProcessors);
    if (count < 1) return 1;
    // The default number of jobs thus never exceeds what one wait can watch.
    return count < MAXIMUM_WAIT_OBJECTS ? count : MAXIMUM_WAIT_OBJECTS;
}

const char* StartCircle(const char* input, CircleChild& child) {
    if (!MakeDirectory(child.directory)) return "cannot make a scratch directory";
    char copy[kPathSize];
    const char* failure = nullptr;
    if (!JoinPath(copy, child.directory, kInputName) || !CopyFileA(input, copy, TRUE)) failure = "cannot be read";
    if (failure == nullptr) failure = Spawn(child);
    if (failure != nullptr) RemoveRunDirectory(child.directory);
    return failure;
}

int AwaitCircle(CircleChild* children, int count) {
    HANDLE handles[MAXIMUM_WAIT_OBJECTS];
    int indices[MAXIMUM_WAIT_OBJECTS];
    DWORD waiting = 0;
    for (int i = 0; i < count && waiting < MAXIMUM_WAIT_OBJECTS; ++i) {
        if (!children[i].running) continue;
        handles[waiting] = reinterpret_cast<HANDLE>(children[i].process);
        // Ended children are skipped, so positions differ from indices: with children 0 and 2
        // running, indices holds 0, 2, and a wait result of WAIT_OBJECT_0 + 1 means child 2.
        indices[waiting++] = i;
    }
    if (waiting == 0) return -1;
    const DWORD ended = WaitForMultipleObjects(waiting, handles, FALSE, INFINITE);
    // WAIT_FAILED is the largest DWORD, so a failed wait also ends here.
    if (ended >= WAIT_OBJECT_0 + waiting) return -1;
    CircleChild& child = children[indices[ended - WAIT_OBJECT_0]];
    DWORD status = 0;
    child.status = GetExitCodeProcess(handles[ended - WAIT_OBJECT_0], &status) ? static_cast<int>(status) : -1;
    // The exit code has to be read before this, as the handle is gone afterwards; clearing running
    // keeps it out of the next wait.
    CloseHandle(handles[ended - WAIT_OBJECT_0]);
    child.running = false;
    return indices[ended - WAIT_OBJECT_0];
}

bool ReadBack(const char* path, std::uint8_t* bytes, std::uint16_t room, std::uint16_t* length) {
    *length = 0;
    const HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD got = 0;
    while (*length < room && ReadFile(file, bytes + *length, room - *length, &got, nullptr) && got > 0)
        *length = static_cast<std::uint16_t>(*length + got);
    CloseHandle(file);
    return true;
}

void RemoveFile(const char* path) { DeleteFileA(path); }

// Only an empty directory can be removed, so its files must go first.
void RemoveEmptyDirectory(const char* path) { RemoveDirectoryA(path); }

}  // namespace circle
