// How the fast path runs: the instruction set of its kernels, its threads and the depth of its grain
// queue. None of them changes a sample.
#pragma once

#include "engine/fast/fast_policy.h"
#include "engine/fast/processor.h"

namespace korvane {

// Each of the two queues takes up to 80 bytes a grain, and the sweep's lists as much again.
constexpr int DefaultGrainQueueCapacity = FastPolicy.grainQueueCapacity;

struct FastPathOptions {
  LaneKernel kernel = LaneKernel::Automatic;
  int threads = 0;                                     // 0: DefaultThreadCount()
  int grainQueueCapacity = DefaultGrainQueueCapacity;  // grains queued before a flush starts
};

}  // namespace korvane
