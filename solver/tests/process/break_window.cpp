// Measures the window from exec to the break handler: how long after its execve an
// executable first has a handler for SIGINT, during which a break still meets the
// system's default and ends the process by the signal.
//   break_window RUNS EXECUTABLE [ARGUMENT...]
// Each run forks a child that notes the time and execs EXECUTABLE with the arguments in
// the current directory, its standard output and error on /dev/null; the parent reads
// the child's /proc status again and again until it shows SIGINT caught, notes the time,
// and kills the child. Prints the runs' median, 90th percentile and largest window in
// microseconds; each figure is an upper bound by the time one look at the status takes,
// printed too.
#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr std::uint64_t kBreakBit = std::uint64_t{1} << (SIGINT - 1);
constexpr char kCaughtField[] = "SigCgt:";
constexpr int kHex = 16;
constexpr std::size_t kStatusRoom = 4096;
constexpr int kPercentile = 90;
constexpr int kHundred = 100;

std::int64_t NowNanoseconds() {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return std::int64_t{now.tv_sec} * 1000000000 + now.tv_nsec;
}

// Whether the status text shows SIGINT caught; false too when it cannot be read.
bool BreakCaught(int status) {
    char text[kStatusRoom];
    const ssize_t got = ::pread(status, text, sizeof text - 1, 0);
    if (got <= 0) return false;
    text[got] = '\0';
    const char* field = std::strstr(text, kCaughtField);
    if (field == nullptr) return false;
    const std::uint64_t caught = std::strtoull(field + sizeof kCaughtField - 1, nullptr, kHex);
    return (caught & kBreakBit) != 0;
}

struct Window {
    double microseconds;
    double lookMicroseconds;  // how long the last look took
};

// One run; false when the child ended before it caught SIGINT.
bool MeasureOnce(char** command, std::int64_t* execTime, Window& window) {
    int go[2];
    if (::pipe(go) != 0) return false;
    const pid_t pid = ::fork();
    if (pid == 0) {
        char byte = 0;
        ::close(go[1]);
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, STDOUT_FILENO);
        ::dup2(null, STDERR_FILENO);
        if (::read(go[0], &byte, 1) != 1) ::_exit(1);
        *execTime = NowNanoseconds();
        ::execv(command[0], command);
        ::_exit(127);
    }
    ::close(go[0]);
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%d/status", static_cast<int>(pid));
    const int status = ::open(path, O_RDONLY | O_CLOEXEC);
    const char byte = 1;
    bool caught = false;
    if (status >= 0 && ::write(go[1], &byte, 1) == 1) {
        siginfo_t info{};
        for (;;) {
            const std::int64_t before = NowNanoseconds();
            caught = BreakCaught(status);
            const std::int64_t after = NowNanoseconds();
            if (caught) {
                window = {static_cast<double>(after - *execTime) / 1000.0,
                          static_cast<double>(after - before) / 1000.0};
                break;
            }
            info.si_pid = 0;
            if (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT | WNOHANG) == 0 && info.si_pid != 0)
                break;
        }
    }
    ::close(go[1]);
    if (status >= 0) ::close(status);
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    return caught;
}

double At(const std::vector<double>& sorted, int percent) {
    return sorted[std::min(sorted.size() - 1, sorted.size() * static_cast<std::size_t>(percent) / kHundred)];
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: break_window RUNS EXECUTABLE [ARGUMENT...]\n");
        return 2;
    }
    const int runs = std::atoi(argv[1]);
    auto* execTime = static_cast<std::int64_t*>(
        ::mmap(nullptr, sizeof(std::int64_t), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0));
    if (execTime == MAP_FAILED || runs <= 0) return 1;
    std::vector<double> windows;
    double longestLook = 0;
    int uncaught = 0;
    for (int i = 0; i < runs; ++i) {
        Window window{};
        if (!MeasureOnce(argv + 2, execTime, window)) {
            ++uncaught;
            continue;
        }
        windows.push_back(window.microseconds);
        longestLook = std::max(longestLook, window.lookMicroseconds);
    }
    if (windows.empty()) {
        std::printf("%d runs: SIGINT never caught\n", runs);
        return 1;
    }
    std::sort(windows.begin(), windows.end());
    std::printf(
        "%d runs (%d ended before catching SIGINT): exec to handler median %.0f us, 90%% %.0f us, "
        "largest %.0f us (one look at the status up to %.0f us)\n",
        runs, uncaught, At(windows, kHundred / 2), At(windows, kPercentile), windows.back(), longestLook);
    return 0;
}
