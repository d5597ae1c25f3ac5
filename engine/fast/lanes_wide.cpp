// The fast path's kernels for processors with AVX2: four doubles a register. Three registers are
// stepped side by side (twelve grains), enough to keep the adder and multiplier busy through the
// latency of one resonator step; the equaliser sums four bins or samples a register. Built with
// -mavx2 -mno-fma and called only where the processor has AVX2.
#include "engine/fast/grain_lanes.h"

#if KORVANE_X86_LANES
#include <immintrin.h>

namespace korvane {
namespace {

struct Isa {
  using Vector = __m256d;
  static constexpr int Width = 4;
  static Vector Zero() { return _mm256_setzero_pd(); }
  static Vector Broadcast(double v) { return _mm256_set1_pd(v); }
  static Vector Load(const double* p) { return _mm256_load_pd(p); }
  static void Store(double* p, Vector v) { _mm256_store_pd(p, v); }
  static Vector LoadUnaligned(const double* p) { return _mm256_loadu_pd(p); }
  static void StoreUnaligned(double* p, Vector v) { _mm256_storeu_pd(p, v); }
  static Vector Add(Vector a, Vector b) { return _mm256_add_pd(a, b); }
  static Vector Sub(Vector a, Vector b) { return _mm256_sub_pd(a, b); }
  static Vector Mul(Vector a, Vector b) { return _mm256_mul_pd(a, b); }
  static Vector Max(Vector a, Vector b) { return _mm256_max_pd(a, b); }
  static Vector Magnitude(Vector v) { return _mm256_andnot_pd(_mm256_set1_pd(-0.0), v); }
  static Vector SelectNonNegative(Vector w, Vector a, Vector b, Vector zero) {
    return _mm256_blendv_pd(b, a, _mm256_cmp_pd(w, zero, _CMP_GE_OQ));
  }
  static unsigned LessMask(Vector a, Vector b) {
    return static_cast<unsigned>(_mm256_movemask_pd(_mm256_cmp_pd(a, b, _CMP_LT_OQ)));
  }
  static Vector Div(Vector a, Vector b) { return _mm256_div_pd(a, b); }
  static Vector Negate(Vector v) { return _mm256_xor_pd(v, _mm256_set1_pd(-0.0)); }
  static Vector WidenFloats(const float* p) { return _mm256_cvtps_pd(_mm_loadu_ps(p)); }
  template <int Stride>
  static void StoreColumns(double* base, Vector v) {
    const __m128d low = _mm256_castpd256_pd128(v);
    const __m128d high = _mm256_extractf128_pd(v, 1);
    _mm_storel_pd(base, low);
    _mm_storeh_pd(base + Stride, low);
    _mm_storel_pd(base + 2 * Stride, high);
    _mm_storeh_pd(base + 3 * Stride, high);
  }
};

}  // namespace
}  // namespace korvane

#define KORVANE_LANE_VECTORS 3
#include "engine/fast/equaliser_lanes.inc"
#include "engine/fast/grain_lanes.inc"

namespace korvane {

int RunGrainLanesWide(LaneFeed& feed) {
  return RunLanes(feed);
}
int AdvanceGrainLanesWide(GrainAdvance& advance) {
  return AdvanceLanes(advance);
}
void AddGrainRunsWide(const RunAddition& addition) {
  AddRuns(addition);
}
void AddTapsWide(const TapAddition& addition) {
  AddTaps(addition);
}
int GrainLaneCountWide() {
  return Lanes;
}
void TransformFrameWide(const SpectrumFrame& frame) {
  TransformFrame(frame);
}

}  // namespace korvane

#endif  // KORVANE_X86_LANES
