/*
 * Picks what one run of circle-trace does from its arguments and ends the process with that
 * choice's status. The first argument is matched against the grader table before any set-up,
 * because those commands handle signals themselves and leave through the platform's exit.
 * Otherwise the run-time's frame is started, --table is tried, and ParseArguments sorts the rest
 * into a request whose branch ends the process. Help and version go to standard output with the
 * write's code as status; refusals and usage go to standard error with status 2.
 */
#include <cstdint>
#include <cstring>

#include "runtime/frame/start_up.h"
#include "runtime/frame/termination.h"
#include "runtime/number_text/integer_text.h"
#include "solver/program.h"
#include "trace/arguments.h"
#include "trace/check_command.h"
#include "trace/expect_command.h"
#include "trace/host_files.h"
#include "trace/judge_command.h"
#include "trace/results_table.h"
#include "trace/stop_request.h"
#include "trace/trace.h"
#include "trace/trace_line.h"
#include "trace/version.h"

namespace circle {
namespace {

// The commands that act on breaks and SIGPIPE themselves.
struct GraderCommand {
    // Compared whole, and with argv[1] alone, so the option counts only as the first argument.
    const char* option;
    // Gets the full argument vector, program name and option included; its return value becomes
    // the exit status.
    int (*run)(int argc, const char* const* argv);
};
constexpr GraderCommand kGraderCommands[] = {
    {"--expect", ExpectCommand}, {"--judge", JudgeCommand}, {"--check", CheckCommand}};
constexpr char kTableOption[] = "--table";
// Serves twice: on standard output ahead of kHelp, and by itself on standard error with status 2.
constexpr char kUsage[] =
    "usage: circle-trace [--svg] [--] N   (N as circle.in holds it: -32768 to 32767, or $ and hexadecimal), "
    "--expect [--tsv] [--out DIR] [-j JOBS] [--from LIST] [--] PATH..., --judge PROGRAM [--timeout SECONDS] "
    "[-j JOBS] [--tsv] [--from LIST] [--] PATH..., --check [--tsv] [-j JOBS] [--] EXPECTED ACTUAL, "
    "--table [-j JOBS], --help, or --version\n";
// Written by its own WriteText call after kUsage, so each of the two texts has to stay within the
// 65535 bytes such a call takes.
constexpr char kHelp[] =
    "Runs circle's radius search for n = N, reading and writing no file, and prints one\n"
    "tab-separated line per bisection pass after a header line:\n"
    "  pass  mid  mid_bytes  angle_sum  angle_sum_bytes  bound\n"
    "mid is the trial radius exactly, angle_sum the angle sum there with six decimals (\"-\"\n"
    "where the diameter does not exceed N and it is not evaluated), the _bytes columns their\n"
    "six-byte reals in memory order, and bound the end of the interval set to mid (lo or hi).\n"
    "The last line, \"result\", holds what circle would write to circle.out and the number\n"
    "of trace lines it would write to standard output. The variable 87 chooses the\n"
    "arithmetic as for circle.\n"
    "--svg N writes instead an SVG picture of the search: the angle sum over the radii it\n"
    "spans, the 6.28 line, every pass's trial radius and bound, the last passes to the\n"
    "scale of the final interval, and the result.\n"
    "N is read as circle reads circle.in: blanks and line ends around it are skipped, and\n"
    "an N that circle would refuse (not an integer, or outside -32768 to 32767) is\n"
    "refused with the reason, exit status 2.\n"
    "--expect computes, with circle's own program in this process and its files held in\n"
    "memory, what circle gives on each case: a PATH naming a file, every circle.in and *.in\n"
    "file under a PATH naming a directory, and the paths listed in LIST (one a line, - for\n"
    "standard input). It writes beside each case expected.stdout, expected.circle.out\n"
    "(removed where circle writes none) and expected.status in a circle.in's place,\n"
    "NAME.expected.* beside a file of another name, or under DIR/REL/ with --out. With\n"
    "--tsv it prints a header and one row per case instead:\n"
    "  path  n  status  message  circle.out  trace_lines\n"
    "(n empty where circle refuses the number; backslash, tab, CR and LF escaped as \\\\,\n"
    "\\t, \\r and \\n). A path that gives no case gets a line on standard error, and the\n"
    "status is then 1; a break ends it with 255, SIGPIPE with 141.\n"
    "--judge runs PROGRAM on each case as circle is run (a fresh temporary directory holding\n"
    "the case as circle.in, no arguments, empty standard input) and compares its standard\n"
    "output, circle.out and exit status with circle's own: a line \"PATH: fail: DETAIL\" or\n"
    "\"PATH: error: REASON\" per case that does not pass, then \"judge: P passed, F failed\";\n"
    "with --tsv a row per case (path, verdict, detail). Status 0 all pass, 1 one failed, 3\n"
    "none failed but one could not be judged. --check holds the tree ACTUAL to the tree\n"
    "EXPECTED that --expect --out wrote, in the same form.\n"
    "--table prints, for every n from -32768 to 32767, n, the text of circle.out and the\n"
    "number of trace lines, separated by tabs; the packages carry this table.\n";
constexpr char kVersionPrefix[] = "circle-trace ";
// Complete with its newline, as no value goes into it; the out-of-range message is split in two
// around the number.
constexpr char kNotAnInteger[] = "circle-trace: N is not an integer (circle would end with run-time error 106)\n";
constexpr char kOutOfRangePrefix[] = "circle-trace: N = ";
constexpr char kOutOfRangeSuffix[] = " is outside -32768 to 32767 (circle would end with run-time error 201)\n";
// CIRCLE_VERSION has to be a string literal, since literal concatenation joins it to the newline.
constexpr char kVersionLine[] = CIRCLE_VERSION "\n";

// Writes the two texts in order and gives the first non-zero code, so after a refused first write
// the second is not tried. The result can go straight to Terminate as the exit status, for example
// 101 on a full disk.
RequestCode Say(Handle handle, const char* text, const char* more = "") {
    if (const RequestCode code = WriteText(text, handle); code != 0) return code;
    return WriteText(more, handle);
}

// The one line that says why N was refused.
void SayRefusal(const NumberArgument& refusal) {
    // Any other verdict is taken as out of range, and refusal.value must then hold the number.
    if (refusal.verdict == NumberVerdict::NotAnInteger) {
        Say(kStandardError, kNotAnInteger);
        return;
    }
    const IntegerText value = FormatInteger(refusal.value);
    // The three pieces are gathered in one buffer so that the message leaves in a single request.
    // A value of 40000 gives "circle-trace: N = 40000 is outside -32768 to 32767" and the rest of
    // the suffix.
    TraceLine line{};
    line.Put(kOutOfRangePrefix);
    line.Put(value.bytes, value.length);
    line.Put(kOutOfRangeSuffix);
    // The write's code is dropped: the caller ends with kUsageStatus whether or not the line got
    // out.
    WriteLine(line, kStandardError);
}

}  // namespace

void TraceCommand(int argc, const char* const* argv) {
    // --expect, --judge and --check act on breaks and SIGPIPE themselves, outside the run-time's
    // frame: they end what they started and remove what they made before they end.
    for (const GraderCommand& command : kGraderCommands)
        if (argc >= 2 && std::strcmp(argv[1], command.option) == 0) {
            // Comes before the command runs, so that a break early in its work already finds the
            // handling in place.
            TakeStopSignals();
            // The loop relies on exit not returning. The status is cut to 8 bits: 255 stays 255,
            // while 256 would become 0.
            platform->exit(static_cast<std::uint8_t>(command.run(argc, argv)));
        }
    // Every other path runs in the run-time's frame: a break ends it with 255, a
    // file-size limit acts as a full disk, and it ends through Terminate.
    n = 0;  // the program's variables start at zero
    StartUp();
    // Tested ahead of ParseArguments; TableCommand gets the raw arguments and reads its own
    // options from them.
    if (argc >= 2 && std::strcmp(argv[1], kTableOption) == 0)
        Terminate(static_cast<std::uint16_t>(TableCommand(argc, argv)));
    const TraceArguments arguments = ParseArguments(argc, argv);
    // Only Usage has a break: every other case relies on its last call not returning, or control
    // would fall into the next request.
    switch (arguments.request) {
        case TraceRequest::Trace:
            RunTrace(arguments.n);
        case TraceRequest::Picture:
            RunPicture(arguments.n);
        case TraceRequest::Help:
            Terminate(Say(kStandardOutput, kUsage, kHelp));
        case TraceRequest::Version:
            Terminate(Say(kStandardOutput, kVersionPrefix, kVersionLine));
        case TraceRequest::RefusedNumber:
            SayRefusal(arguments.refusal);
            Terminate(kUsageStatus);
        // Leaves the switch for the ending below, which writes the usage.
        case TraceRequest::Usage:
            break;
    }
    // Standard error refusing the line changes nothing: the status is the usage's.
    Say(kStandardError, kUsage);
    Terminate(kUsageStatus);
}

}  // namespace circle
