/*
 * Runs start-up, input, search and termination in that fixed order.
 */
#include "runtime/arithmetic/arithmetic_setup.h"
#include "runtime/frame/checks.h"
#include "runtime/frame/start_up.h"
#include "runtime/frame/termination.h"
#include "solver/check_sites.h"
#include "solver/program.h"

namespace circle {

void RunProgram() {
    // Needed because one process can call this repeatedly, as CheckRunOn does.
    n = 0;  // the program's variables start at zero
    StartUp();
    ArithmeticSetup();
    StackCheck(kMainLocals, kMainEntry);
    ReadInput();
    FindRadius();
    Terminate(0);
}

}  // namespace circle
