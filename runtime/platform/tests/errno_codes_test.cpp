// The codes that the operating system's refusals map onto, for every kind of request.
#include "runtime/platform/linux/errno_codes.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <set>

namespace circle {
namespace {

struct Mapping {
    int error;
    RequestCode onRead;
    RequestCode onWrite;
    RequestCode onOther;
};

constexpr Mapping kMappings[] = {
    {ENOENT, 2, 2, 2},
    {ENOTDIR, 3, 3, 3},
    {ENAMETOOLONG, 3, 3, 3},
    {ELOOP, 3, 3, 3},
    {EMFILE, 4, 4, 4},
    {ENFILE, 4, 4, 4},
    {EACCES, 5, 5, 5},
    {EPERM, 5, 5, 5},
    {EISDIR, 5, 5, 5},
    {ETXTBSY, 5, 5, 5},
    {EBADF, 6, 6, 6},
    {EROFS, 150, 150, 150},
    {ENXIO, 152, 152, 152},
    {ENODEV, 152, 152, 152},
    {ENOMEDIUM, 152, 152, 152},
    {EMEDIUMTYPE, 157, 157, 157},
    {EIO, 161, 160, 162},
    // ENOSPC reaches the mapping only from a character device; on a disk file the
    // write reports a short count instead.
    {ENOSPC, 162, 160, 162},
};

TEST(CodeForErrno, MapsEveryListedErrno) {
    for (const Mapping& m : kMappings) {
        SCOPED_TRACE(m.error);
        EXPECT_EQ(CodeForErrno(m.error, Request::Read), m.onRead);
        EXPECT_EQ(CodeForErrno(m.error, Request::Write), m.onWrite);
        EXPECT_EQ(CodeForErrno(m.error, Request::Other), m.onOther);
    }
}

TEST(CodeForErrno, EveryOtherErrnoIsAGeneralFailure) {
    std::set<int> listed;
    for (const Mapping& m : kMappings) listed.insert(m.error);
    constexpr int kHighestErrno = 200;
    int others = 0;
    for (int error = 0; error <= kHighestErrno; ++error) {
        if (listed.contains(error)) continue;
        ++others;
        SCOPED_TRACE(error);
        EXPECT_EQ(CodeForErrno(error, Request::Read), kCodeGeneralFailure);
        EXPECT_EQ(CodeForErrno(error, Request::Write), kCodeGeneralFailure);
        EXPECT_EQ(CodeForErrno(error, Request::Other), kCodeGeneralFailure);
    }
    EXPECT_GT(others, 100);
}

TEST(IsFullDisk, OnlyAFullDiskOrAFileSizeLimit) {
    const std::set<int> full = {ENOSPC, EFBIG, EDQUOT};
    for (int error = 0; error <= 200; ++error) EXPECT_EQ(IsFullDisk(error), full.contains(error)) << error;
}

}  // namespace
}  // namespace circle
