/*
 * Gathers cases into one static table of entries whose paths lie end to end in a static byte pool.
 * Operands and list lines both pass through AddOperand, which adds a file directly and walks a
 * directory, with Walk and VisitEntry calling each other for each level. A path that gives no case
 * is entered too, with its reason, so it keeps its place in the order. When the table or the pool
 * lacks room, full is set and stays set until ClearCases.
 */
#include "trace/case_list.h"

#include <algorithm>
#include <cstring>

#include "runtime/platform/platform.h"
#include "trace/host_files.h"
#include "trace/run_output.h"

namespace circle {
namespace {

#ifdef _WIN32
constexpr bool kNamesIgnoreCase = true;
constexpr char kSeparator = '\\';
#else
constexpr bool kNamesIgnoreCase = false;
constexpr char kSeparator = '/';
#endif
constexpr char kCaseSuffix[] = ".in";
constexpr char kExpectedInfix[] = ".expected.";
constexpr char kStandardInputList[] = "-";
constexpr std::size_t kListBlock = 65536;
constexpr std::uint8_t kByteOrderMark[] = {0xEF, 0xBB, 0xBF};

const char kNoSuchPath[] = "no such file or directory";
const char kNoCaseInDirectory[] = "no case in this directory";
const char kMarkedDirectory[] = "holds expected results (.circle-expected): not walked";
const char kUnlisted[] = "cannot be listed";
const char kTooLong[] = "path too long";

CaseEntry entries[kMostCases];
int entryCount = 0;
char pathBytes[kCasePathRoom];
std::uint32_t pathUsed = 0;
bool full = false;

char Folded(char c) { return kNamesIgnoreCase && c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameText(const char* a, const char* b, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i)
        if (Folded(a[i]) != Folded(b[i])) return false;
    return true;
}

// A copy of the path's bytes in the pool, or nullptr when the pool is full.
const char* Keep(const char* path, std::size_t length) {
    // Comparing with the room left avoids a sum that could pass the end; pathUsed never exceeds
    // kCasePathRoom. The extra byte is the terminator: with 10 bytes left, a path of 9 fits and
    // one of 10 does not.
    if (length + 1 > kCasePathRoom - pathUsed) return nullptr;
    char* copy = pathBytes + pathUsed;
    std::memcpy(copy, path, length);
    copy[length] = '\0';
    pathUsed += static_cast<std::uint32_t>(length + 1);
    return copy;
}

// Takes a length because EndListLine hands over an overlong line that has no terminating zero.
void Add(const char* path, std::size_t length, const char* failure) {
    if (entryCount == kMostCases) {
        full = true;
        return;
    }
    const char* copy = Keep(path, length);
    if (copy == nullptr) {
        full = true;
        return;
    }
    entries[entryCount++] = CaseEntry{copy, failure};
}

void Add(const char* path, const char* failure) { Add(path, std::strlen(path), failure); }

// Anything that exists under the marker's name marks the directory, whatever its kind. A path too
// long to join with the name counts as unmarked.
bool Marked(const char* directory) {
    char marker[kPathSize];
    return JoinPath(marker, directory, kExpectedMarker) && KindOf(marker) != PathKind::Missing;
}

void Walk(const char* directory);

void VisitEntry(const char* name, void* context) {
    const char* directory = static_cast<const char*>(context);
    char path[kPathSize];
    if (!JoinPath(path, directory, name)) {
        // The child's path does not fit, so the entry names the directory that holds it.
        Add(directory, kTooLong);
        return;
    }
    switch (EntryKindOf(path)) {
        case PathKind::Directory:
            Walk(path);
            break;
        case PathKind::File:
            if (IsCaseName(name)) Add(path, nullptr);
            break;
        // Other kinds met in a walk leave no entry, whereas AddOperand takes PathKind::Other as a
        // case.
        default:
            break;
    }
}

void Walk(const char* directory) {
    // A marked directory below the operand is passed over without an entry; only AddDirectory
    // reports the marker, for the operand itself.
    if (full || Marked(directory)) return;
    if (!ListDirectory(directory, VisitEntry, const_cast<char*>(directory))) Add(directory, kUnlisted);
}

// strcmp compares bytes as unsigned values, so the order does not depend on the locale.
bool PathBefore(const CaseEntry& a, const CaseEntry& b) { return std::strcmp(a.path, b.path) < 0; }

// A directory operand: its cases in byte order of their paths. The walk joins with the
// system's separator; an operand that already ends with one is taken without it.
void AddDirectory(const char* path) {
    if (Marked(path)) {
        Add(path, kMarkedDirectory);
        return;
    }
    char root[kPathSize];
    // Trailing separators are dropped so that joining does not double them: "cases//" becomes
    // "cases". The loop stops at length 1, which keeps "/" as the root.
    std::size_t length = std::strlen(path);
    while (length > 1 && (path[length - 1] == '/' || path[length - 1] == kSeparator)) --length;
    if (length >= sizeof root) {
        Add(path, kTooLong);
        return;
    }
    std::memcpy(root, path, length);
    root[length] = '\0';
    const int first = entryCount;
    Walk(root);
    // Sorting from first on leaves the entries of earlier operands where they are.
    std::stable_sort(entries + first, entries + entryCount, PathBefore);
    // A failure met during the walk is an entry as well, so this reason is given only when the
    // walk added nothing at all. With full set, cases may have been found and left out, and the
    // reason would be wrong.
    if (entryCount == first && !full) Add(path, kNoCaseInDirectory);
}

// The list's lines, read in blocks; a line longer than a path may be is one failure.
struct ListReader {
    HostFile file;
    std::uint8_t block[kListBlock];
    std::size_t position = 0;
    std::size_t limit = 0;
    bool first = true;  // no line ended yet
    bool refused = false;

