// The Windows platform services themselves, on real files: the codes of refused opens,
// the handle table, the device query, reads to the end, the environment block and the
// divide fault handed to the run's handler.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "runtime/platform/platform.h"
#include "runtime/testing/scratch_directory/scratch_directory.h"

namespace circle {
namespace {

// Runs the services of kSystemPlatform, called directly and not through the platform pointer,
// against real files in scratch directories and the process's own environment. The handle table
// behind them is shared by the whole process, so the tests close each handle they get; one left
// open would lower the count of free slots that the table test expects. Only the divide fault test
// takes over the events, and it does so in a child process.
const PlatformServices& system = kSystemPlatform;

TEST(WindowsPlatform, RefusedOpensCarryTheirCodes) {
    const testing::ScratchDirectory dir;
    std::filesystem::create_directory(dir / "folder");
    Handle handle = 0;
    EXPECT_EQ(system.openRead((dir / "missing").string().c_str(), &handle), kCodeFileNotFound);
    // Here the parent folder is missing too, which Windows reports as path not found (3) and not
    // as file not found (2).
    EXPECT_EQ(system.openRead((dir / "no" / "file").string().c_str(), &handle), kCodePathNotFound);
    EXPECT_EQ(system.openRead((dir / "folder").string().c_str(), &handle), kCodeAccessDenied);
    EXPECT_EQ(system.create((dir / "folder").string().c_str(), &handle), kCodeAccessDenied);
}

TEST(WindowsPlatform, AFullHandleTableRefusesWith4AndACloseFreesASlot) {
    const testing::ScratchDirectory dir;
    dir.Write("in", "x");
    const std::string name = (dir / "in").string();
    // The loop's bound of 100 ends it even if the table never refuses.
    std::vector<Handle> open;
    Handle handle = 0;
    while (open.size() < 100 && system.openRead(name.c_str(), &handle) == 0) open.push_back(handle);
    EXPECT_EQ(open.size(), 17u);  // 20 handles, 0 to 2 the standard ones
    // Open looks for a free slot before it calls CreateFileA, so this refusal comes from the table
    // and not from Windows.
    EXPECT_EQ(system.openRead(name.c_str(), &handle), kCodeTooManyOpenFiles);
    ASSERT_EQ(system.close(open.back()), 0);
    EXPECT_EQ(system.openRead(name.c_str(), &handle), 0);
    // Open takes the lowest free slot, and the only one is that just closed: 19, the last of 3 to
    // 19.
    EXPECT_EQ(handle, open.back());
    open.back() = handle;
    for (const Handle h : open) EXPECT_EQ(system.close(h), 0);
}

TEST(WindowsPlatform, WritesReadsToTheEndAndTellsDevicesFromFiles) {
    const testing::ScratchDirectory dir;
    const std::string name = (dir / "file").string();
    Handle handle = 0;
    ASSERT_EQ(system.create(name.c_str(), &handle), 0);
    const std::uint8_t bytes[] = {'2', '.', '7', '2', '\r', '\n'};
    std::uint16_t done = 0;
    EXPECT_EQ(system.write(handle, bytes, sizeof bytes, &done), 0);
    EXPECT_EQ(done, sizeof bytes);
    // Starts as the wrong answer, so a call that leaves it untouched fails the check.
    bool device = true;
    EXPECT_EQ(system.isCharacterDevice(handle, &device), 0);
    EXPECT_FALSE(device);
    EXPECT_EQ(system.close(handle), 0);
    EXPECT_EQ(dir.Read("file"), "2.72\r\n");

    ASSERT_EQ(system.openRead(name.c_str(), &handle), 0);
    std::uint8_t got[16] = {};
    EXPECT_EQ(system.read(handle, got, sizeof got, &done), 0);
    EXPECT_EQ(std::string(got, got + done), "2.72\r\n");
    // At the end of the file the read still succeeds; done goes from 6 to 0, and that alone tells
    // the end.
    EXPECT_EQ(system.read(handle, got, sizeof got, &done), 0);
    EXPECT_EQ(done, 0);
    EXPECT_EQ(system.close(handle), 0);

    ASSERT_EQ(system.openRead("NUL", &handle), 0);
    EXPECT_EQ(system.isCharacterDevice(handle, &device), 0);
    EXPECT_TRUE(device);
    EXPECT_EQ(system.close(handle), 0);
}

TEST(WindowsPlatform, TheEnvironmentIsTheBlockInOrder) {
    std::vector<std::string> block;
    const char* strings = ::GetEnvironmentStringsA();
    // Each string ends with a zero byte and an empty string ends the block: "A=1" takes 4 bytes,
    // so the next entry starts 4 further on.
    for (const char* entry = strings; *entry != '\0'; entry += std::string(entry).size() + 1) block.push_back(entry);
    ::FreeEnvironmentStringsA(const_cast<char*>(strings));
    // Must stop the test here: front, back and size() - 1 below need at least one entry.
    ASSERT_FALSE(block.empty());
    std::vector<std::string> seen;
    for (std::size_t i = 0; const char* entry = system.environmentEntry(i); ++i) seen.push_back(entry);
    EXPECT_EQ(seen, block);
    // Asked for out of order, an entry is still the one at its index.
    EXPECT_EQ(std::string(system.environmentEntry(0)), block.front());
    EXPECT_EQ(std::string(system.environmentEntry(block.size() - 1)), block.back());
    // One past the last entry the walk stands on the closing empty string, which is given as null.
    EXPECT_EQ(system.environmentEntry(block.size()), nullptr);
}

// Fills both break handlers; the console handler calls the recording one without a null check, so
// it needs a real function.
void NoBreak() {}
// The run's divide fault handler ends the process; here with the code the run ends with.
void EndOnDivideFault(std::uint16_t, std::uint16_t) { ::ExitProcess(kCodeDivisionByZero); }

#if defined(__x86_64__) || defined(__i386__)
TEST(WindowsPlatformDeathTest, AnIntegerDivisionByZeroGoesToTheDivideFaultHandler) {
    // The division is written in assembly because in C++ it would be undefined and need not fault.
    // cltd extends the sign of eax into edx, then idivl divides by 0 and the exception reaches
    // EndOnDivideFault. Without a fault the block exits with 0, which fails the test.
    EXPECT_EXIT(
        {
            system.takeOverEvents({NoBreak, NoBreak, EndOnDivideFault});
            int dividend = 1;
            const int divisor = 0;
            __asm__ volatile("cltd\n\tidivl %1" : "+a"(dividend) : "r"(divisor) : "edx");
            ::ExitProcess(0);
        },
        ::testing::ExitedWithCode(kCodeDivisionByZero), "");
}
#endif

}  // namespace
}  // namespace circle
