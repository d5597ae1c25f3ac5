// The shared windows, for grains in time order on a few workers, which crowd into a few windows at a
// time: there the workers share each window's grains. Its list, in queue order, is cut into segments;
// each worker steps the segments it claims in its lanes and adds them into the window itself, range by
// range, each range taking the segments in the order they were claimed (a range's turn passes from
// segment to segment). A grain that rings past a window goes on in the next from the state it reached.
#pragma once

#include <memory>

#include "engine/fast/grain_sweep.h"

namespace korvane {

// For two workers or more; lists and columns prepared for the input's grains and workers.
std::unique_ptr<GrainSweep> MakeSharedWindowsSweep(WindowLists& lists, const LaneColumns& columns,
                                                   const SweepInput& input);

}  // namespace korvane
