// The codes that the operating system's refusals map onto, for every kind of request: the
// README's row of error codes, read as the table it is, against the mapping for every
// errno value.
#include "runtime/platform/linux/errno_codes.h"

#include <gtest/gtest.h>
#include <string.h>

#include <array>
#include <cerrno>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>

namespace circle {
namespace {

constexpr int kHighestErrno = 200;
constexpr char kRowStart[] = "| error codes | ";
constexpr std::array kRequests = {Request::Read, Request::Write, Request::Other};

// The codes of one errno on a read, a write and any other request.
using Codes = std::array<RequestCode, kRequests.size()>;

std::string ErrorCodesRow() {
    std::ifstream readme(CIRCLE_README);
    for (std::string line; std::getline(readme, line);)
        if (line.starts_with(kRowStart)) return line.substr(sizeof kRowStart - 1);
    return "";
}

// The row's clauses, split at "; ": "`A`, `B` 3" gives A and B the code 3 on every
// request; "`A` 160 on a write, 161 on a read" gives A those, and any other request the
// code of "anything else N". Parenthesized remarks are left out.
struct ReadmeTable {
    std::map<int, Codes> named;
    RequestCode otherwise = 0;
};

ReadmeTable ReadTable(const std::string& row, const std::map<std::string, int>& errnoOf) {
    ReadmeTable table;
    const std::regex remark(R"( \([^)]*\))");
    const std::regex name("`(E[A-Z0-9]+)`");
    const std::regex code(R"((\d+)( on a (write|read))?)");
    const std::string text = std::regex_replace(row.substr(0, row.rfind(" |")), remark, "");
    std::size_t start = 0;
    std::vector<std::string> parts;
    for (std::size_t end; (end = text.find("; ", start)) != std::string::npos; start = end + 2)
        parts.push_back(text.substr(start, end - start));
    parts.push_back(text.substr(start));
    for (const std::string& part : parts) {
        std::vector<int> errors;
        std::string rest = part;
        for (std::smatch m; std::regex_search(rest, m, name); rest = m.suffix()) {
            const auto known = errnoOf.find(m[1]);
            EXPECT_NE(known, errnoOf.end()) << m[1] << " is no errno of this system";
            if (known != errnoOf.end()) errors.push_back(known->second);
        }
        std::smatch m;
        if (part.starts_with("anything else ") && std::regex_search(part, m, code)) {
            table.otherwise = static_cast<RequestCode>(std::stoi(m[1]));
            continue;
        }
        EXPECT_FALSE(errors.empty()) << "a clause without an errno: " << part;
        Codes codes{};
        bool qualified = false;
        for (; std::regex_search(rest, m, code); rest = m.suffix()) {
            const auto value = static_cast<RequestCode>(std::stoi(m[1]));
            if (!m[3].matched) {
                codes.fill(value);
            } else {
                qualified = true;
                codes[m[3] == "read" ? 0 : 1] = value;
            }
        }
        for (const int error : errors) table.named[error] = codes;
        if (qualified)
            for (const int error : errors)
                for (RequestCode& c : table.named[error])
                    if (c == 0) c = kCodeGeneralFailure;
    }
    return table;
}

// The errno values by name, as the C library names them (glibc's strerrorname_np; other C
// libraries name none, and the test that needs them skips).
std::map<std::string, int> ErrnoNames() {
    std::map<std::string, int> names;
#ifdef __GLIBC__
    for (int error = 1; error <= kHighestErrno; ++error)
        if (const char* name = ::strerrorname_np(error)) names.emplace(name, error);
#endif
    return names;
}

TEST(CodeForErrno, IsTheReadmesTableForEveryErrno) {
    const std::string row = ErrorCodesRow();
    ASSERT_FALSE(row.empty()) << "no row \"" << kRowStart << "\" in " << CIRCLE_README;
    const std::map<std::string, int> names = ErrnoNames();
    if (names.empty()) GTEST_SKIP() << "this C library names no errno values";
    const ReadmeTable table = ReadTable(row, names);
    EXPECT_EQ(table.otherwise, kCodeGeneralFailure);
    EXPECT_GE(table.named.size(), 18u);  // the row names 18 errno values
    for (int error = 0; error <= kHighestErrno; ++error) {
        SCOPED_TRACE(error);
        const auto named = table.named.find(error);
        for (std::size_t r = 0; r < kRequests.size(); ++r)
            EXPECT_EQ(CodeForErrno(error, kRequests[r]),
                      named != table.named.end() ? named->second[r] : table.otherwise)
                << "request " << r;
    }
}

TEST(IsFullDisk, OnlyAFullDiskOrAFileSizeLimit) {
    const std::set<int> full = {ENOSPC, EFBIG, EDQUOT};
    for (int error = 0; error <= kHighestErrno; ++error) EXPECT_EQ(IsFullDisk(error), full.contains(error)) << error;
}

}  // namespace
}  // namespace circle
