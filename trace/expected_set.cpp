/*
 * Writes a case's outputs under pending names and then renames them over the old set. The steps
 * share one failure text: once it is set, the remaining replacements are skipped and control goes
 * straight to the clearing of pending files.
 */
#include "trace/expected_set.h"

#include <cstdio>

#include "trace/host_files.h"

namespace circle {
namespace {

constexpr char kStdoutName[] = "stdout";
constexpr char kOutName[] = "circle.out";
constexpr char kStatusName[] = "status";
// The new files wait under this suffix until the set is put in place.
constexpr char kPendingSuffix[] = ".circle-trace-new";

struct SetFile {
    const char* name;
    char path[kPathSize];
    char pending[kPathSize];
};

// For the prefix "dir/expected." and the name "status" the paths are "dir/expected.status" and
// "dir/expected.status.circle-trace-new". False when either would be cut.
bool Name(SetFile& file, const char* prefix, const char* name) {
    file.name = name;
    const int length = std::snprintf(file.path, kPathSize, "%s%s", prefix, name);
    const int pending = std::snprintf(file.pending, kPathSize, "%s%s%s", prefix, name, kPendingSuffix);
    return length > 0 && length < kPathSize && pending > 0 && pending < kPathSize;
}

// A pending file left by a run that was killed is replaced.
bool WritePending(const SetFile& file, const std::uint8_t* bytes, std::size_t count) {
    return RemoveName(file.pending) && WriteNewFile(file.pending, bytes, count);
}

}  // namespace

const char* WriteExpectedSet(const char* prefix, const CircleRunOutput& output) {
    SetFile stdoutFile{};
    SetFile outFile{};
    SetFile statusFile{};
    // All names are built before a file is touched, so a path that is too long leaves the old set
    // as it was.
    if (!Name(stdoutFile, prefix, kStdoutName) || !Name(outFile, prefix, kOutName) ||
        !Name(statusFile, prefix, kStatusName))
        return "path too long";
    char status[16];
    const int statusLength = std::snprintf(status, sizeof status, "%d\n", output.status);
    const bool written =
        WritePending(stdoutFile, output.stdoutBytes, output.stdoutLength) &&
        (!output.outPresent || WritePending(outFile, output.outBytes, output.outLength)) &&
        WritePending(statusFile, reinterpret_cast<const std::uint8_t*>(status), static_cast<std::size_t>(statusLength));
    const char* failure = written ? nullptr : "cannot write the expected files";
    // From here until the last move the set has no status file, which marks it as incomplete.
    if (failure == nullptr && !RemoveName(statusFile.path)) failure = "cannot replace the expected status";
    if (failure == nullptr && !MoveIntoPlace(stdoutFile.pending, stdoutFile.path))
        failure = "cannot replace the expected stdout";
    if (failure == nullptr &&
        !(output.outPresent ? MoveIntoPlace(outFile.pending, outFile.path) : RemoveName(outFile.path)))
        failure = "cannot replace the expected circle.out";
    if (failure == nullptr && !MoveIntoPlace(statusFile.pending, statusFile.path))
        failure = "cannot replace the expected status";
    // After a success the pending names are gone already, which RemoveName accepts; after a
    // failure this clears what was written.
    RemoveName(stdoutFile.pending);
    RemoveName(outFile.pending);
    RemoveName(statusFile.pending);
    return failure;
}

}  // namespace circle
