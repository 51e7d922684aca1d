// The codes that Windows' refusals map onto.
#include "runtime/platform/windows/windows_error_codes.h"

#include <gtest/gtest.h>

#include <map>

namespace circle {
namespace {

// Every value the table names, with its code.
const std::map<SystemError, RequestCode> kListed = {
    {2, 2},    {3, 3},    {4, 4},    {5, 5},    {6, 6},    {123, 3},  {161, 3},  {206, 3},
    {267, 3},  {32, 5},   {33, 5},   {19, 150}, {20, 151}, {21, 152}, {22, 153}, {23, 154},
    {24, 155}, {25, 156}, {26, 157}, {27, 158}, {28, 159}, {29, 160}, {30, 161}, {31, 162},
};

TEST(CodeForSystemError, MapsEveryListedValue) {
    for (const auto& [error, code] : kListed) EXPECT_EQ(CodeForSystemError(error), code) << error;
}

TEST(CodeForSystemError, EveryOtherValueIsAGeneralFailure) {
    constexpr SystemError kHighest = 20000;
    for (SystemError error = 0; error <= kHighest; ++error) {
        if (kListed.contains(error)) continue;
        EXPECT_EQ(CodeForSystemError(error), kCodeGeneralFailure) << error;
    }
    // The cancelled request, the end of a pipe and a full disk are handled before the
    // table; should one reach it, it is a general failure.
    for (const SystemError error : {995u, 109u, 39u, 112u, 0xFFFFFFFFu})
        EXPECT_EQ(CodeForSystemError(error), kCodeGeneralFailure) << error;
}

TEST(IsFullDiskError, OnlyTheTwoFullDiskValues) {
    for (SystemError error = 0; error <= 1000; ++error)
        EXPECT_EQ(IsFullDiskError(error), error == 39 || error == 112) << error;
}

}  // namespace
}  // namespace circle
