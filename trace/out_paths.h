// Where --expect --out DIR puts each case: DIR/REL/, REL the case's path relative to the
// current directory, normalised ("." parts and repeated separators dropped), a file named
// circle.in giving its directory. A case outside the current directory, or whose REL is
// another earlier case's too, has none.
#pragma once

#include <cstddef>

namespace circle {

// Works out every case's REL; false when the current directory cannot be known.
bool PlanOutPaths();
// The prefix "DIR/REL/" of the case's files into prefix (kPathSize bytes); nullptr, or
// why the case has no place.
const char* OutPrefix(int caseIndex, const char* directory, char* prefix);
// Writes the marker at DIR's root, making DIR first; false when it cannot.
bool MarkOutDirectory(const char* directory);

}  // namespace circle
