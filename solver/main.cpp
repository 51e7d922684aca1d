/*
 * Process entry that hands control to RunProgram, which does not return.
 */
#include "runtime/frame/run_start.h"
#include "solver/program.h"

CIRCLE_RUN_START_HOOK

int main() { circle::RunProgram(); }
