#include "runtime/arithmetic/arithmetic_setup.h"
#include "runtime/arithmetic/chosen_unit.h"
#include "runtime/frame/termination.h"
#include "solver/program.h"
#include "trace/line_counter.h"
#include "trace/pass_lines.h"
#include "trace/trace.h"

namespace circle {
// Standard output is what failed, so the run ends with the code and no message.
void SendLine(const TraceLine& line) {
    if (const RequestCode code = WriteLine(line, kStandardOutput); code != 0) Terminate(code);
}

void StartSearchRun(std::int16_t value) {
    ArithmeticSetup();
    n = value;
    // AngleSum's trace lines go to the counter instead of standard output.
    BindToLineCounter(StdOutput);
}

void RunTrace(std::int16_t value) {
    StartSearchRun(value);
    SendLine(HeaderLine());
    OnChosenUnit([]<class Unit>() {
        std::int32_t number = 0;
        const Real6 lo =
            SearchRadius<Unit>([&number](const SearchPass& pass) { SendLine(PassLine<Unit>(++number, pass)); });
        SendLine(ResultLine<Unit>(lo, CountedLines()));
    });
    Terminate(0);
}

}  // namespace circle
