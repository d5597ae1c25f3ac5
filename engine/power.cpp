// Power: x^y with Arm's algorithm (log in double-double, then exp), as glibc 2.36 and musl 1.2.3
// carry it, in the form that glibc's x86-64 build for processors with FMA gives it: there the compiler
// fused 17 of its multiply-adds, and two more are written as fused operations. Each of those 19 is a
// FusedMultiplyAdd or an exact product error here, in the place and with the operands of that build;
// every other operation is as the algorithm writes it.
//
// Copyright (c) 2018, Arm Limited.
// SPDX-License-Identifier: MIT (the notice in engine/power_tables.cpp)
#include "engine/power.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include "engine/power_tables.h"

namespace korvane {

namespace {

using power_tables::Exp;
using power_tables::Log;

constexpr int LogEntries = 1 << power_tables::LogTableBits;
constexpr int ExpEntries = 1 << power_tables::ExpTableBits;
constexpr uint64_t LogIntervalStart = 0x3fe6955500000000;  // 0x1.69555p-1: z lies in [it, twice it)
constexpr uint32_t NegativeResult = 0x800 << power_tables::ExpTableBits;  // sets the sign bit of 2^k
constexpr uint64_t DefaultNaN = 0xfff8000000000000;                       // what 0/0 gives on x86-64

inline uint64_t BitsOf(double x) {
  uint64_t bits;
  std::memcpy(&bits, &x, sizeof bits);
  return bits;
}

inline double FromBits(uint64_t bits) {
  double x;
  std::memcpy(&x, &bits, sizeof x);
  return x;
}

inline uint32_t Top12(double x) {
  return static_cast<uint32_t>(BitsOf(x) >> 52);
}

// [SECTION] Exact products and sums

// a = high + low with both halves of at most 26 bits, so that products of halves are exact (Veltkamp).
inline void Split(double a, double& high, double& low) {
  const double scaled = 134217729.0 * a;  // 2^27 + 1
  high = scaled - (scaled - a);
  low = a - high;
}

// a · b − product exactly, where product is a · b rounded (Dekker).
inline double ProductError(double a, double b, double product) {
  double aHigh, aLow, bHigh, bLow;
  Split(a, aHigh, aLow);
  Split(b, bHigh, bLow);
  return ((aHigh * bHigh - product) + aHigh * bLow + aLow * bHigh) + aLow * bLow;
}

// a + b − sum exactly, where sum is a + b rounded (Knuth).
inline double SumError(double a, double b, double sum) {
  const double bPart = sum - a;
  const double aPart = sum - bPart;
  return (a - aPart) + (b - bPart);
}

// a + b rounded to odd: the sum where it is exact, else whichever of the two doubles around it has its
// last bit set.
inline double SumRoundedToOdd(double a, double b) {
  const double sum = a + b;
  const double error = SumError(a, b, sum);
  const uint64_t bits = BitsOf(sum);
  if (error == 0 || (bits & 1) != 0)
    return sum;
  const bool awayFromZero = (error > 0) == (sum > 0);
  return FromBits(awayFromZero ? bits + 1 : bits - 1);
}

}  // namespace

// The product and the sum with c are split into exact parts; their low parts are added rounded to odd,
// so that the last addition rounds the exact a · b + c once (Boldo and Melquiond, "Emulation of FMA
// and correctly rounded sums: proved algorithms using rounding to odd", 2008).
double FusedMultiplyAdd(double a, double b, double c) {
  const double product = a * b;
  const double productError = ProductError(a, b, product);
  const double sum = c + product;
  const double sumError = SumError(c, product, sum);
  return sum + SumRoundedToOdd(sumError, productError);
}

namespace {

// [SECTION] The logarithm

// log x as head + tail, the tail about 15 bits beyond the head. bits is x's, a subnormal x normalised
// with the exponent carried below zero.
double LogWithTail(uint64_t bits, double& tail) {
  const uint64_t fromStart = bits - LogIntervalStart;
  const int entry = static_cast<int>((fromStart >> (52 - power_tables::LogTableBits)) % LogEntries);
  const int exponent = static_cast<int>(static_cast<int64_t>(fromStart) >> 52);
  const uint64_t zBits = bits - (fromStart & 0xfffULL << 52);
  const double z = FromBits(zBits);
  const double k = exponent;
  const power_tables::LogEntry& centre = Log.entries[entry];
  const double* const a = Log.poly;

  // r = z · (1/c) − 1 is exactly a double: formed from two exact products of z's halves.
  const double zHigh = FromBits((zBits + (1ULL << 31)) & (~0ULL << 32));
  const double zLow = z - zHigh;
  const double r = (zHigh * centre.inverseCentre - 1.0) + zLow * centre.inverseCentre;

  const double t1 = FusedMultiplyAdd(k, Log.ln2High, centre.logCentre);
  const double t2 = r + t1;
  const double lo1 = FusedMultiplyAdd(k, Log.ln2Low, centre.logCentreTail);
  const double lo2 = r + (t1 - t2);
  const double ar = r * a[0];
  const double ar2 = r * ar;
  const double ar3 = r * ar2;
  const double hi = t2 + ar2;
  const double lo3 = ProductError(r, ar, ar2);
  const double lo4 = ar2 + (t2 - hi);
  const double p12 = FusedMultiplyAdd(r, a[2], a[1]);
  const double p34 = FusedMultiplyAdd(r, a[4], a[3]);
  const double p56 = FusedMultiplyAdd(r, a[6], a[5]);
  const double p36 = FusedMultiplyAdd(ar2, p56, p34);
  const double p16 = FusedMultiplyAdd(ar2, p36, p12);
  const double lo = FusedMultiplyAdd(ar3, p16, lo4 + (lo3 + (lo1 + lo2)));
  const double head = hi + lo;
  tail = lo + (hi - head);
  return head;
}

// [SECTION] The exponential

// scale · (1 + tmp) where it may overflow or fall below the normal range; k's sign bit tells which.
double ScaledNearTheEnds(double tmp, uint64_t scaleBits, uint64_t k) {
  if ((k & 0x80000000) == 0) {
    // The exponent of scale may have overflowed by up to 460.
    const double scale = FromBits(scaleBits - (1009ull << 52));
    return 0x1p1009 * FusedMultiplyAdd(tmp, scale, scale);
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
  uint32_t magnitudeTop = Top12(x) & 0x7ff;
  if (magnitudeTop - Top12(0x1p-54) >= Top12(512.0) - Top12(0x1p-54)) {
    if (magnitudeTop - Top12(0x1p-54) >= 0x80000000) {
      const double one = 1.0 + x;  // tiny x
      return sign ? -one : one;
    }
    if (magnitudeTop >= Top12(1024.0))
      return (BitsOf(x) >> 63) ? Underflowed(sign) : Overflowed(sign);
    magnitudeTop = 0;  // large x: ScaledNearTheEnds
  }

  // x = k · ln2/N + r, |r| ≤ ln2/2N.
  const double shifted = FusedMultiplyAdd(x, Exp.inverseLn2PerEntry, Exp.roundingShift);
  const uint64_t k = BitsOf(shifted);
  const double kd = shifted - Exp.roundingShift;
  double r = FusedMultiplyAdd(kd, Exp.negativeLn2Low, FusedMultiplyAdd(kd, Exp.negativeLn2High, x));
  r = xTail + r;
  const uint64_t index = 2 * (k % ExpEntries);
  const uint64_t exponentBits = (k + sign) << (52 - power_tables::ExpTableBits);
  const double tail = FromBits(Exp.entries[index]);
  const uint64_t scaleBits = Exp.entries[index + 1] + exponentBits;
  const double* const c = Exp.poly;
  const double r2 = r * r;
  const double low = FusedMultiplyAdd(r2, FusedMultiplyAdd(r, c[1], c[0]), r + tail);
  const double tmp = FusedMultiplyAdd(r2 * r2, FusedMultiplyAdd(r, c[3], c[2]), low);
  if (magnitudeTop == 0)
    return ScaledNearTheEnds(tmp, scaleBits, k);
  const double scale = FromBits(scaleBits);
  return FusedMultiplyAdd(tmp, scale, scale);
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
  const double logHead = LogWithTail(xBits, logTail);
  const double head = y * logHead;
  const double tail = FusedMultiplyAdd(y, logTail, ProductError(y, logHead, head));
  return ExpWithTail(head, tail, sign);
}

}  // namespace korvane
