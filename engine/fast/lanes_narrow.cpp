// The fast path's kernels in SSE2, which every x86-64 processor has: two doubles a register, four
// registers stepped side by side (eight grains); the equaliser sums two bins or samples a register.
#include "engine/fast/grain_lanes.h"

#if KORVANE_X86_LANES
#include <emmintrin.h>

namespace korvane {
namespace {

// The unnamed namespace keeps this type local, so another instruction set's file can have its own
// Isa.
struct Isa {
  using Vector = __m128d;
  static constexpr int Width = 2;
  static Vector Zero() { return _mm_setzero_pd(); }
  static Vector Broadcast(double v) { return _mm_set1_pd(v); }
  // Load and Store need addresses aligned to 16 bytes and fault on others; the unaligned pair
  // takes any.
  static Vector Load(const double* p) { return _mm_load_pd(p); }
  static void Store(double* p, Vector v) { _mm_store_pd(p, v); }
  static Vector LoadUnaligned(const double* p) { return _mm_loadu_pd(p); }
  static void StoreUnaligned(double* p, Vector v) { _mm_storeu_pd(p, v); }
  static Vector Add(Vector a, Vector b) { return _mm_add_pd(a, b); }
  static Vector Sub(Vector a, Vector b) { return _mm_sub_pd(a, b); }
  static Vector Mul(Vector a, Vector b) { return _mm_mul_pd(a, b); }
  static Vector Max(Vector a, Vector b) { return _mm_max_pd(a, b); }
  // −0.0 has only the sign bit set, so clearing that bit gives the magnitude.
  static Vector Magnitude(Vector v) { return _mm_andnot_pd(_mm_set1_pd(-0.0), v); }
  // SSE2 has no blend, so a mask picks per lane: w = (−1, 2) gives b's low lane and a's high one.
  // A w of −0.0 takes a, a NaN takes b.
  static Vector SelectNonNegative(Vector w, Vector a, Vector b, Vector zero) {
    const Vector nonNegative = _mm_cmpge_pd(w, zero);
    return _mm_or_pd(_mm_and_pd(nonNegative, a), _mm_andnot_pd(nonNegative, b));
  }
  // Bit 0 is the low lane: (1, 5) against (2, 3) gives 1.
  static unsigned LessMask(Vector a, Vector b) {
    return static_cast<unsigned>(_mm_movemask_pd(_mm_cmplt_pd(a, b)));
  }
  static Vector Div(Vector a, Vector b) { return _mm_div_pd(a, b); }
  // Flipping the sign bit turns 0 into −0.0, which subtracting from zero would not.
  static Vector Negate(Vector v) { return _mm_xor_pd(v, _mm_set1_pd(-0.0)); }
  // Reads just the eight bytes of two floats, at any alignment.
  static Vector WidenFloats(const float* p) {
    return _mm_cvtps_pd(_mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p))));
  }
  // The low lane goes to base and the high one Stride doubles on, so each lane keeps to its own
  // column.
  template <int Stride>
  static void StoreColumns(double* base, Vector v) {
    _mm_storel_pd(base, v);
    _mm_storeh_pd(base + Stride, v);
  }
};

}  // namespace
}  // namespace korvane

// Set ahead of the includes that follow, so that they see it.
#define KORVANE_LANE_VECTORS 4
#include "engine/fast/equaliser_lanes.inc"
#include "engine/fast/grain_lanes.inc"

namespace korvane {

int RunGrainLanesNarrow(LaneFeed& feed) {
  return RunLanes(feed);
}
int AdvanceGrainLanesNarrow(GrainAdvance& advance) {
  return AdvanceLanes(advance);
}
void AddGrainRunsNarrow(const RunAddition& addition) {
  AddRuns(addition);
}
void AddTapsNarrow(const TapAddition& addition) {
  AddTaps(addition);
}
int GrainLaneCountNarrow() {
  return Lanes;
}
void TransformFrameNarrow(const SpectrumFrame& frame) {
  TransformFrame(frame);
}

}  // namespace korvane

#endif  // KORVANE_X86_LANES
