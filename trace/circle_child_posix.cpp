// circle's runs as forked children: the child is this process, which runs the program
// from its start in the fresh directory.
#include <fcntl.h>
#include <sched.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "solver/program.h"
#include "trace/circle_child.h"

namespace circle {
namespace {

// Each run gets a scratch directory holding a copy of its input, and a forked child that moves
// there before it runs the program. AwaitCircle reaps whichever child ends and finds its slot by
// process id. When a start fails after the directory exists, the directory is removed again; after
// a good start it stays for ReadBack and the removal functions.
constexpr char kDirectoryPattern[] = "circle-expect-XXXXXX";
constexpr char kDefaultTemporary[] = "/tmp";
constexpr mode_t kFileMode = 0644;
constexpr std::size_t kCopyBlock = 65536;

// A write may take only part of the bytes: if 4096 of 65536 go, the next call starts 4096 further
// on with 61440 left. A return of 0 counts as failure, so the loop cannot spin.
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

// Copies every byte of from into a new file to.
const char* CopyFile(const char* from, const char* to) {
    // Static, so 64 KiB stay off the stack; calls share it and must not overlap.
    static std::uint8_t block[kCopyBlock];
    const int in = ::open(from, O_RDONLY | O_CLOEXEC);
    if (in < 0) return "cannot be read";
    const int out = ::open(to, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kFileMode);
    if (out < 0) {
        ::close(in);
        return "cannot copy it to a scratch directory";
    }
    const char* failure = nullptr;
    for (;;) {
        const ssize_t got = ::read(in, block, sizeof block);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) failure = "cannot be read";
        if (got < 0) break;
        if (got == 0) break;
        if (!WriteAll(out, block, static_cast<std::size_t>(got))) {
            failure = "cannot copy it to a scratch directory";
            break;
        }
    }
    ::close(in);
    // Closing can report a write error that came late, so it is checked too, but the first failure
    // is the one kept.
    if (::close(out) != 0 && failure == nullptr) failure = "cannot copy it to a scratch directory";
    return failure;
}

// In the child: standard output to the file beside circle.in, then the program.
[[noreturn]] void RunCircleIn(const char* directory) {
    // _exit skips the exit handlers and stdio buffers copied from the parent, which would
    // otherwise put the parent's pending output out twice.
    if (::chdir(directory) != 0) ::_exit(kChildFailure);
    // The name is relative, so the chdir must come first.
    const int out = ::open(kRunStdoutName, O_WRONLY | O_CREAT | O_TRUNC, kFileMode);
    if (out < 0 || ::dup2(out, STDOUT_FILENO) < 0) ::_exit(kChildFailure);
    ::close(out);
    RunProgram();
}

}  // namespace

int AvailableProcessors() {
    cpu_set_t set;
    CPU_ZERO(&set);
    // The affinity mask counts only processors this process may use; the online count serves when
    // the call fails.
    if (::sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) return CPU_COUNT(&set);
    const long online = ::sysconf(_SC_NPROCESSORS_ONLN);
    return online > 0 ? static_cast<int>(online) : 1;
}

const char* StartCircle(const char* input, CircleChild& child) {
    const char* temporary = std::getenv("TMPDIR");
    if (temporary == nullptr || temporary[0] == '\0') temporary = kDefaultTemporary;
    // mkdtemp replaces the X's in place, so child.directory then holds the real name.
    if (!JoinPath(child.directory, temporary, kDirectoryPattern) || ::mkdtemp(child.directory) == nullptr)
        return "cannot make a scratch directory";
    char copy[kPathSize];
    const char* failure = JoinPath(copy, child.directory, kInputName) ? CopyFile(input, copy) : "path too long";
    if (failure == nullptr) {
        const pid_t pid = ::fork();
        // RunCircleIn never returns, so only the parent goes on from here.
        if (pid == 0) RunCircleIn(child.directory);
        if (pid > 0) {
            child.process = pid;
            child.running = true;
            return nullptr;
        }
        failure = "cannot start a process";
    }
    RemoveRunDirectory(child.directory);
    return failure;
}

int AwaitCircle(CircleChild* children, int count) {
    for (;;) {
        int status = 0;
        // Takes any child of the process; one that matches no running slot is dropped and the wait
        // repeats.
        const pid_t pid = ::waitpid(-1, &status, 0);
        if (pid < 0 && errno == EINTR) continue;
        for (int i = 0; i < count; ++i) {
            if (!children[i].running || children[i].process != pid) continue;
            children[i].running = false;
            // An exit status lies in 0 to 255, so -1 marks a child ended by a signal.
            children[i].status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            return i;
        }
        if (pid < 0) return -1;
    }
}

bool ReadBack(const char* path, std::uint8_t* bytes, std::uint16_t room, std::uint16_t* length) {
    *length = 0;
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    for (;;) {
        const ssize_t got = ::read(fd, bytes + *length, room - *length);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        *length = static_cast<std::uint16_t>(*length + got);
        if (*length == room) break;
    }
    ::close(fd);
    return true;
}

void RemoveFile(const char* path) { ::unlink(path); }

void RemoveEmptyDirectory(const char* path) { ::rmdir(path); }

}  // namespace circle
