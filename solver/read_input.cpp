/*
 * Reads one integer from circle.in through StdInput, checks that it fits 16 bits and stores it in
 * n.
 */
#include "runtime/frame/checks.h"
#include "runtime/number_text/integer_text.h"
#include "runtime/text_file/text_file.h"
#include "solver/check_sites.h"
#include "solver/program.h"

namespace circle {

std::int16_t n = 0;

void ReadInput() {
    StackCheck(kReadInputLocals, kReadInputEntry);
    AssignName(StdInput, kInputName);
    OpenInput(StdInput);
    IoCheck(kAfterOpenInput);
    const std::int32_t value = ReadInteger(StdInput);
    // Must come before the cast, which would turn 40000 into -25536.
    RangeCheck(value, kLowestN, kHighestN, kRangeOfN);
    n = static_cast<std::int16_t>(value);
    FinishStatement(StdInput);
    IoCheck(kAfterReadN);
    CloseFile(StdInput);
    IoCheck(kAfterCloseInput);
    ReleaseStack(kReadInputLocals);
}

}  // namespace circle
