// The plain path of a flush: one worker goes through the mix window after window. Each window's list
// is the grains ringing on from the window before (rewritten into their own continuations) and those
// starting in it, in queue order; the worker steps it in its lanes and adds it into the window, which
// it alone touches. No turns, no atomics, nothing shared.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/fast/grain_sweep.h"

namespace korvane {

// Runs the grains on the calling thread and returns the resonator steps they took.
uint64_t RunLoneSweep(WindowLists& lists, double* columns, const SweepInput& input);

// The same as a sweep for a pool's one thread of its own, which runs it while the caller goes on.
std::unique_ptr<GrainSweep> MakeLoneSweep(WindowLists& lists, double* columns, const SweepInput& input);

}  // namespace korvane