    // The next byte, or -1 at the end.
    int Next() {
        if (position == limit) {
            const long got = ReadSome(file, block, sizeof block);
            // The caller gets -1 for an error as for the end; refused is what tells them apart
            // afterwards.
            if (got < 0) refused = true;
            if (got <= 0) return -1;
            position = 0;
            limit = static_cast<std::size_t>(got);
        }
        return block[position++];
    }
};

// Shared by AddFromList, which resets it for each list, and EndListLine, which reads and clears
// its first flag.
ListReader listReader{};

// One line of the list: a path, relative to the current directory. The first line may
// begin with a byte-order mark (a list saved by Notepad).
void EndListLine(char* line, std::size_t length, bool tooLong) {
    const char* path = line;
    if (listReader.first && length >= sizeof kByteOrderMark &&
        std::memcmp(line, kByteOrderMark, sizeof kByteOrderMark) == 0) {
        path += sizeof kByteOrderMark;
        length -= sizeof kByteOrderMark;
    }
    listReader.first = false;
    if (length > 0 && path[length - 1] == '\r') --length;
    if (tooLong) {
        Add(path, length, kTooLong);
        return;
    }
    if (length == 0) return;
    // Here path - line is 0, or 3 after a byte-order mark. For the mark, "a.in" and CR, length
    // goes from 8 to 5 to 4, and the zero lands at index 7, on the CR.
    line[path - line + static_cast<std::ptrdiff_t>(length)] = '\0';
    AddOperand(path);
}

}  // namespace

bool IsCaseName(const char* name) {
    const std::size_t length = std::strlen(name);
    // This comes before the suffix test because a name such as "a.expected.in" would pass that
    // one.
    if (std::strstr(name, kExpectedInfix) != nullptr) return false;
    const std::size_t suffix = sizeof kCaseSuffix - 1;
    return length >= suffix && SameText(name + length - suffix, kCaseSuffix, suffix);
}

// Later additions overwrite the pool from its start, so a path obtained from CaseAt must not be
// used after this call.
void ClearCases() {
    entryCount = 0;
    pathUsed = 0;
    full = false;
}

void AddOperand(const char* path) {
    switch (KindOf(path)) {
        case PathKind::Missing:
            Add(path, kNoSuchPath);
            break;
        case PathKind::Directory:
            AddDirectory(path);
            break;
        case PathKind::File:
            Add(path, nullptr);
            break;
        case PathKind::Other:
            // A device or a FIFO named as a case is read as circle would read it.
            Add(path, nullptr);
            break;
    }
}

const char* AddFromList(const char* list) {
    ListReader& reader = listReader;
    reader = ListReader{};
    const bool standardInput = std::strcmp(list, kStandardInputList) == 0;
    if (standardInput) {
        reader.file = StandardInputFile();
    } else if (!OpenForReading(list, &reader.file)) {
        return "cannot be read";
    }
    char line[kPathSize];
    std::size_t length = 0;
    bool tooLong = false;
    // Next gives an int so that the byte 0xFF, 255, stays distinct from the -1 at the end.
    for (int byte; (byte = reader.Next()) >= 0;) {
        if (byte != '\n') {
            // At most kPathSize - 1 bytes are stored, which leaves room for the zero EndListLine
            // writes. Further bytes are dropped up to the newline, so the rest of a long line is
            // not taken for another path.
            if (length + 1 < sizeof line)
                line[length++] = static_cast<char>(byte);
            else
                tooLong = true;
            continue;
        }
        EndListLine(line, length, tooLong);
        length = 0;
        tooLong = false;
    }
    // Takes a last line that has no newline. After a final newline the length is 0 and nothing is
    // added.
    EndListLine(line, length, tooLong);
    if (!standardInput) CloseHostFile(reader.file);
    // Cases added before a failed read stay in the list.
    return reader.refused ? "cannot be read" : nullptr;
}

void AddCase(const char* path) { Add(path, nullptr); }

// A caller that wants earlier entries left alone passes the CaseCount it had before adding its
// own.
void SortCasesFrom(int first) { std::stable_sort(entries + first, entries + entryCount, PathBefore); }

int CaseCount() { return entryCount; }

const CaseEntry& CaseAt(int index) { return entries[index]; }

bool CasesOverflowed() { return full; }

}  // namespace circle
