/*
 * Hands the whole process to RunProgram, which does not return.
 */
#include "solver/program.h"

int main() { circle::RunProgram(); }
