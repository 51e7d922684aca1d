// The divide fault on the operating system's platform, in a child process of its own:
// only a SIGFPE the processor raised for an integer division ends the run with 200; one
// sent by a process keeps its default action.
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

#include "runtime/frame/start_up.h"
#include "runtime/platform/platform.h"
#include "runtime/testing/scratch_directory/scratch_directory.h"

namespace circle {
namespace {

using testing::ReadFile;
using testing::ScratchDirectory;

// In the child: standard output to the file, no core dump, and the run started on the
// operating system's platform, which takes over the events.
void TakeOverWithOutputTo(const std::string& path) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(fd, kStandardOutput);
    const rlimit noCore{0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore);
    StartUp();
}

#if defined(__x86_64__) || defined(__i386__)
TEST(DivideFaultDeathTest, AnIntegerDivisionByZeroEndsTheRunWith200) {
    ScratchDirectory dir;
    const std::string out = (dir / "stdout").string();
    EXPECT_EXIT(
        {
            TakeOverWithOutputTo(out);
            int dividend = 1;
            const int divisor = 0;
            __asm__ volatile("cltd\n\tidivl %1" : "+a"(dividend) : "r"(divisor) : "edx");
        },
        ::testing::ExitedWithCode(200), "");
    const std::string message = ReadFile(out).value_or("");
    EXPECT_EQ(message.size(), 33U);
    EXPECT_EQ(message.substr(0, 21), "Runtime error 200 at ");
}
#endif

TEST(DivideFaultDeathTest, ASigfpeSentByAProcessKeepsItsDefaultAction) {
    ScratchDirectory dir;
    const std::string out = (dir / "stdout").string();
    EXPECT_EXIT(
        {
            TakeOverWithOutputTo(out);
            ::kill(::getpid(), SIGFPE);
            ::_exit(0);
        },
        ::testing::KilledBySignal(SIGFPE), "");
    EXPECT_EQ(ReadFile(out).value_or(""), "");
}

}  // namespace
}  // namespace circle
