// The cases of --expect's or --judge's command line: its PATH operands, then its --from
// list.
#pragma once

#include "trace/command_options.h"

namespace circle {

// Collects them into the case list; a list that cannot be read is said, and gives false.
// Cases beyond the list's room are left out, which is said too.
bool CollectCommandCases(const CommandOptions& options, int argc, const char* const* argv);

}  // namespace circle
