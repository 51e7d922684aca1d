// The table in parts computed by forked children, each into a file of its own; the
// parent then interleaves their rows back into the order of n. A break ends the table
// at once: each child takes it at its next row, and the parent, which looks for it
// while it waits, ends the children and then the run with 255. A part that fails (a
// break that reached that child alone among them) ends the others and the table with 1.
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "runtime/frame/break_request.h"
#include "runtime/frame/termination.h"
#include "trace/results_table.h"
#include "trace/run_output.h"
#include "trace/trace.h"

namespace circle {
namespace {

constexpr int kMaxParts = 256;
constexpr std::uint16_t kBlockSize = 4096;
constexpr char kPartPattern[] = "circle-table-XXXXXX";
constexpr char kDefaultTemporary[] = "/tmp";
constexpr int kFailedStatus = 1;
constexpr std::int32_t kTableRows = 65536;  // n = -32768 to 32767
// How long the parent sleeps between its looks at the children and the break record; a
// break cuts the sleep short.
constexpr int kWaitSliceMilliseconds = 20;

// The rows of one part, read back line by line.
struct PartReader {
    int fd;
    std::uint8_t block[kBlockSize];
    std::uint16_t position;
    std::uint16_t limit;

    // The next row into line; false at the end of the part.
    bool NextRow(TraceLine& line) {
        line.length = 0;
        for (;;) {
            if (position == limit && !Refill()) return false;
            const std::uint8_t byte = block[position++];
            line.Put(&byte, 1);
            if (byte == '\n') return true;
        }
    }
    bool Refill() {
        const ssize_t got = ::read(fd, block, kBlockSize);
        position = 0;
        limit = got > 0 ? static_cast<std::uint16_t>(got) : 0;
        return got > 0;
    }
};

PartReader parts[kMaxParts];

// In a child: the rows of its part, gathered in blocks and written to its file.
int partFd = -1;
std::uint8_t pending[kBlockSize];
std::uint16_t pendingLength = 0;

bool WriteBlock() {
    std::uint16_t done = 0;
    while (done < pendingLength) {
        const ssize_t put = ::write(partFd, pending + done, pendingLength - done);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return false;
        done = static_cast<std::uint16_t>(done + put);
    }
    pendingLength = 0;
    return true;
}

void PutRow(const TraceLine& row) {
    CheckBreakRequest();
    if (pendingLength + row.length > kBlockSize && !WriteBlock()) Terminate(kFailedStatus);
    for (std::uint16_t i = 0; i < row.length; ++i) pending[pendingLength++] = row.bytes[i];
}

[[noreturn]] void ComputePart(int index, int count, int fd) {
    partFd = fd;
    WriteTableRows(index, count, PutRow);
    Terminate(WriteBlock() ? 0 : kFailedStatus);
}

// A file that no name reaches: the parent and its child share it.
int AnonymousFile() {
    const char* temporary = std::getenv("TMPDIR");
    if (temporary == nullptr || temporary[0] == '\0') temporary = kDefaultTemporary;
    char path[kPathSize];
    const int length = std::snprintf(path, sizeof path, "%s/%s", temporary, kPartPattern);
    if (length <= 0 || length >= kPathSize) return -1;
    const int fd = ::mkstemp(path);
    if (fd >= 0) ::unlink(path);
    return fd;
}

// The children still running, by their process ids; 0 for one that has ended.
pid_t running[kMaxParts];

// Reaps the children that have ended; false when one of them failed.
bool ReapEnded(int count, int& left) {
    bool allWell = true;
    for (int i = 0; i < count; ++i) {
        if (running[i] == 0) continue;
        int status = 0;
        const pid_t ended = ::waitpid(running[i], &status, WNOHANG);
        if (ended == 0 || (ended < 0 && errno == EINTR)) continue;
        running[i] = 0;
        --left;
        if (ended < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) allWell = false;
    }
    return allWell;
}

// Kills the children still running and reaps them.
void EndChildren(int count) {
    for (int i = 0; i < count; ++i)
        if (running[i] > 0) ::kill(running[i], SIGKILL);
    for (int i = 0; i < count; ++i) {
        if (running[i] <= 0) continue;
        while (::waitpid(running[i], nullptr, 0) < 0 && errno == EINTR) {
        }
        running[i] = 0;
    }
}

void CloseParts(int count) {
    for (int i = 0; i < count; ++i)
        if (parts[i].fd >= 0) ::close(parts[i].fd);
}

// Waits until every child has ended well. A break ends the children and the run; a
// child that fails ends the others, and the wait is false.
bool AwaitAll(int count) {
    int left = count;
    while (left > 0) {
        if (BreakRequested()) {
            EndChildren(count);
            CloseParts(count);
            CheckBreakRequest();
        }
        if (!ReapEnded(count, left)) {
            EndChildren(count);
            return false;
        }
        if (left > 0) ::poll(nullptr, 0, kWaitSliceMilliseconds);
    }
    return true;
}

}  // namespace

// The parts' files are unlinked as soon as they are made: they go with the last process
// that holds them open, however the table ends.
int WriteTable(int jobs) {
    const int count = jobs < kMaxParts ? jobs : kMaxParts;
    for (int i = 0; i < count; ++i) {
        running[i] = 0;
        parts[i] = PartReader{AnonymousFile(), {}, 0, 0};
        if (parts[i].fd < 0) {
            EndChildren(i);
            return kFailedStatus;
        }
        running[i] = ::fork();
        if (running[i] == 0) ComputePart(i, count, parts[i].fd);
        if (running[i] < 0) {
            EndChildren(i);
            return kFailedStatus;
        }
    }
    if (!AwaitAll(count)) return kFailedStatus;
    for (int i = 0; i < count; ++i) ::lseek(parts[i].fd, 0, SEEK_SET);
    TraceLine row{};
    std::int32_t rows = 0;
    while (parts[rows % count].NextRow(row)) {
        SendLine(row);
        ++rows;
    }
    for (int i = 0; i < count; ++i) ::close(parts[i].fd);
    return rows == kTableRows ? 0 : kFailedStatus;
}

}  // namespace circle
