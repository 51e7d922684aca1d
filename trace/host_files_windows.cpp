// The commands' files on Windows: the system's handles, every byte as it is (no text
// mode), a reparse point where a file is written replaced and never followed.
#include <windows.h>

#include <cstring>

#include "runtime/platform/windows/windows_error_codes.h"
#include "trace/host_files.h"
#include "trace/run_output.h"
#include "trace/stop_request.h"

namespace circle {
namespace {

HANDLE SystemHandle(HostFile file) { return reinterpret_cast<HANDLE>(file); }

PathKind KindOfAttributes(DWORD attributes) {
    // Tested first because the invalid value has all its bits set and would pass for a directory
    // below.
    if (attributes == INVALID_FILE_ATTRIBUTES) return PathKind::Missing;
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return PathKind::Directory;
    if ((attributes & FILE_ATTRIBUTE_DEVICE) != 0) return PathKind::Other;
    return PathKind::File;
}

// Any handle other than standard output is taken as standard error.
HANDLE StandardHandle(Handle handle) {
    return ::GetStdHandle(handle == kStandardOutput ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
}

}  // namespace

PathKind KindOf(const char* path) { return KindOfAttributes(::GetFileAttributesA(path)); }

PathKind EntryKindOf(const char* path) {
    const DWORD attributes = ::GetFileAttributesA(path);
    // The link's own attributes decide and its target is not looked at, so a file link whose
    // target is gone still counts as a file.
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0)
        return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? PathKind::Other : PathKind::File;
    return KindOfAttributes(attributes);
}

bool OpenForReading(const char* path, HostFile* file) {
    const HANDLE handle = ::CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                        FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return false;
    // A directory is refused and its handle closed again; *file is set on success alone.
    if (KindOf(path) == PathKind::Directory) {
        ::CloseHandle(handle);
        return false;
    }
    *file = reinterpret_cast<HostFile>(handle);
    return true;
}

bool IsCharacterFile(HostFile file) { return ::GetFileType(SystemHandle(file)) == FILE_TYPE_CHAR; }

long ReadSome(HostFile file, std::uint8_t* bytes, std::size_t count) {
    DWORD got = 0;
    // A successful read of 0 bytes is the end of the file.
    if (::ReadFile(SystemHandle(file), bytes, static_cast<DWORD>(count), &got, nullptr)) return static_cast<long>(got);
    // Asked before the error is judged, so that a pipe broken during a stop is not taken for the
    // end of the input.
    if (StopStatus() != 0) return kReadStopped;
    // A pipe whose writer has gone is at its end.
    return ::GetLastError() == ERROR_BROKEN_PIPE ? 0 : kReadRefused;
}

void CloseHostFile(HostFile file) { ::CloseHandle(SystemHandle(file)); }

HostFile StandardInputFile() { return reinterpret_cast<HostFile>(::GetStdHandle(STD_INPUT_HANDLE)); }

bool WriteNewFile(const char* path, const std::uint8_t* bytes, std::size_t count) {
    // CREATE_NEW fails when the name exists, and the sharing mode 0 keeps others from opening the
    // file until it is closed.
    const HANDLE handle = ::CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                        FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return false;
    bool written = true;
    while (count > 0 && written) {
        DWORD put = 0;
        // A write that succeeds without taking a byte also ends the loop, which would otherwise
        // not advance.
        written = ::WriteFile(handle, bytes, static_cast<DWORD>(count), &put, nullptr) && put > 0;
        bytes += put;
        count -= put;
    }
    // The handle is closed whether or not the writing succeeded, and both results have to be good.
    return ::CloseHandle(handle) && written;
}

// Without the flag the move would fail on a file that is already there.
bool MoveIntoPlace(const char* from, const char* to) { return ::MoveFileExA(from, to, MOVEFILE_REPLACE_EXISTING) != 0; }

bool RemoveName(const char* path) {
    if (::DeleteFileA(path)) return true;
    const DWORD error = ::GetLastError();
    // A missing file or a missing directory above it both mean that nothing is left under the
    // name, which is what the caller asks for.
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

bool MakeDirectories(const char* path) {
    char partial[kPathSize];
    const std::size_t length = std::strlen(path);
    if (length >= sizeof partial) return false;
    std::memcpy(partial, path, length + 1);
    for (std::size_t at = 1; at <= length; ++at) {
        // Both separators end a part. For "C:\\a\\b" the one at 2 follows the colon and is passed
        // over, the one at 4 makes "C:\\a" and the ending zero at 6 makes the whole path.
        if (partial[at] != '/' && partial[at] != '\\' && partial[at] != '\0') continue;
        if (partial[at - 1] == ':') continue;  // a drive's root
        const char kept = partial[at];
        partial[at] = '\0';
        // The error for an existing name comes for a plain file as well, hence the check of the
        // kind after the loop.
        if (!::CreateDirectoryA(partial, nullptr) && ::GetLastError() != ERROR_ALREADY_EXISTS) return false;
        partial[at] = kept;
    }
    return KindOf(path) == PathKind::Directory;
}

bool ListDirectory(const char* path, void (*each)(const char* name, void* context), void* context) {
    char pattern[kPathSize];
    // The search takes a pattern and not a directory, so "*" is joined on; a path with no room for
    // it counts as one that cannot be listed.
    if (!JoinPath(pattern, path, "*")) return false;
    WIN32_FIND_DATAA found{};
    const HANDLE search = ::FindFirstFileA(pattern, &found);
    // A search that matches nothing is an empty directory and succeeds without a call to each.
    if (search == INVALID_HANDLE_VALUE) return ::GetLastError() == ERROR_FILE_NOT_FOUND;
    do {
        if (std::strcmp(found.cFileName, ".") == 0 || std::strcmp(found.cFileName, "..") == 0) continue;
        each(found.cFileName, context);
    } while (::FindNextFileA(search, &found));
    ::FindClose(search);
    return true;
}

RequestCode WriteOutput(Handle handle, const std::uint8_t* bytes, std::size_t count) {
    const HANDLE out = StandardHandle(handle);
    // One call may take part of the bytes, so the rest is offered again until none is left or a
    // write fails.
    while (count > 0) {
        DWORD put = 0;
        if (!::WriteFile(out, bytes, static_cast<DWORD>(count), &put, nullptr)) {
            return CodeForWriteError(::GetLastError());
        }
        if (put == 0) return kCodeShortWrite;
        bytes += put;
        count -= put;
    }
    return 0;
}

// A console that takes the escape that clears the line (the progress needs it).
bool ErrorIsTerminal() {
    const HANDLE error = ::GetStdHandle(STD_ERROR_HANDLE);
    DWORD mode = 0;
    // The first call fails when standard error is a file or a pipe, so a redirected output gives
    // false and no mode is changed.
    return ::GetConsoleMode(error, &mode) != 0 &&
           ::SetConsoleMode(error, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0;
}

bool CurrentDirectory(char* into, std::size_t room) {
    const DWORD length = ::GetCurrentDirectoryA(static_cast<DWORD>(room), into);
    // When the room is too small the call returns the size needed with the ending zero, otherwise
    // the length without it. A path of 10 characters gives 11 for a room of 10, which is refused,
    // and 10 for a room of 11, which fits. Zero is a failure.
    return length > 0 && length < room;
}

}  // namespace circle
