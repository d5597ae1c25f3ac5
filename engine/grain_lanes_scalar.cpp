// One-lane grain kernel: the lane arithmetic without vectors.
#define KORVANE_LANES 1
#define KORVANE_LANES_FUNCTION RunGrainLanesScalar
#include "engine/grain_lanes.inc"
