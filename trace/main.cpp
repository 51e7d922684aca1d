/*
 * Passes the command line unchanged to TraceCommand, which does the work.
 */
#include "trace/trace.h"

int main(int argc, char** argv) { circle::TraceCommand(argc, argv); }
