/*
 * Clears the status, error place, stack figures and standard text files that one run would leave
 * to the next.
 */
#include "runtime/testing/run_state.h"

#include "runtime/run_frame.h"
#include "runtime/text_file.h"

namespace circle::testing {

void ResetRunState() {
    IoStatus = 0;
    ExitStatus = 0;
    ErrorPlace = kNoPlace;
    StackFloor = 0;
    StackInUse = 0;
    StdInput = TextFile{};
    StdOutput = TextFile{};
}

}  // namespace circle::testing
