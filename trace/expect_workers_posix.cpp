/*
 * Spreads the runs over forked processes, each writing fixed-size records to a pipe that the
 * parent reads in turn. StartExpectWorkers comes first, then NextExpectation for index 0, 1, 2 and
 * so on without a gap, since a record does not say which case it belongs to, and EndExpectWorkers
 * last.
 */
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>

#include "trace/case_list.h"
#include "trace/expect_workers.h"
#include "trace/program_run.h"
#include "trace/stop_request.h"

namespace circle {
namespace {

// One result as it crosses the pipe. The failure is a pointer to one of the program's
// own texts, the same in the forked worker as here.
struct Record {
    const char* failure;
    Expectation expectation;
};

struct Worker {
    pid_t process;
    int pipe;
};

Worker workers[kMostRunsAtOnce];
int workerCount = 0;
Record record{};

bool WriteRecord(int fd, const Record& r) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(&r);
    std::size_t left = sizeof r;
    while (left > 0) {
        const ssize_t put = ::write(fd, bytes, left);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return false;
        bytes += put;
        left -= static_cast<std::size_t>(put);
    }
    return true;
}

// A stop interrupts the wait.
bool ReadRecord(int fd, Record& r) {
    // A pipe may hand over a record in pieces, so reading goes on until it is whole. An end before
    // that means that the worker has gone, and gives false.
    auto* bytes = reinterpret_cast<unsigned char*>(&r);
    std::size_t left = sizeof r;
    while (left > 0) {
        const ssize_t got = ::read(fd, bytes, left);
        if (got < 0 && errno == EINTR && StopStatus() == 0) continue;
        if (got <= 0) return false;
        bytes += got;
        left -= static_cast<std::size_t>(got);
    }
    return true;
}

[[noreturn]] void Work(int first, int step, int count, int fd) {
    for (int i = first; i < count; i += step) {
        // A case that failed in collecting still sends a record, with whatever expectation the
        // last run left, to keep the count of records in step.
        record.failure = CaseAt(i).failure != nullptr ? nullptr : Expect(CaseAt(i).path, record.expectation);
        if (!WriteRecord(fd, record)) break;
    }
    ::_exit(0);
}

}  // namespace

bool StartExpectWorkers(int jobs, int count) {
    workerCount = 0;
    if (jobs > kMostRunsAtOnce) jobs = kMostRunsAtOnce;
    if (jobs > count) jobs = count;
    if (jobs < 2) return false;
    for (int k = 0; k < jobs; ++k) {
        int ends[2];
        if (::pipe2(ends, O_CLOEXEC) != 0) break;
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::close(ends[0]);
            // These read ends were inherited from the parent. Kept open here, they would leave an
            // earlier worker's pipe with a reader after the parent had gone.
            for (int j = 0; j < workerCount; ++j) ::close(workers[j].pipe);
            Work(k, jobs, count, ends[1]);
        }
        ::close(ends[1]);
        if (pid < 0) {
            ::close(ends[0]);
            break;
        }
        workers[workerCount++] = Worker{pid, ends[0]};
    }
    // All or none: each worker already steps by jobs, so with fewer of them some cases would never
    // be computed.
    if (workerCount == jobs) return true;
    EndExpectWorkers();
    return false;
}

bool NextExpectation(int index, Expectation& e, const char** failure) {
    // With 3 workers, index 7 is read from worker 1, as its third record after 1 and 4.
    if (!ReadRecord(workers[index % workerCount].pipe, record)) return false;
    e = record.expectation;
    *failure = record.failure;
    return true;
}

void EndExpectWorkers() {
    // Killed before the wait, as a worker may be blocked on a full pipe and would not end by
    // itself.
    for (int k = 0; k < workerCount; ++k) ::kill(workers[k].process, SIGKILL);
    for (int k = 0; k < workerCount; ++k) {
        ::close(workers[k].pipe);
        while (::waitpid(workers[k].process, nullptr, 0) < 0 && errno == EINTR) {
        }
    }
    workerCount = 0;
}

}  // namespace circle
