// A library whose constructor raises a break. Loaded into circle or circle-trace with
// LD_PRELOAD, it runs after the run's start (the executable's pre-initialisation hook)
// and before main, as the constructor of any library the program links does.
#include <csignal>

namespace {

[[gnu::constructor]] void BreakAtLoad() { std::raise(SIGINT); }

}  // namespace
