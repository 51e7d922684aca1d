/*
 * Reads leading options into a CommandOptions that starts from defaults, so an option not given
 * keeps its default and a repeated one takes its last value. Each option has one bit, used both to
 * find it in the table and to test it against the caller's allowed set. Reading ends at the first
 * operand, after "--", or at a refusal, which clears valid.
 */
#include "trace/command_options.h"

#include <cstring>

#include "trace/expect_command.h"
#include "trace/number_argument.h"
#include "trace/processors.h"
#include "trace/run_output.h"

namespace circle {
namespace {

struct OptionName {
    const char* name;
    unsigned bit;
};

constexpr OptionName kOptions[] = {
    {"--tsv", kTsvOption},   {"--out", kOutOption},         {"-j", kJobsOption},
    {"--from", kFromOption}, {"--timeout", kTimeoutOption},
};
constexpr char kEndOfOptions[] = "--";

// The bit of the option the argument names, or 0.
unsigned OptionBit(const char* argument) {
    for (const OptionName& option : kOptions)
        if (std::strcmp(argument, option.name) == 0) return option.bit;
    return 0;
}

// SECONDS, read as N is: 1 to kLongestTimeout, else 0.
int ReadSeconds(const char* text) {
    const NumberArgument number = ReadNumberArgument(text);
    // 0 can stand for a refusal because it is outside the range: 3600 is taken, 3601 gives 0.
    if (number.verdict != NumberVerdict::Accepted || number.value < 1 || number.value > kLongestTimeout) return 0;
    return number.value;
}

// Takes the value of the option; false when it is refused.
bool TakeValue(CommandOptions& options, unsigned bit, const char* value) {
    switch (bit) {
        case kOutOption:
            options.outDirectory = value;
            return value[0] != '\0';
        case kJobsOption:
            options.jobs = ReadJobs(value);
            return options.jobs != 0;
        case kFromOption:
            options.fromList = value;
            return value[0] != '\0';
        // Only --timeout gets here, since ReadCommandOptions handles --tsv itself and passes on no
        // unknown bit.
        default:
            options.timeout = ReadSeconds(value);
            return options.timeout != 0;
    }
}

}  // namespace

CommandOptions ReadCommandOptions(int argc, const char* const* argv, int at, unsigned allowed) {
    CommandOptions options{true, false, nullptr, AvailableProcessors(), nullptr, kDefaultTimeout, argc};
    while (at < argc) {
        const char* argument = argv[at];
        if (std::strcmp(argument, kEndOfOptions) == 0) {
            ++at;
            break;
        }
        const unsigned bit = OptionBit(argument);
        // An unknown option ends the reading just as a path does, and is left as the first
        // operand.
        if (bit == 0) break;
        if ((allowed & bit) == 0) {
            options.valid = false;
            break;
        }
        if (bit == kTsvOption) {
            options.tsv = true;
            ++at;
            continue;
        }
        // The value is not checked for looking like an option: "--out --tsv" names a directory
        // "--tsv".
        if (at + 1 >= argc || !TakeValue(options, bit, argv[at + 1])) {
            options.valid = false;
            break;
        }
        at += 2;
    }
    options.firstOperand = at;
    return options;
}

}  // namespace circle
