// How the fast path runs: the instruction set of its kernels, its threads and the depth of its grain
// queue. None of them changes a sample.
#pragma once

// The wide and narrow kernels are x86 instruction sets. Elsewhere their files build to nothing and
// every request resolves to the scalar kernel.
#if defined(__x86_64__) || defined(__i386__)
#define KORVANE_X86_LANES 1
#else
#define KORVANE_X86_LANES 0
#endif

namespace korvane {

enum class LaneKernel { Automatic, Wide, Narrow, Scalar };

bool ProcessorHasWideLanes();
// Automatic becomes the widest kernel the processor runs; a forced Wide on a processor without AVX2
// becomes Narrow. On processors other than x86 every kernel becomes Scalar.
LaneKernel ResolveLaneKernel(LaneKernel kernel);

// Each of the two queues takes up to 80 bytes a grain, and the sweep's lists as much again.
constexpr int DefaultGrainQueueCapacity = 65536;

struct FastPathOptions {
  LaneKernel kernel = LaneKernel::Automatic;
  int threads = 0;                                     // 0: DefaultThreadCount()
  int grainQueueCapacity = DefaultGrainQueueCapacity;  // grains queued before a flush starts
};

}  // namespace korvane
