#include "trace/arguments.h"
#include "trace/trace.h"
#include "trace/trace_line.h"
#include "trace/version.h"

namespace circle {
namespace {

constexpr char kUsage[] =
    "usage: circle-trace N   (N a decimal integer from -32768 to 32767), or --help, or --version\n";
constexpr char kHelp[] =
    "Runs circle's radius search for n = N, reading and writing no file, and prints one\n"
    "tab-separated line per bisection pass after a header line:\n"
    "  pass  mid  mid_bytes  angle_sum  angle_sum_bytes  bound\n"
    "mid is the trial radius exactly, angle_sum the angle sum there with six decimals (\"-\"\n"
    "where the diameter does not exceed N and it is not evaluated), the _bytes columns their\n"
    "six-byte reals in memory order, and bound the end of the interval set to mid (lo or hi).\n"
    "The last line, \"result\", holds what circle would write to circle.out and the number\n"
    "of trace lines it would write to standard output. The variable 87 chooses the\n"
    "arithmetic as for circle.\n";
constexpr char kVersionPrefix[] = "circle-trace ";
constexpr char kVersionLine[] = CIRCLE_VERSION "\n";

RequestCode Say(Handle handle, const char* text, const char* more = "") {
    if (const RequestCode code = WriteText(text, handle); code != 0) return code;
    return WriteText(more, handle);
}

}  // namespace

int TraceCommand(int argc, const char* const* argv) {
    const TraceArguments arguments = ParseArguments(argc, argv);
    switch (arguments.request) {
        case TraceRequest::Trace:
            RunTrace(arguments.n);
        case TraceRequest::Help:
            return Say(kStandardOutput, kUsage, kHelp);
        case TraceRequest::Version:
            return Say(kStandardOutput, kVersionPrefix, kVersionLine);
        case TraceRequest::Usage:
            break;
    }
    Say(kStandardError, kUsage);
    return kUsageStatus;
}

}  // namespace circle
