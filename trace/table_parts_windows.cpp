// The table on Windows: one part, computed in this process, its rows written as they come.
#include "trace/results_table.h"
#include "trace/trace.h"

namespace circle {

int WriteTable(int) {
    WriteTableRows(0, 1, SendLine);
    return 0;
}

}  // namespace circle
