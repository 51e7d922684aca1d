#include "trace/trace.h"

int main(int argc, char** argv) { return circle::TraceCommand(argc, argv); }
