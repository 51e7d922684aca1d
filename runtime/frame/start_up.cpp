/*
 * Puts the run's global state back to zero, hands the platform the handlers for breaks and divide
 * faults, and opens the two standard records. The reset has to come first, since it overwrites
 * both records and would undo their opening. A divide fault ends the run through RunError at the
 * place the platform reports.
 */
#include "runtime/frame/start_up.h"

#include "runtime/frame/break_request.h"
#include "runtime/frame/checks.h"
#include "runtime/frame/termination.h"
#include "runtime/platform/platform.h"
#include "runtime/text_file/text_file.h"

namespace circle {
namespace {

void OnDivideFault(std::uint16_t segment, std::uint16_t offset) {
    RunError(kCodeDivisionByZero, Place{segment, offset});
}

constexpr EventHandlers kRunHandlers{RecordBreakRequest, CheckBreakRequest, OnDivideFault};

}  // namespace

void ResetRunState() {
    ExitStatus = 0;
    ErrorPlace = kNoPlace;
    StackFloor = 0;
    StackInUse = 0;
    IoStatus = 0;
    StdInput = TextFile{};
    StdOutput = TextFile{};
}

void StartUp() {
    ResetRunState();
    platform->takeOverEvents(kRunHandlers);
    AssignName(StdInput, "");
    OpenInput(StdInput);
    AssignName(StdOutput, "");
    OpenOutput(StdOutput);
}

}  // namespace circle
