/*
 * Resets the runtime's global state, then names and opens the standard text files.
 */
#include "runtime/platform.h"
#include "runtime/run_frame.h"
#include "runtime/text_file.h"

namespace circle {

void StartUp() {
    ExitStatus = 0;
    ErrorPlace = kNoPlace;
    StackFloor = 0;
    StackInUse = 0;
    IoStatus = 0;
    // Comes before naming and opening, because it overwrites the whole variable.
    StdInput = TextFile{};
    StdOutput = TextFile{};
    platform->takeOverEvents();
    AssignName(StdInput, "");
    OpenInput(StdInput);
    AssignName(StdOutput, "");
    OpenOutput(StdOutput);
}

}  // namespace circle
