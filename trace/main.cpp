/*
 * Hands the command line to TraceCommand and does nothing else.
 */
#include "runtime/frame/run_start.h"
#include "trace/trace.h"

CIRCLE_RUN_START_HOOK

int main(int argc, char** argv) { circle::TraceCommand(argc, argv); }
