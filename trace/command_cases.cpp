/*
 * Empties the shared case list and fills it from a command line, adding no more operands once a
 * stop is requested.
 */
#include "trace/command_cases.h"

#include "trace/case_list.h"
#include "trace/command_report.h"
#include "trace/stop_request.h"

namespace circle {

bool CollectCommandCases(const CommandOptions& options, int argc, const char* const* argv) {
    ClearCases();
    for (int at = options.firstOperand; at < argc && StopStatus() == 0; ++at) AddOperand(argv[at]);
    if (options.fromList != nullptr && StopStatus() == 0) {
        if (const char* failure = AddFromList(options.fromList); failure != nullptr) {
            SayCaseError(options.fromList, failure);
            return false;
        }
    }
    // The message carries the mode in argv[1] in place of a path, and the command goes on with the
    // cases kept.
    if (CasesOverflowed()) SayCaseError(argv[1], "too many cases: the rest are left out");
    return true;
}

}  // namespace circle
