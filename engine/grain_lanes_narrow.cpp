// Four-lane grain kernel for the instructions every x86-64 processor has.
#define KORVANE_LANES 4
#define KORVANE_LANES_FUNCTION RunGrainLanesNarrow
#include "engine/grain_lanes.inc"
