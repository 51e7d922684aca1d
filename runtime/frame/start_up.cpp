#include "runtime/frame/run_frame.h"
#include "runtime/frame/stack_top.h"
#include "runtime/platform/platform.h"
#include "runtime/text_file/text_file.h"

namespace circle {

void StartUp() {
    ExitStatus = 0;
    ErrorPlace = kNoPlace;
    StackFloor = 0;
    IoStatus = 0;
    StdInput = TextFile{};
    StdOutput = TextFile{};
    RecordStackTop(__builtin_frame_address(0));
    platform->takeOverEvents();
    AssignName(StdInput, "");
    OpenInput(StdInput);
    AssignName(StdOutput, "");
    OpenOutput(StdOutput);
}

}  // namespace circle
