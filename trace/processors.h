// How many processors this process may run on.
#pragma once

namespace circle {

// At least 1; on Windows at most 64, the most handles one wait can watch.
int AvailableProcessors();

}  // namespace circle
