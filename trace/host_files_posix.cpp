/*
 * Carries out the file operations with plain system calls. A call that a signal interrupts is
 * repeated; in opening, reading and output a requested stop ends the repeating, while WriteAll
 * carries on so that a file being written is finished. Failures come back as false, a negative
 * count or a request code, and nothing is printed here.
 */
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "runtime/platform/linux/errno_codes.h"
#include "trace/host_files.h"
#include "trace/stop_request.h"

namespace circle {
namespace {

constexpr mode_t kFileMode = 0666;
constexpr mode_t kDirectoryMode = 0777;
constexpr std::size_t kLongestPath = 4096;

PathKind KindOfStatus(const struct stat& status) {
    if (S_ISREG(status.st_mode)) return PathKind::File;
    if (S_ISDIR(status.st_mode)) return PathKind::Directory;
    return PathKind::Other;
}

bool WriteAll(int fd, const std::uint8_t* bytes, std::size_t count) {
    while (count > 0) {
        const ssize_t put = ::write(fd, bytes, count);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return false;
        bytes += put;
        count -= static_cast<std::size_t>(put);
    }
    return true;
}

int Descriptor(HostFile file) { return static_cast<int>(file); }

bool IsCharacter(int fd) {
    struct stat status {};
    return ::fstat(fd, &status) == 0 && S_ISCHR(status.st_mode);
}

}  // namespace

PathKind KindOf(const char* path) {
    struct stat status {};
    // An error such as a denied permission gives Other, so a path that may well exist is not
    // called missing.
    if (::stat(path, &status) != 0) return errno == ENOENT || errno == ENOTDIR ? PathKind::Missing : PathKind::Other;
    return KindOfStatus(status);
}

PathKind EntryKindOf(const char* path) {
    struct stat status {};
    if (::lstat(path, &status) != 0) return PathKind::Missing;
    if (!S_ISLNK(status.st_mode)) return KindOfStatus(status);
    // The entry is a link: KindOf follows it, and a dangling link or a link to a directory ends as
    // Other.
    return KindOf(path) == PathKind::File ? PathKind::File : PathKind::Other;
}

bool OpenForReading(const char* path, HostFile* file) {
    for (;;) {
        const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
        if (fd >= 0) {
            *file = fd;
            return true;
        }
        if (errno != EINTR || StopStatus() != 0) return false;
    }
}

bool IsCharacterFile(HostFile file) { return IsCharacter(Descriptor(file)); }

long ReadSome(HostFile file, std::uint8_t* bytes, std::size_t count) {
    for (;;) {
        const ssize_t got = ::read(Descriptor(file), bytes, count);
        if (got >= 0) return static_cast<long>(got);
        if (errno != EINTR) return kReadRefused;
        if (StopStatus() != 0) return kReadStopped;
    }
}

void CloseHostFile(HostFile file) { ::close(Descriptor(file)); }

HostFile StandardInputFile() { return STDIN_FILENO; }

bool WriteNewFile(const char* path, const std::uint8_t* bytes, std::size_t count) {
    // O_EXCL makes the open fail when the name is taken, even by a dangling link, so an existing
    // file is neither opened nor shortened.
    const int fd = ::open(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kFileMode);
    if (fd < 0) return false;
    const bool written = WriteAll(fd, bytes, count);
    // close stands first so that it runs after a failed write too; its own result counts because a
    // system may report a write error as late as that.
    return ::close(fd) == 0 && written;
}

bool MoveIntoPlace(const char* from, const char* to) { return ::rename(from, to) == 0; }

// unlink takes away a link itself and leaves its target alone.
bool RemoveName(const char* path) { return ::unlink(path) == 0 || errno == ENOENT; }

bool MakeDirectories(const char* path) {
    char partial[kLongestPath];
    const std::size_t length = std::strlen(path);
    if (length >= sizeof partial) return false;
    std::memcpy(partial, path, length + 1);
    // Starts at 1 so that the leading slash of an absolute path is not cut to an empty name.
    // "/a/b" makes "/a", then "/a/b" at the ending zero.
    for (std::size_t at = 1; at <= length; ++at) {
        if (partial[at] != '/' && partial[at] != '\0') continue;
        const char kept = partial[at];
        partial[at] = '\0';
        // EEXIST is also what a plain file of that name gives; the check after the loop finds that
        // out for the last part.
        if (::mkdir(partial, kDirectoryMode) != 0 && errno != EEXIST) return false;
        partial[at] = kept;
    }
    return KindOf(path) == PathKind::Directory;
}

bool ListDirectory(const char* path, void (*each)(const char* name, void* context), void* context) {
    DIR* directory = ::opendir(path);
    if (directory == nullptr) return false;
    while (const dirent* entry = ::readdir(directory)) {
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
        each(entry->d_name, context);
    }
    ::closedir(directory);
    return true;
}

RequestCode WriteOutput(Handle handle, const std::uint8_t* bytes, std::size_t count) {
    while (count > 0) {
        const ssize_t put = ::write(handle, bytes, count);
        // An interrupted write is repeated unless a stop was requested; in that case it falls
        // through to the return of kCodeWriteFault.
        if (put < 0 && errno == EINTR && StopStatus() == 0) continue;
        // Records the stop and goes on, so the caller gets a code for this write and also finds
        // StopStatus set.
        if (put < 0 && errno == EPIPE) RequestPipeStop();
        // A full disk or a file-size limit takes fewer bytes, as the run-time's writes report it.
        if (put < 0 && IsFullDisk(errno) && !IsCharacter(handle)) return kCodeShortWrite;
        if (put < 0) return errno == EINTR ? kCodeWriteFault : CodeForErrno(errno, Request::Write);
        // A write that takes nothing is reported, since repeating it could loop for ever.
        if (put == 0) return kCodeShortWrite;
        bytes += put;
        count -= static_cast<std::size_t>(put);
    }
    return 0;
}

bool ErrorIsTerminal() { return ::isatty(STDERR_FILENO) == 1; }

bool CurrentDirectory(char* into, std::size_t room) { return ::getcwd(into, room) != nullptr; }

}  // namespace circle
