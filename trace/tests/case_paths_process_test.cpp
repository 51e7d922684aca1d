// Which cases --expect finds and where it puts them: the walk of a directory, the --from
// list, --out's tree; and --check of a tree of results against that tree.
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "runtime/testing/child_process/child_process.h"
#include "runtime/testing/scratch_directory/scratch_directory.h"
#include "trace/tests/circle_runs.h"

namespace circle {
namespace {

namespace fs = std::filesystem;
using testing::ChildOutcome;
using testing::ReadFile;
using testing::ScratchDirectory;

// The path column of --tsv's rows.
std::vector<std::string> PathsOf(const std::string& rows) {
    std::vector<std::string> paths;
    std::istringstream in(rows);
    std::string line;
    std::getline(in, line);  // the header
    while (std::getline(in, line)) paths.push_back(line.substr(0, line.find('\t')));
    return paths;
}

void Write(const ScratchDirectory& work, const std::string& path, const std::string& bytes = "5") {
    fs::create_directories((work / path).parent_path());
    testing::WriteFile(work / path, bytes);
}

// Every regular file named circle.in or *.in at any depth, links to files followed and
// to directories not, no *.expected.* file, no directory holding .circle-expected, in
// byte order of the whole paths.
TEST(Walk, FindsEveryCaseInByteOrder) {
    const ScratchDirectory work;
    for (const char* path : {"t/circle.in", "t/b/x.in", "t/b-c.in", "t/sub/deeper/circle.in", "t/B.IN", "t/notes.txt",
                             "t/x.in.expected.stdout", "t/y.expected.in", "t/marked/.circle-expected", "t/marked/m.in",
                             "elsewhere/z.in", "t/in", "t/.in"})
        Write(work, path);
    fs::create_directory(work / "t" / "dir.in");
    fs::create_symlink("../elsewhere/z.in", work / "t" / "link.in");
    fs::create_symlink("../elsewhere", work / "t" / "linked");
    const ChildOutcome run = RunTool({"--expect", "--tsv", "t"}, work.path());
    EXPECT_EQ(run.status, 0) << run.stderrBytes;
    EXPECT_EQ(PathsOf(run.stdoutBytes), (std::vector<std::string>{"t/.in", "t/b-c.in", "t/b/x.in", "t/circle.in",
                                                                  "t/link.in", "t/sub/deeper/circle.in"}));
}

// The list's paths come after the operands: a byte-order mark, CR LF and blank lines are
// taken as a list from Notepad has them; "-" reads standard input.
TEST(FromList, AddsItsPathsAfterTheOperands) {
    const ScratchDirectory work;
    for (const char* path : {"a.in", "d/circle.in", "c.in", "named file.txt"}) Write(work, path);
    testing::WriteFile(work / "list",
                       "\xEF\xBB\xBF"
                       "d\r\n\r\nc.in\r\n\nnamed file.txt");
    const ChildOutcome run = RunTool({"--expect", "--tsv", "--from", "list", "a.in"}, work.path());
    EXPECT_EQ(run.status, 0) << run.stderrBytes;
    EXPECT_EQ(PathsOf(run.stdoutBytes), (std::vector<std::string>{"a.in", "d/circle.in", "c.in", "named file.txt"}));

    const std::string list = (work / "list").string();
    const ChildOutcome piped = RunTool({"--expect", "--tsv", "--from", "-"}, work.path(),
                                       {.executable = CIRCLE_TRACE_EXECUTABLE, .inChild = [list] {
                                            const int fd = ::open(list.c_str(), O_RDONLY);
                                            return fd >= 0 && ::dup2(fd, 0) == 0;
                                        }});
    EXPECT_EQ(PathsOf(piped.stdoutBytes), (std::vector<std::string>{"d/circle.in", "c.in", "named file.txt"}));
    const ChildOutcome missing = RunTool({"--expect", "--from", "no-list", "a.in"}, work.path());
    EXPECT_EQ(missing.status, 2);
}

// --out DIR puts each case under DIR/REL/: REL its path relative to the current
// directory, normalised, a circle.in giving its directory; a case outside, or whose REL
// is an earlier case's, is an error; DIR gets the marker and is not walked again.
TEST(OutTree, PutsEachCaseUnderItsRelativePath) {
    const ScratchDirectory work;
    fs::create_directory(work / "here");
    const fs::path here = work / "here";
    for (const char* path : {"here/x.in", "here/d/circle.in", "here/d2/circle.in", "outside.in"}) Write(work, path);
    const ChildOutcome run = RunTool({"--expect", "--out", "exp", "x.in", "d/circle.in", ".//d2/./circle.in",
                                      (here / "x.in").string(), "../outside.in", (work / "outside.in").string()},
                                     here);
    EXPECT_EQ(run.status, 1);
    const Expected five = RunCircle("5");
    for (const char* rel : {"x.in", "d", "d2"}) EXPECT_EQ(WrittenSet(here / "exp" / rel / ""), five) << rel;
    EXPECT_TRUE(fs::exists(here / "exp" / ".circle-expected"));
    const std::string errors = run.stderrBytes;
    EXPECT_NE(errors.find((here / "x.in").string() + ": its place under --out is an earlier case's\n"),
              std::string::npos)
        << errors;
    EXPECT_NE(errors.find("../outside.in: outside the current directory: no place under --out\n"), std::string::npos);
    EXPECT_NE(errors.find((work / "outside.in").string() + ": outside the current directory"), std::string::npos);
    const ChildOutcome again = RunTool({"--expect", "--tsv", "exp", "x.in"}, here);
    EXPECT_EQ(PathsOf(again.stdoutBytes), std::vector<std::string>{"x.in"});
    EXPECT_EQ(again.stderrBytes.rfind("circle-trace: exp: holds expected results (.circle-expected): not walked\n", 0),
              0U);
}

// ACTUAL held to EXPECTED case by case: the same stdout and circle.out bytes (or absence)
// and the same status number; whatever else ACTUAL holds is ignored.
TEST(Check, HoldsEachCaseToItsExpectedFiles) {
    const ScratchDirectory work;
    Write(work, "cases/ok/circle.in", "5");
    Write(work, "cases/crlf/circle.in", "5");
    Write(work, "cases/status/circle.in", "5");
    Write(work, "cases/stdout/circle.in", "5");
    Write(work, "cases/noout/circle.in", "5");
    Write(work, "cases/extraout/circle.in", "abc");
    Write(work, "cases/gone/circle.in", "5");
    Write(work, "cases/nostatus/circle.in", "5");
    ASSERT_EQ(RunTool({"--expect", "--out", "expected", "cases"}, work.path()).status, 0);
    fs::copy(work / "expected", work / "actual", fs::copy_options::recursive);
    const fs::path actual = work / "actual" / "cases";
    testing::WriteFile(actual / "crlf" / "status", "0\r\n");
    testing::WriteFile(actual / "status" / "status", "3\n");
    testing::WriteFile(actual / "stdout" / "stdout", "5\r\n");
    fs::remove(actual / "noout" / "circle.out");
    testing::WriteFile(actual / "extraout" / "circle.out", "0.00\r\n");
    fs::remove_all(actual / "gone");
    fs::remove(actual / "nostatus" / "status");
    testing::WriteFile(actual / "ok" / "notes", "ignored");
    const ChildOutcome run = RunTool({"--check", "expected", "actual"}, work.path());
    EXPECT_EQ(run.status, 1) << run.stderrBytes;
    EXPECT_EQ(run.stdoutBytes,
              "cases/extraout: fail: circle.out not expected\n"
              "cases/gone: fail: missing from ACTUAL\n"
              "cases/noout: fail: circle.out missing\n"
              "cases/nostatus: fail: no status in ACTUAL\n"
              "cases/status: fail: status 3 != 0\n"
              "cases/stdout: fail: stdout at byte 3: \"\" != \"5\\r\\n5\\r\\n5\\r\\n5\\r\\n5\\r\\n5\"\n"
              "judge: 2 passed, 6 failed\n");
    const ChildOutcome same = RunTool({"--check", "--tsv", "expected", "expected"}, work.path());
    EXPECT_EQ(same.status, 0);
    EXPECT_EQ(same.stdoutBytes.rfind("path\tverdict\tdetail\ncases/crlf\tpass\t\n", 0), 0U) << same.stdoutBytes;
    EXPECT_EQ(RunTool({"--check", "expected"}, work.path()).status, 2);
    EXPECT_EQ(RunTool({"--check", "expected", "nowhere"}, work.path()).status, 2);
}

}  // namespace
}  // namespace circle
