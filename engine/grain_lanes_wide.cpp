// Eight-lane grain kernel, built for AVX2 and called only where the processor has it.
#define KORVANE_LANES 8
#define KORVANE_LANES_FUNCTION RunGrainLanesWide
#include "engine/grain_lanes.inc"
