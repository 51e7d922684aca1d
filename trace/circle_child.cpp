/*
 * Gathers what a finished run of circle left in its directory, then removes that directory.
 * CollectCircle fills the caller's output and returns null or a failure text. Paths are built in
 * fixed buffers, and one that does not fit is not used.
 */
#include "trace/circle_child.h"

#include <cstdio>

#include "solver/program.h"

namespace circle {
namespace {

#ifdef _WIN32
constexpr char kSeparator = '\\';
#else
constexpr char kSeparator = '/';
#endif

// Up to room bytes of the named file in the directory; false when it is absent.
bool ReadRunFile(const char* directory, const char* name, std::uint8_t* bytes, std::uint16_t room,
                 std::uint16_t* length) {
    char path[kPathSize];
    *length = 0;
    return JoinPath(path, directory, name) && ReadBack(path, bytes, room, length);
}

void RemoveIn(const char* directory, const char* name) {
    char path[kPathSize];
    if (JoinPath(path, directory, name)) RemoveFile(path);
}

}  // namespace

bool JoinPath(char* into, const char* directory, const char* name) {
    // snprintf returns the length the full path needs without its terminator, so a result equal to
    // kPathSize already means truncation.
    const int length = std::snprintf(into, kPathSize, "%s%c%s", directory, kSeparator, name);
    return length > 0 && length < kPathSize;
}

void RemoveRunDirectory(const char* directory) {
    // The files go first so that the directory can be empty by the last call.
    RemoveIn(directory, kInputName);
    RemoveIn(directory, kOutputName);
    RemoveIn(directory, kRunStdoutName);
    RemoveEmptyDirectory(directory);
}

const char* CollectCircle(CircleChild& child, CircleRunOutput& output) {
    output.status = child.status;
    const char* failure = nullptr;
    if (child.status < 0 || child.status == kChildFailure) failure = "the run of circle did not end normally";
    if (!ReadRunFile(child.directory, kRunStdoutName, output.stdoutBytes, kRunStdoutRoom, &output.stdoutLength))
        failure = "the run of circle left no standard output";
    // An absent circle.out is recorded, not reported as a failure.
    output.outPresent = ReadRunFile(child.directory, kOutputName, output.outBytes, kRunOutRoom, &output.outLength);
    // A completely filled buffer counts as overflow, since more bytes may have followed; this text
    // replaces any earlier failure.
    if (output.stdoutLength == kRunStdoutRoom || output.outLength == kRunOutRoom)
        failure = "the run of circle wrote more than it can";
    RemoveRunDirectory(child.directory);
    return failure;
}

}  // namespace circle
