// Power: x^y with Arm's algorithm (log in double-double, then exp), as glibc 2.36 and musl 1.2.3
// carry it, in the form that glibc's x86-64 build for processors with FMA gives it: there the compiler
// fused 17 of its multiply-adds, and two more are written as fused operations. Each of those 19 is an
// exact multiply-add (rounded once) or an exact product error here, in the place and with the operands of
// that build; every other operation is as the algorithm writes it.
//
// Copyright (c) 2018, Arm Limited.
// SPDX-License-Identifier: MIT (the notice in engine/power_tables.cpp)
#include "engine/power.h"

#include <cmath>
#include <cstdint>

#include "engine/fast/processor.h"
#include "engine/power_lanes.h"

namespace korvane {

namespace {

constexpr uint32_t NegativeResult = 0x800 << power_tables::ExpTableBits;  // sets the sign bit of 2^k
constexpr uint64_t DefaultNaN = 0xfff8000000000000;                       // what 0/0 gives on x86-64

}  // namespace

double FusedMultiplyAdd(double a, double b, double c) {
  return ExactMultiplyAdd(a, b, c);
}

namespace {

// [SECTION] The exponential

// scale · (1 + tmp) where it may overflow or fall below the normal range; k's sign bit tells which.
double ScaledNearTheEnds(double tmp, uint64_t scaleBits, uint64_t k) {
  if ((k & 0x80000000) == 0) {
    // The exponent of scale may have overflowed by up to 460.
    const double scale = FromBits(scaleBits - (1009ull << 52));
    return 0x1p1009 * ExactMultiplyAdd(tmp, scale, scale);
  }
  const uint64_t lowered = scaleBits + (1022ull << 52);
  const double scale = FromBits(lowered);
  const double scaledTmp = tmp * scale;
  double y = scale + scaledTmp;
  if (std::fabs(y) < 1.0) {
    // Rounded to the final precision before it is scaled into the subnormal range, so that it is
    // rounded only once.
    const double one = y < 0.0 ? -1.0 : 1.0;
    double lo = scaledTmp + (scale - y);
    const double hi = y + one;
    lo = lo + (y + (one - hi));
    y = (hi + lo) - one;
    if (y == 0.0)
      y = FromBits(lowered & 0x8000000000000000);
  }
  return 0x1p-1022 * y;
}

inline double Overflowed(uint32_t sign) {
  return sign ? -HUGE_VAL : HUGE_VAL;
}

inline double Underflowed(uint32_t sign) {
  return sign ? -0.0 : 0.0;
}

// sign · exp(x + xTail), |xTail| small beside x.
double ExpWithTail(double x, double xTail, uint32_t sign) {
  bool nearTheEnds = false;
  if (!ExpOnMainPath(x)) {
    const uint32_t magnitudeTop = Top12(x) & 0x7ff;
    if (ExpOfTiny(x)) {
      const double one = 1.0 + x;
      return sign ? -one : one;
    }
    if (magnitudeTop >= Top12(1024.0))
      return (BitsOf(x) >> 63) ? Underflowed(sign) : Overflowed(sign);
    nearTheEnds = true;  // large x
  }
  uint64_t k, scaleBits;
  const double tmp = ExpMainPath(x, xTail, sign, k, scaleBits);
  if (nearTheEnds)
    return ScaledNearTheEnds(tmp, scaleBits, k);
  const double scale = FromBits(scaleBits);
  return ExactMultiplyAdd(tmp, scale, scale);
}

// [SECTION] The special cases

// 0 when y is not an integer, 1 when odd, 2 when even; y nonzero and finite.
int IntegerKind(uint64_t yBits) {
  const int exponent = static_cast<int>(yBits >> 52 & 0x7ff);
  if (exponent < 0x3ff)
    return 0;
  if (exponent > 0x3ff + 52)
    return 2;
  if (yBits & ((1ULL << (0x3ff + 52 - exponent)) - 1))
    return 0;
  if (yBits & (1ULL << (0x3ff + 52 - exponent)))
    return 1;
  return 2;
}

inline bool IsZeroInfinityOrNaN(uint64_t bits) {
  return 2 * bits - 1 >= 2 * BitsOf(HUGE_VAL) - 1;
}

inline bool IsSignalingNaN(double x) {
  return 2 * (BitsOf(x) ^ 0x0008000000000000) > 2 * 0x7ff8000000000000ULL;
}

}  // namespace

double Power(double x, double y) {
  uint32_t sign = 0;
  uint64_t xBits = BitsOf(x);
  const uint64_t yBits = BitsOf(y);
  uint32_t xTop = Top12(x);
  const uint32_t yTop = Top12(y);
  // x below 2^-1022, infinite or NaN; or |y| below 2^-65, at least 2^63, or NaN.
  if (xTop - 0x001 >= 0x7ff - 0x001 || (yTop & 0x7ff) - 0x3be >= 0x43e - 0x3be) {
    if (IsZeroInfinityOrNaN(yBits)) {
      if (2 * yBits == 0)
        return IsSignalingNaN(x) ? x + y : 1.0;
      if (xBits == BitsOf(1.0))
        return IsSignalingNaN(y) ? x + y : 1.0;
      if (2 * xBits > 2 * BitsOf(HUGE_VAL) || 2 * yBits > 2 * BitsOf(HUGE_VAL))
        return x + y;
      if (2 * xBits == 2 * BitsOf(1.0))
        return 1.0;
      if ((2 * xBits < 2 * BitsOf(1.0)) == !(yBits >> 63))
        return 0.0;  // |x| < 1 and y = ∞, or |x| > 1 and y = −∞
      return y * y;
    }
    if (IsZeroInfinityOrNaN(xBits)) {
      double x2 = x * x;
      if (xBits >> 63 && IntegerKind(yBits) == 1)
        x2 = -x2;
      return yBits >> 63 ? 1 / x2 : x2;
    }
    // x and y are nonzero and finite.
    if (xBits >> 63) {
      const int yKind = IntegerKind(yBits);
      if (yKind == 0)
        return FromBits(DefaultNaN);
      if (yKind == 1)
        sign = NegativeResult;
      xBits &= 0x7fffffffffffffff;
      xTop &= 0x7ff;
    }
    if ((yTop & 0x7ff) - 0x3be >= 0x43e - 0x3be) {
      if (xBits == BitsOf(1.0))
        return 1.0;
      if ((yTop & 0x7ff) < 0x3be)
        return xBits > BitsOf(1.0) ? 1.0 + y : 1.0 - y;  // |y| < 2^-65: x^y ≈ 1 + y · log x
      return (xBits > BitsOf(1.0)) == (yTop < 0x800) ? Overflowed(0) : Underflowed(0);
    }
    if (xTop == 0) {
      // A subnormal x, normalised so that its exponent becomes negative.
      xBits = BitsOf(x * 0x1p52) & 0x7fffffffffffffff;
      xBits -= 52ULL << 52;
    }
  }

  double logTail;
  const double logHead = LogWithTail<double>(xBits, logTail);
  const double head = y * logHead;
  const double tail = ExactMultiplyAdd(y, logTail, ProductError(y, logHead, head));
  return ExpWithTail(head, tail, sign);
}

void PowersOneByOne(const double* x, double y, double* out, int count) {
  for (int i = 0; i < count; ++i)
    out[i] = Power(x[i], y);
}

void PowersOfNarrow(const double* x, double y, double* out, int count) {
  PowersOfLanes(x, y, out, count);
}

void PowersOf(const double* x, double y, double* out, int count) {
  if (ProcessorHasFusedMultiplyAdd())
    PowersOfFused(x, y, out, count);
  else if (ProcessorHasWideLanes())
    PowersOfWide(x, y, out, count);
  else
    PowersOfNarrow(x, y, out, count);
}

}  // namespace korvane
