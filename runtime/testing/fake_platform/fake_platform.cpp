/*
 * Implements the platform's services on in-memory state: the functions gathered in kFakeServices
 * act on the one FakePlatform in force, which they reach through CurrentFake. Install has to come
 * first, because CurrentFake throws while none is in force. A file, device or stream request
 * starts in Begin, which logs it and may deliver a break or hand back the planned failure before
 * files or handles are touched. Open then adds an entry to handles, Read and WritePart look the
 * entry up to reach the file by name, and Close erases it.
 */
#include "runtime/testing/fake_platform/fake_platform.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace circle::testing {
namespace {

FakePlatform* current = nullptr;

// Counts the request, delivers a planned break before it, and says whether it is the
// one planned to fail.
std::optional<RequestCode> Begin(RequestKind kind) {
    FakePlatform& fake = CurrentFake();
    fake.requests.push_back(kind);
    // Taken after the push, so the first request is number 1 and a plan left at 0 in failAt,
    // breakAt or breakDuring matches no request.
    const std::size_t number = fake.requests.size();
    if (number == fake.breakAt) {
        fake.handlers.recordBreak();
        fake.handlers.checkBreak();
    }
    if (number == fake.breakDuring) fake.handlers.recordBreak();
    if (number == fake.failAt) return fake.failCode;
    return std::nullopt;
}

RequestCode Open(const char* name, Handle* handle, bool writing) {
    if (auto code = Begin(writing ? RequestKind::Create : RequestKind::OpenRead)) return *code;
    FakePlatform& fake = CurrentFake();
    auto found = fake.files.find(name);
    if (!writing && found == fake.files.end()) return kCodeFileNotFound;
    if (found != fake.files.end() && found->second.directory) return kCodeAccessDenied;
    if (writing) {
        if (found != fake.files.end() && found->second.readOnly) return kCodeAccessDenied;
        // operator[] makes the file when the name is new. An existing one loses its bytes but
        // keeps its flags.
        fake.files[name].bytes.clear();
    }
    // Numbers only count up: from the initial 5, a second open gets 6 even if 5 has been closed.
    const Handle h = fake.nextHandle++;
    fake.handles[h] = FakePlatform::OpenHandleState{name, 0, writing};
    *handle = h;
    return 0;
}

RequestCode OpenRead(const char* name, Handle* handle) { return Open(name, handle, false); }
RequestCode Create(const char* name, Handle* handle) { return Open(name, handle, true); }

RequestCode IsCharacterDevice(Handle handle, bool* answer) {
    if (auto code = Begin(RequestKind::DeviceInfo)) return *code;
    FakePlatform& fake = CurrentFake();
    if (handle == kStandardOutput || handle == kStandardInput) {
        *answer = fake.standardOutputIsDevice;
        return 0;
    }
    const auto found = fake.handles.find(handle);
    if (found == fake.handles.end()) return kCodeInvalidHandle;
    *answer = fake.files[found->second.name].device;
    return 0;
}

RequestCode Read(Handle handle, std::uint8_t* bytes, std::uint16_t count, std::uint16_t* done) {
    if (auto code = Begin(RequestKind::Read)) return *code;
    FakePlatform& fake = CurrentFake();
    const std::vector<std::uint8_t>* source = nullptr;
    std::size_t* offset = nullptr;
    // An entry in handles under standard input's number takes precedence over the captured stream.
    if (handle == kStandardInput && !fake.handles.contains(handle)) {
        source = &fake.standardInput;
        offset = &fake.standardInputOffset;
    } else {
        auto found = fake.handles.find(handle);
        if (found == fake.handles.end()) return kCodeInvalidHandle;
        source = &fake.files[found->second.name].bytes;
        offset = &found->second.offset;
    }
    // The inner min stops the unsigned subtraction from wrapping when the file was truncated
    // behind the offset. With 10 bytes, offset 8 and count 5, take is 2; with 3 bytes and offset 5
    // it is 0.
    const std::size_t take = std::min<std::size_t>(count, source->size() - std::min(source->size(), *offset));
    if (take > 0) std::memcpy(bytes, source->data() + *offset, take);  // an empty source may have no data
    *offset += take;
    *done = static_cast<std::uint16_t>(take);
    return 0;
}

// One write request: stores the bytes, or as many as the disk has room for.
RequestCode WritePart(Handle handle, const std::uint8_t* bytes, std::uint16_t count, std::uint16_t* stored) {
    if (auto code = Begin(RequestKind::Write)) return *code;
    FakePlatform& fake = CurrentFake();
    // Standard output stores the full count: diskRoom applies only to files reached through
    // handles.
    if (handle == kStandardOutput && !fake.handles.contains(handle)) {
        fake.standardOutput.insert(fake.standardOutput.end(), bytes, bytes + count);
        fake.standardOutputWrites.emplace_back(bytes, bytes + count);
        *stored = count;
        return 0;
    }
    auto found = fake.handles.find(handle);
    if (found == fake.handles.end() || !found->second.writing) return kCodeInvalidHandle;
    std::vector<std::uint8_t>& file = fake.files[found->second.name].bytes;
    std::size_t take = count;
    // diskRoom limits the size of the whole file, not of this write: with room 10 and 8 bytes
    // already stored, a count of 5 stores 2.
    if (fake.diskRoom) take = std::min(take, *fake.diskRoom - std::min(*fake.diskRoom, file.size()));
    file.insert(file.end(), bytes, bytes + take);
    *stored = static_cast<std::uint16_t>(take);
    return 0;
}

// As on Linux, a write of no bytes makes no request: nothing is counted, checked or
// failed. A write longer than writePiece goes in parts, each a request of its own, with
// *done following every part.
RequestCode Write(Handle handle, const std::uint8_t* bytes, std::uint16_t count, std::uint16_t* done) {
    *done = 0;
    const std::size_t piece = CurrentFake().writePiece.value_or(count);
    while (*done < count) {
        // A count of 10 with a piece of 4 makes requests of 4, 4 and 2 bytes. If a later one
        // fails, *done still holds the total of those before it.
        const auto take = static_cast<std::uint16_t>(std::min<std::size_t>(piece, count - *done));
        std::uint16_t stored = 0;
        if (const RequestCode code = WritePart(handle, bytes + *done, take, &stored); code != 0) return code;
        *done = static_cast<std::uint16_t>(*done + stored);
        // A short part means the room ran out, so the write ends with code 0 and the caller learns
        // of the shortfall from *done.
        if (stored < take) break;
    }
    return 0;
}

RequestCode Close(Handle handle) {
    if (auto code = Begin(RequestKind::Close)) return *code;
    FakePlatform& fake = CurrentFake();
    auto found = fake.handles.find(handle);
    if (found == fake.handles.end()) return kCodeInvalidHandle;
    // The name is copied before the erase, which destroys the entry found points to.
    fake.closedNames.push_back(found->second.name);
    fake.handles.erase(found);
    return 0;
}

// Does not pass through Begin, so direct bytes are not counted and cannot be made to fail.
void WriteDirect(std::uint8_t byte) { CurrentFake().directBytes.push_back(byte); }
void TakeOverEvents(const EventHandlers& handlers) {
    CurrentFake().eventsTakenOver = true;
    CurrentFake().handlers = handlers;
}
// Only the flag is reset; the run's handlers stay in place for later breaks.
void RestoreEvents() { CurrentFake().eventsTakenOver = false; }

const char* EnvironmentEntry(std::size_t index) {
    const FakePlatform& fake = CurrentFake();
    return index < fake.environment.size() ? fake.environment[index].c_str() : nullptr;
}

// The exception unwinds to FakePlatform::Run, which turns it into the returned status.
void Exit(std::uint8_t status) { throw RunEnded{status}; }

const PlatformServices kFakeServices{OpenRead,       Create,        IsCharacterDevice, Read, Write, Close, WriteDirect,
                                     TakeOverEvents, RestoreEvents, EnvironmentEntry,  Exit};

}  // namespace

FakePlatform& CurrentFake() {
    if (current == nullptr) throw std::logic_error("no fake platform installed");
    return *current;
}

std::vector<Handle> FakePlatform::openHandles() const {
    std::vector<Handle> open;
    for (const auto& [handle, state] : handles) open.push_back(handle);
    return open;
}

void FakePlatform::Install() {
    current = this;
    platform = &kFakeServices;
}

void FakePlatform::Uninstall() {
    // Destroying an older fake must not remove one installed after it.
    if (current != this) return;
    current = nullptr;
    platform = &kSystemPlatform;
}

FakePlatform::~FakePlatform() { Uninstall(); }

}  // namespace circle::testing
