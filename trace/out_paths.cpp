/*
 * Turns each case's path into a normalised relative place and builds the output directory's prefix
 * from it. PlanOutPaths must run before OutPrefix, since it fills the tables that OutPrefix reads
 * by case index. Sorting the places brings equal ones together, so a single pass finds the
 * collisions.
 */
#include "trace/out_paths.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "solver/program.h"
#include "trace/case_list.h"
#include "trace/host_files.h"
#include "trace/run_output.h"

namespace circle {
namespace {

#ifdef _WIN32
constexpr bool kWindowsPaths = true;
#else
constexpr bool kWindowsPaths = false;
#endif
constexpr char kOutside[] = "outside the current directory: no place under --out";
constexpr char kCollides[] = "its place under --out is an earlier case's";
constexpr char kTooLong[] = "path too long";
constexpr char kMarkerText[] = "circle-trace --expect --out: the expected outputs of circle.in files\n";

// The kept places lie end to end here, and rels points into them, so a new plan overwrites what
// the old pointers showed.
char relBytes[kCasePathRoom];
std::uint32_t relUsed = 0;
const char* rels[kMostCases];
const char* relFailures[kMostCases];
int order[kMostCases];
char currentDirectory[kPathSize];

bool IsSeparator(char c) { return c == '/' || (kWindowsPaths && c == '\\'); }

// Only A to Z are folded, and only where kWindowsPaths holds; elsewhere names compare byte for
// byte.
char Folded(char c) { return kWindowsPaths && c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameName(const char* a, std::size_t length, const char* b) {
    if (std::strlen(b) != length) return false;
    for (std::size_t i = 0; i < length; ++i)
        if (Folded(a[i]) != Folded(b[i])) return false;
    return true;
}

bool IsAbsolute(const char* path) {
    if (IsSeparator(path[0])) return true;
    return kWindowsPaths && path[0] != '\0' && path[1] == ':';
}

// The path with the current directory's part taken off, or nullptr when it lies elsewhere.
const char* WithinCurrent(const char* path) {
    if (!IsAbsolute(path)) return path;
    // Trailing separators are dropped, so a current directory of "/" has length 0 and holds every
    // path that starts with a separator.
    std::size_t length = std::strlen(currentDirectory);
    while (length > 0 && IsSeparator(currentDirectory[length - 1])) --length;
    // A path shorter than the directory stops here at its closing null, which matches no directory
    // byte, so nothing past its end is read.
    for (std::size_t i = 0; i < length; ++i)
        if (Folded(path[i]) != Folded(currentDirectory[i]) &&
            !(IsSeparator(path[i]) && IsSeparator(currentDirectory[i])))
            return nullptr;
    // The match must end at a part boundary: with "/work/a" as the directory, "/work/ab" lies
    // outside.
    if (path[length] != '\0' && !IsSeparator(path[length])) return nullptr;
    return path + length;
}

// REL of the path into rel (kPathSize bytes); nullptr, or why it has none.
const char* Relative(const char* path, char* rel) {
    // As an example, "a//./b/circle.in" builds "a/b/circle.in" and is then cut at lastPart to
    // "a/b".
    const char* at = WithinCurrent(path);
    if (at == nullptr) return kOutside;
    std::size_t length = 0;
    std::size_t lastPart = 0;
    while (*at != '\0') {
        while (IsSeparator(*at)) ++at;
        const char* part = at;
        while (*at != '\0' && !IsSeparator(*at)) ++at;
        const std::size_t partLength = static_cast<std::size_t>(at - part);
        if (partLength == 0 || (partLength == 1 && part[0] == '.')) continue;
        // A ".." is refused wherever it stands, even in "a/../b", rather than resolved.
        if (partLength == 2 && part[0] == '.' && part[1] == '.') return kOutside;
        // The 2 leaves room for the joining slash and the closing null.
        if (length + partLength + 2 >= kPathSize) return kTooLong;
        lastPart = length;
        if (length > 0) rel[length++] = '/';
        std::memcpy(rel + length, part, partLength);
        length += partLength;
    }
    // lastPart is 0 while there is at most one part, so the name starts at 0; otherwise it starts
    // after the slash. A lone circle.in gives an empty rel.
    const std::size_t nameAt = lastPart == 0 ? 0 : lastPart + 1;
    if (SameName(rel + nameAt, length - nameAt, kInputName)) length = lastPart;
    rel[length] = '\0';
    return nullptr;
}

// Returns nullptr when the room left is too small, and then takes none of it, so a shorter place
// may still fit later.
const char* KeepRel(const char* rel) {
    const std::size_t length = std::strlen(rel);
    if (length + 1 > kCasePathRoom - relUsed) return nullptr;
    char* copy = relBytes + relUsed;
    std::memcpy(copy, rel, length + 1);
    relUsed += static_cast<std::uint32_t>(length + 1);
    return copy;
}

// Equal places are ordered by case index, so the earliest case comes first in its group.
bool RelBefore(int a, int b) {
    const int compared = std::strcmp(rels[a], rels[b]);
    return compared != 0 ? compared < 0 : a < b;
}

}  // namespace

bool PlanOutPaths() {
    if (!CurrentDirectory(currentDirectory, sizeof currentDirectory)) return false;
    relUsed = 0;
    int placed = 0;
    for (int i = 0; i < CaseCount(); ++i) {
        rels[i] = nullptr;
        relFailures[i] = nullptr;
        if (CaseAt(i).failure != nullptr) continue;
        char rel[kPathSize];
        relFailures[i] = Relative(CaseAt(i).path, rel);
        if (relFailures[i] != nullptr) continue;
        rels[i] = KeepRel(rel);
        if (rels[i] == nullptr) {
            relFailures[i] = kTooLong;
            continue;
        }
        order[placed++] = i;
    }
    std::sort(order, order + placed, RelBefore);
    // If cases 2, 5 and 9 share a place, they stand in that order: 5 and 9 are marked and 2 keeps
    // it.
    for (int k = 1; k < placed; ++k)
        if (std::strcmp(rels[order[k]], rels[order[k - 1]]) == 0) relFailures[order[k]] = kCollides;
    return true;
}

// Call it only for a case that had no failure of its own when planned, since such a case has
// neither a place nor a reason recorded.
const char* OutPrefix(int caseIndex, const char* directory, char* prefix) {
    if (relFailures[caseIndex] != nullptr) return relFailures[caseIndex];
    const char* rel = rels[caseIndex];
    // An empty rel adds no second slash, giving "DIR/". The length returned is the one needed, so
    // a value of kPathSize or more means the text was cut.
    const int length = std::snprintf(prefix, kPathSize, "%s/%s%s", directory, rel, rel[0] == '\0' ? "" : "/");
    if (length <= 0 || length >= kPathSize) return kTooLong;
    return MakeDirectories(prefix) ? nullptr : "cannot make its directory under --out";
}

bool MarkOutDirectory(const char* directory) {
    char marker[kPathSize];
    if (!MakeDirectories(directory) || !JoinPath(marker, directory, kExpectedMarker)) return false;
    // A marker file already there is accepted as it is, so repeated runs can share the directory.
    if (KindOf(marker) == PathKind::File) return true;
    return WriteNewFile(marker, reinterpret_cast<const std::uint8_t*>(kMarkerText), sizeof kMarkerText - 1);
}

}  // namespace circle
