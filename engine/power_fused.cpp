// PowersOf for processors with AVX2 and FMA: the wide build's lanes, with each of Power's exact
// multiply-adds and product errors one fused instruction. A fused multiply-add rounds once, exactly as
// the emulation does for every operand Power gives it, so the bits are those of the other builds.
// Built with -mavx2 -mfma and KORVANE_POWER_FUSED, and called only where the processor has both; the
// code's own sums and products stay unfused (-ffp-contract=off), only the instructions written out in
// power_lanes.h fuse.
#include "engine/power.h"

#include "engine/fast/processor.h"

#if KORVANE_X86_LANES
#include "engine/power_lanes.h"
#endif

namespace korvane {

#if KORVANE_X86_LANES

void PowersOfFused(const double* x, double y, double* out, int count) {
  PowersOfLanes(x, y, out, count);
}

#else

void PowersOfFused(const double* x, double y, double* out, int count) {
  PowersOfNarrow(x, y, out, count);
}

#endif

}  // namespace korvane
