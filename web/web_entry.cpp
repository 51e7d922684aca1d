// The entries the page calls in its module: a run of circle on the page's circle.in,
// circle-trace's pass lines and its picture for n. Each run ends the module instance it
// ran in (the platform's exit), so the page makes a new instance for every run.
#include <emscripten/emscripten.h>

#include <cstdint>

#include "solver/program.h"
#include "trace/trace.h"

extern "C" {

EMSCRIPTEN_KEEPALIVE void CircleRun() { circle::RunProgram(); }

// The n the run read, for the search the page shows after a run that ended with 0.
EMSCRIPTEN_KEEPALIVE std::int16_t CircleValue() { return circle::n; }

EMSCRIPTEN_KEEPALIVE void CircleTrace(std::int16_t value) { circle::RunTrace(value); }

EMSCRIPTEN_KEEPALIVE void CirclePicture(std::int16_t value) { circle::RunPicture(value); }
}
