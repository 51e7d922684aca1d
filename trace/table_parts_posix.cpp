// The table in parts computed by forked children, each into a file of its own; the
// parent then interleaves their rows back into the order of n.
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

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

bool AwaitAll(const pid_t* pids, int count) {
    bool allWell = true;
    for (int i = 0; i < count; ++i) {
        int status = 0;
        while (::waitpid(pids[i], &status, 0) < 0)
            if (errno != EINTR) return false;
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) allWell = false;
    }
    return allWell;
}

}  // namespace

int WriteTable(int jobs) {
    const int count = jobs < kMaxParts ? jobs : kMaxParts;
    pid_t pids[kMaxParts];
    for (int i = 0; i < count; ++i) {
        parts[i] = PartReader{AnonymousFile(), {}, 0, 0};
        if (parts[i].fd < 0) return kFailedStatus;
        pids[i] = ::fork();
        if (pids[i] == 0) ComputePart(i, count, parts[i].fd);
        if (pids[i] < 0) return kFailedStatus;
    }
    if (!AwaitAll(pids, count)) return kFailedStatus;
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
