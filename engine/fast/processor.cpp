#include "engine/fast/processor.h"

#if KORVANE_X86_LANES
#include <cpuid.h>
#endif

namespace korvane {

bool ProcessorHasWideLanes() {
#if KORVANE_X86_LANES
  static const bool wide = __builtin_cpu_supports("avx2");
  return wide;
#else
  return false;
#endif
}

bool ProcessorHasFusedMultiplyAdd() {
#if KORVANE_X86_LANES
  static const bool fused = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
  return fused;
#else
  return false;
#endif
}

bool ProcessorFetchesForWriting() {
#if KORVANE_X86_LANES
  // PREFETCHW is bit 8 of ECX in the extended feature leaf; asked of the processor directly, since not
  // every compiler knows the feature's name.
  static const bool fetches = [] {
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    return __get_cpuid(0x80000001u, &eax, &ebx, &ecx, &edx) != 0 && (ecx & (1u << 8)) != 0;
  }();
  return fetches;
#else
  return false;
#endif
}

LaneKernel ResolveLaneKernel(LaneKernel kernel) {
  if (!KORVANE_X86_LANES)
    return LaneKernel::Scalar;
  if (kernel == LaneKernel::Automatic)
    return ProcessorHasWideLanes() ? LaneKernel::Wide : LaneKernel::Narrow;
  if (kernel == LaneKernel::Wide && !ProcessorHasWideLanes())
    return LaneKernel::Narrow;
  return kernel;
}

}  // namespace korvane
