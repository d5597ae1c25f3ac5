// The equaliser's frame transforms in SSE2: two bins (forward) or two samples (inverse) a register.
#include "engine/fast/grain_lanes.h"

#if KORVANE_X86_LANES
#include <emmintrin.h>

namespace korvane {
namespace {

constexpr int Size = 256;
constexpr int BinsAtOnce = 8;  // four registers of re and four of im

inline __m128d Widened(const float* p) {
  // Loads exactly two floats, at any alignment, so the last pair of a table is read without
  // touching what lies beyond it.
  return _mm_cvtps_pd(_mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p))));
}

}  // namespace

// Every bin and every sample has its own running sum, added to in ascending order with a separate
// multiply and add, as in ForwardTransform and InverseSample; regrouping the terms would change
// the rounding.
void TransformFrameNarrow(const SpectrumFrame& f) {
  alignas(16) double re[Size];
  alignas(16) double im[Size];
  const __m128d signBit = _mm_set1_pd(-0.0);
  for (int k = 0; k < Size; k += BinsAtOnce) {
    __m128d cosSum[4], sinSum[4];
    for (int i = 0; i < 4; ++i)
      cosSum[i] = sinSum[i] = _mm_setzero_pd();
    for (int n = 0; n < Size; ++n) {
      const __m128d sample = _mm_set1_pd(f.frame[n]);
      const float* cosRow = f.cosineByColumn + n * Size + k;
      const float* sinRow = f.sineByColumn + n * Size + k;
      for (int i = 0; i < 4; ++i) {
        cosSum[i] = _mm_add_pd(cosSum[i], _mm_mul_pd(sample, Widened(cosRow + 2 * i)));
        sinSum[i] = _mm_add_pd(sinSum[i], _mm_mul_pd(sample, Widened(sinRow + 2 * i)));
      }
    }
    for (int i = 0; i < 4; ++i) {
      // The gains are already mirrored over all 256 bins, so bin i and its partner 255 − i need no
      // pairing here.
      const __m128d gain = _mm_loadu_pd(f.binGains + k + 2 * i);
      _mm_store_pd(re + k + 2 * i, _mm_mul_pd(cosSum[i], gain));
      // Flipping the sign bit negates zeros too, as −sinSum does; 0 − x would leave +0 as it is.
      _mm_store_pd(im + k + 2 * i, _mm_mul_pd(_mm_xor_pd(sinSum[i], signBit), gain));
    }
  }
  const int first = f.firstKept;
  for (int n = first; n <= f.lastKept; n += 8) {
    __m128d sum[4];
    for (int i = 0; i < 4; ++i)
      sum[i] = _mm_setzero_pd();
    // With samples 40 … 168 the last block starts at 168 and takes (169 − 168 + 1) / 2 = 1
    // register, which also stores sample 169: kept needs room for one double past the 129.
    const int groups = n + 8 <= f.lastKept + 1 ? 4 : (f.lastKept + 1 - n + 1) / 2;
    for (int k = 0; k < Size; ++k) {
      const __m128d binRe = _mm_set1_pd(re[k]);
      const __m128d binIm = _mm_set1_pd(im[k]);
      // Here the row is the bin and the column the sample, so neighbouring samples of one bin load
      // together.
      const float* cosRow = f.cosineByColumn + k * Size + n;
      const float* sinRow = f.sineByColumn + k * Size + n;
      for (int i = 0; i < groups; ++i) {
        const __m128d term = _mm_sub_pd(_mm_mul_pd(binRe, Widened(cosRow + 2 * i)),
                                        _mm_mul_pd(binIm, Widened(sinRow + 2 * i)));
        sum[i] = _mm_add_pd(sum[i], term);
      }
    }
    const __m128d size = _mm_set1_pd(Size);
    for (int i = 0; i < groups; ++i)
      _mm_storeu_pd(f.kept + (n - first) + 2 * i, _mm_div_pd(sum[i], size));
  }
}

}  // namespace korvane

#endif  // KORVANE_X86_LANES
