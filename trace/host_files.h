// The files of --expect, --judge and --check, reached straight through the system:
// without the run-time's break checks (these commands act on a stop themselves), every
// wait that a stop interrupts given up, and no symbolic link followed where a file is
// written.
#pragma once

#include <cstddef>
#include <cstdint>

#include "runtime/platform/platform.h"

namespace circle {

using HostFile = std::intptr_t;
inline constexpr HostFile kNoHostFile = -1;

enum class PathKind : std::uint8_t { Missing, File, Directory, Other };

// What the path names, a symbolic link followed.
PathKind KindOf(const char* path);
// What a directory entry is: a link to a regular file counts as a file, a link to
// anything else (a directory too) as Other.
PathKind EntryKindOf(const char* path);

// Opens an existing file for reading, as circle opens circle.in; false when it cannot.
bool OpenForReading(const char* path, HostFile* file);
// Whether the open file is a character device.
bool IsCharacterFile(HostFile file);
// Reads up to count bytes: the count read (0 at the end), kReadRefused, or kReadStopped
// when a stop interrupted the wait.
inline constexpr long kReadRefused = -1;
inline constexpr long kReadStopped = -2;
long ReadSome(HostFile file, std::uint8_t* bytes, std::size_t count);
void CloseHostFile(HostFile file);
// The process's standard input, to read a list from.
HostFile StandardInputFile();

// Creates a file that does not yet exist (a link in its place is not followed) and
// writes the bytes; false when it cannot.
bool WriteNewFile(const char* path, const std::uint8_t* bytes, std::size_t count);
// Puts the file from in to's place, whatever to is (a link there is replaced).
bool MoveIntoPlace(const char* from, const char* to);
// Removes the file or link; true when nothing is left there.
bool RemoveName(const char* path);
// Makes the directory and every missing one above it; true when it is there.
bool MakeDirectories(const char* path);

// Calls each(name, context) for every entry of the directory but "." and ".."; false
// when the directory cannot be listed.
bool ListDirectory(const char* path, void (*each)(const char* name, void* context), void* context);

// Writes the bytes to standard output or error. A reader gone (SIGPIPE) is a stop; a
// stop during the wait gives up. 0, or the code of the refused write.
RequestCode WriteOutput(Handle handle, const std::uint8_t* bytes, std::size_t count);
// Whether standard error is a terminal that clears a line on "\r\033[K" (on Windows a
// console, then set to take such escapes).
bool ErrorIsTerminal();

// The path of the current directory, for --out; false when it is too long.
bool CurrentDirectory(char* into, std::size_t room);

}  // namespace circle
