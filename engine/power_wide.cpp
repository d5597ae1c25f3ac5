// PowersOf for processors with AVX2: the same lanes, four doubles a register. Built with -mavx2
// -mno-fma and called only where the processor has AVX2, so every operation rounds as the narrow
// build's does.
#include "engine/power.h"

#if defined(__x86_64__) || defined(__i386__)
#include "engine/power_lanes.h"
#endif

namespace korvane {

#if defined(__x86_64__) || defined(__i386__)

bool ProcessorHasWidePowerLanes() {
  static const bool wide = __builtin_cpu_supports("avx2");
  return wide;
}

void PowersOfWide(const double* x, double y, double* out, int count) {
  PowersOfLanes(x, y, out, count);
}

#else

bool ProcessorHasWidePowerLanes() {
  return false;
}

void PowersOfWide(const double* x, double y, double* out, int count) {
  PowersOfNarrow(x, y, out, count);
}

#endif

}  // namespace korvane
