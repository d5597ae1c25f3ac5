// The equaliser's frame transforms for processors with AVX2: four bins (forward) or four samples
// (inverse) a register. Built with -mavx2 -mno-fma and called only where the processor has AVX2.
#include "engine/fast/grain_lanes.h"

#if KORVANE_X86_LANES
#include <immintrin.h>

namespace korvane {
namespace {

constexpr int Size = 256;
constexpr int BinsAtOnce = 16;  // four registers of re and four of im: enough sums in flight

inline __m256d Widened(const float* p) {
  return _mm256_cvtps_pd(_mm_loadu_ps(p));
}

}  // namespace

void TransformFrameWide(const SpectrumFrame& f) {
  alignas(32) double re[Size];
  alignas(32) double im[Size];
  const __m256d signBit = _mm256_set1_pd(-0.0);
  for (int k = 0; k < Size; k += BinsAtOnce) {
    __m256d cosSum[4], sinSum[4];
    for (int i = 0; i < 4; ++i)
      cosSum[i] = sinSum[i] = _mm256_setzero_pd();
    for (int n = 0; n < Size; ++n) {
      const __m256d sample = _mm256_set1_pd(f.frame[n]);
      const float* cosRow = f.cosineByColumn + n * Size + k;
      const float* sinRow = f.sineByColumn + n * Size + k;
      for (int i = 0; i < 4; ++i) {
        cosSum[i] = _mm256_add_pd(cosSum[i], _mm256_mul_pd(sample, Widened(cosRow + 4 * i)));
        sinSum[i] = _mm256_add_pd(sinSum[i], _mm256_mul_pd(sample, Widened(sinRow + 4 * i)));
      }
    }
    for (int i = 0; i < 4; ++i) {
      const __m256d gain = _mm256_loadu_pd(f.binGains + k + 4 * i);
      _mm256_store_pd(re + k + 4 * i, _mm256_mul_pd(cosSum[i], gain));
      _mm256_store_pd(im + k + 4 * i, _mm256_mul_pd(_mm256_xor_pd(sinSum[i], signBit), gain));
    }
  }
  // Four registers of samples: the kept samples 40 … 168 in 33 groups of four, the last one partly
  // past the kept ones (those rows of the tables exist and the extra sums are dropped).
  const int first = f.firstKept;
  for (int n = first; n <= f.lastKept; n += 16) {
    __m256d sum[4];
    for (int i = 0; i < 4; ++i)
      sum[i] = _mm256_setzero_pd();
    const int groups = n + 16 <= f.lastKept + 1 ? 4 : (f.lastKept + 1 - n + 3) / 4;
    for (int k = 0; k < Size; ++k) {
      const __m256d binRe = _mm256_set1_pd(re[k]);
      const __m256d binIm = _mm256_set1_pd(im[k]);
      const float* cosRow = f.cosineByColumn + k * Size + n;
      const float* sinRow = f.sineByColumn + k * Size + n;
      for (int i = 0; i < groups; ++i) {
        const __m256d term = _mm256_sub_pd(_mm256_mul_pd(binRe, Widened(cosRow + 4 * i)),
                                           _mm256_mul_pd(binIm, Widened(sinRow + 4 * i)));
        sum[i] = _mm256_add_pd(sum[i], term);
      }
    }
    const __m256d size = _mm256_set1_pd(Size);
    for (int i = 0; i < groups; ++i)
      _mm256_storeu_pd(f.kept + (n - first) + 4 * i, _mm256_div_pd(sum[i], size));
  }
}

}  // namespace korvane

#endif  // KORVANE_X86_LANES
