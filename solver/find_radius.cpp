/*
 * Runs the radius search and its output on the chosen arithmetic unit.
 */
#include "solver/find_radius.h"
#include "runtime/arithmetic/chosen_unit.h"
#include "solver/program.h"

namespace circle {

void FindRadius() {
    OnChosenUnit([]<class Unit>() { FindRadiusOn<Unit>(); });
}

}  // namespace circle
