// The cases of --expect and --judge, in order: each PATH operand that names a file; the
// files found in each directory operand, in byte order of their paths; then the paths of
// the --from list. A path that gives no case is kept with the reason, to be said in its
// place.
#pragma once

#include <cstdint>

namespace circle {

inline constexpr int kMostCases = 1 << 20;
inline constexpr std::uint32_t kCasePathRoom = 64u << 20;  // the bytes of every path
// Marks the root of what --out writes: a directory holding it is not walked.
inline constexpr char kExpectedMarker[] = ".circle-expected";

struct CaseEntry {
    const char* path;
    const char* failure;  // why the path gives no case, or nullptr
};

void ClearCases();
// A PATH operand: a file is one case, a directory is walked.
void AddOperand(const char* path);
// The paths of the list, one per line ("-": standard input); LF or CR LF, blank lines
// skipped, a leading UTF-8 byte-order mark skipped. nullptr, or why the list cannot be read.
const char* AddFromList(const char* list);
// A case by its path, as it is; and the cases added since first put in byte order.
void AddCase(const char* path);
void SortCasesFrom(int first);
int CaseCount();
// Whether cases were left out: more than kMostCases, or their paths beyond the room.
bool CasesOverflowed();
const CaseEntry& CaseAt(int index);

// Whether a file of this name found in a walk is a case: "circle.in" or a name ending in
// ".in" (either case-insensitively on Windows), but no "*.expected.*".
bool IsCaseName(const char* name);

}  // namespace circle
