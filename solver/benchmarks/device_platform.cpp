/*
 * Supplies a table of stub services and starts the run-time on it. Opens are refused, reads
 * succeed with zero bytes, and writes report the full count as done while the bytes are dropped,
 * so output costs no real device work.
 */
#include "solver/benchmarks/device_platform.h"

#include <cstddef>
#include <cstdlib>

#include "runtime/frame/start_up.h"
#include "runtime/platform/platform.h"
#include "runtime/run_codes/run_codes.h"
#include "solver/program.h"

namespace circle::bench {
namespace {

RequestCode Refuse(const char*, Handle*) { return kCodeAccessDenied; }
RequestCode AnswerDevice(Handle, bool* answer) {
    *answer = true;
    return 0;
}
RequestCode ReadNothing(Handle, std::uint8_t*, std::uint16_t, std::uint16_t* done) {
    *done = 0;
    return 0;
}
RequestCode TakeAll(Handle, const std::uint8_t*, std::uint16_t count, std::uint16_t* done) {
    *done = count;
    return 0;
}
RequestCode CloseNothing(Handle) { return 0; }
void DropByte(std::uint8_t) {}
void KeepEvents(const EventHandlers&) {}
void Nothing() {}
const char* NoEnvironment(std::size_t) { return nullptr; }
void Abort(std::uint8_t) { std::abort(); }

const PlatformServices kDevicePlatform{Refuse,   Refuse,     AnswerDevice, ReadNothing,   TakeAll, CloseNothing,
                                       DropByte, KeepEvents, Nothing,      NoEnvironment, Abort};

}  // namespace

void PrepareProgram(std::int16_t chords) {
    // The table goes in before StartUp, so any service that start-up calls is already a stub; n
    // comes last, so start-up cannot overwrite it.
    platform = &kDevicePlatform;
    StartUp();
    n = chords;
}

}  // namespace circle::bench
