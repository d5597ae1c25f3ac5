// PowersOf for processors with AVX2: the same lanes, four doubles a register. Built with -mavx2
// -mno-fma and called only where the processor has AVX2, so every operation rounds as the narrow
// build's does.
#include "engine/power.h"

#include "engine/fast/processor.h"

#if KORVANE_X86_LANES
#include "engine/power_lanes.h"
#endif

namespace korvane {

#if KORVANE_X86_LANES

void PowersOfWide(const double* x, double y, double* out, int count) {
  PowersOfLanes(x, y, out, count);
}

#else

void PowersOfWide(const double* x, double y, double* out, int count) {
  PowersOfNarrow(x, y, out, count);
}

#endif

}  // namespace korvane
