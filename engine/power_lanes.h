// Power's main path, written once for one double and for Doubles, lanes of them that every operation
// takes lane by lane with the same rounding, and PowersOf's loop over it. Included by power.cpp,
// built for the baseline processor, by power_wide.cpp, built for AVX2, and by power_fused.cpp, built
// for AVX2 with FMA: everything here has internal linkage, so that each file keeps its own copy in the
// instructions it was built for.
//
// Copyright (c) 2018, Arm Limited.
// SPDX-License-Identifier: MIT (the notice in engine/power_tables.cpp)
#pragma once

#include <cstdint>
#include <cstring>
#include <type_traits>

#include "engine/power.h"
#include "engine/power_tables.h"

#if !defined(KORVANE_POWER_FUSED)
#define KORVANE_POWER_FUSED 0
#endif
#if KORVANE_POWER_FUSED
#include <immintrin.h>
#endif

namespace korvane {

namespace {

using power_tables::Exp;
using power_tables::Log;

constexpr int LogEntries = 1 << power_tables::LogTableBits;
constexpr int ExpEntries = 1 << power_tables::ExpTableBits;
constexpr uint64_t LogIntervalStart = 0x3fe6955500000000;  // 0x1.69555p-1: z lies in [it, twice it)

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

// [SECTION] Lanes

// Power's main path is written once for a value type V: a double, or Doubles, eight of them that every
// operation takes lane by lane with the same rounding (vectors twice or four times the width of the
// registers, so that the chains of dependent steps of several registers overlap). Words are V's
// bits, Signed the same read with a sign.
using Doubles = double __attribute__((vector_size(64)));
using DoubleWords = uint64_t __attribute__((vector_size(64)));
using DoubleSigned = int64_t __attribute__((vector_size(64)));
constexpr int Lanes = 8;

template <typename V>
struct LaneTypes {
  using Words = uint64_t;
  using Signed = int64_t;
};

template <>
struct LaneTypes<Doubles> {
  using Words = DoubleWords;
  using Signed = DoubleSigned;
};

template <typename V>
using WordsOf = typename LaneTypes<V>::Words;

template <typename To, typename From>
inline To BitCast(const From& from) {
  static_assert(sizeof(To) == sizeof(From));
  To to;
  std::memcpy(&to, &from, sizeof to);
  return to;
}

// x in every lane.
template <typename V>
inline V All(double x) {
  if constexpr (std::is_same_v<V, double>) {
    return x;
  } else {
    V all;
    for (int p = 0; p < Lanes; ++p)
      all[p] = x;
    return all;
  }
}

inline double ToDouble(int64_t value) {
  return static_cast<double>(value);
}

inline Doubles ToDouble(DoubleSigned value) {
  return __builtin_convertvector(value, Doubles);
}

// table(i) for each lane's index.
template <typename Table>
inline auto Lookup(uint64_t index, Table table) {
  return table(index);
}

template <typename Table>
inline auto Lookup(DoubleWords index, Table table) {
  using Entry = decltype(table(index[0]));
  using Vector = std::conditional_t<std::is_same_v<Entry, double>, Doubles, DoubleWords>;
  Vector entries;
  for (int p = 0; p < Lanes; ++p)
    entries[p] = table(index[p]);
  return entries;
}

// [SECTION] Exact products and sums

#if KORVANE_POWER_FUSED
// The processor's own fused multiply-add: a · b + c rounded once, as the emulations below give it for
// the operands Power has. Only the build for processors with FMA (power_fused.cpp) defines
// KORVANE_POWER_FUSED; nothing else in the program is built to fuse.
inline double FusedInstruction(double a, double b, double c) {
  return _mm_cvtsd_f64(_mm_fmadd_sd(_mm_set_sd(a), _mm_set_sd(b), _mm_set_sd(c)));
}

inline Doubles FusedInstruction(Doubles a, Doubles b, Doubles c) {
  struct Halves {
    __m256d half[2];
  };
  const Halves as = BitCast<Halves>(a), bs = BitCast<Halves>(b), cs = BitCast<Halves>(c);
  Halves result;
  for (int h = 0; h < 2; ++h)
    result.half[h] = _mm256_fmadd_pd(as.half[h], bs.half[h], cs.half[h]);
  return BitCast<Doubles>(result);
}
#endif

// a = high + low with both halves of at most 26 bits, so that products of halves are exact (Veltkamp).
template <typename V>
inline void Split(V a, V& high, V& low) {
  const V scaled = 134217729.0 * a;  // 2^27 + 1
  high = scaled - (scaled - a);
  low = a - high;
}

// a · b − product exactly, where product is a · b rounded (Dekker).
template <typename V>
inline V ProductError(V a, V b, V product) {
#if KORVANE_POWER_FUSED
  return FusedInstruction(a, b, -product);
#else
  V aHigh, aLow, bHigh, bLow;
  Split(a, aHigh, aLow);
  Split(b, bHigh, bLow);
  return ((aHigh * bHigh - product) + aHigh * bLow + aLow * bHigh) + aLow * bLow;
#endif
}

// a + b − sum exactly, where sum is a + b rounded (Knuth).
template <typename V>
inline V SumError(V a, V b, V sum) {
  const V bPart = sum - a;
  const V aPart = sum - bPart;
  return (a - aPart) + (b - bPart);
}

// For the lanes' choices, all ones in each lane where the double whose bits are given is zero, or
// positive, zeros elsewhere: made with shifts and additions of words, which every lane takes as it is
// (comparisons of doubles would be split lane by lane). For finite doubles, as the main path has.
inline DoubleWords WhereZero(DoubleWords bits) {
  const DoubleWords magnitude = bits << 1;
  const DoubleWords nonzero = (magnitude | (0 - magnitude)) >> 63;
  return nonzero - 1;
}

inline DoubleWords WherePositive(DoubleWords bits) {
  const DoubleWords magnitude = bits << 1;
  const DoubleWords nonzero = (magnitude | (0 - magnitude)) >> 63;
  return 0 - (nonzero & ~(bits >> 63));
}

// a + b rounded to odd: the sum where it is exact, else whichever of the two doubles around it has its
// last bit set.
template <typename V>
inline V SumRoundedToOdd(V a, V b) {
  const V sum = a + b;
  const V error = SumError(a, b, sum);
  if constexpr (std::is_same_v<V, double>) {
    const uint64_t bits = BitsOf(sum);
    if (error == 0 || (bits & 1) != 0)
      return sum;
    const bool awayFromZero = (error > 0) == (sum > 0);
    return FromBits(awayFromZero ? bits + 1 : bits - 1);
  } else {
    // The same choice in masks of words.
    const DoubleWords bits = BitCast<DoubleWords>(sum);
    const DoubleWords errorBits = BitCast<DoubleWords>(error);
    const DoubleWords kept = WhereZero(errorBits) | (0 - (bits & 1));
    const DoubleWords awayFromZero = ~(WherePositive(errorBits) ^ WherePositive(bits));
    const DoubleWords step = (awayFromZero & 2) - 1;  // +1 away from zero, −1 towards it
    return BitCast<V>(bits + (step & ~kept));
  }
}

// The product and the sum with c are split into exact parts; their low parts are added rounded to odd,
// so that the last addition rounds the exact a · b + c once (Boldo and Melquiond, "Emulation of FMA
// and correctly rounded sums: proved algorithms using rounding to odd", 2008).
template <typename V>
inline V ExactMultiplyAdd(V a, V b, V c) {
#if KORVANE_POWER_FUSED
  return FusedInstruction(a, b, c);
#else
  const V product = a * b;
  const V productError = ProductError(a, b, product);
  const V sum = c + product;
  const V sumError = SumError(c, product, sum);
  return sum + SumRoundedToOdd(sumError, productError);
#endif
}

// [SECTION] The logarithm

// log x as head + tail, the tail about 15 bits beyond the head. bits is x's, a subnormal x normalised
// with the exponent carried below zero.
template <typename V>
V LogWithTail(WordsOf<V> bits, V& tail) {
  using Words = WordsOf<V>;
  using Signed = typename LaneTypes<V>::Signed;
  const Words fromStart = bits - LogIntervalStart;
  const Words entry = (fromStart >> (52 - power_tables::LogTableBits)) % LogEntries;
  const Signed exponent = BitCast<Signed>(fromStart) >> 52;
  const Words zBits = bits - (fromStart & 0xfffULL << 52);
  const V z = BitCast<V>(zBits);
  const V k = ToDouble(exponent);
  const V inverseCentre = Lookup(entry, [](uint64_t i) { return Log.entries[i].inverseCentre; });
  const V logCentre = Lookup(entry, [](uint64_t i) { return Log.entries[i].logCentre; });
  const V logCentreTail = Lookup(entry, [](uint64_t i) { return Log.entries[i].logCentreTail; });
  const double* const a = Log.poly;

  // r = z · (1/c) − 1 is exactly a double: formed from two exact products of z's halves.
  const V zHigh = BitCast<V>((zBits + (1ULL << 31)) & (~0ULL << 32));
  const V zLow = z - zHigh;
  const V r = (zHigh * inverseCentre - 1.0) + zLow * inverseCentre;

  const V t1 = ExactMultiplyAdd<V>(k, All<V>(Log.ln2High), logCentre);
  const V t2 = r + t1;
  const V lo1 = ExactMultiplyAdd<V>(k, All<V>(Log.ln2Low), logCentreTail);
  const V lo2 = r + (t1 - t2);
  const V ar = r * a[0];
  const V ar2 = r * ar;
  const V ar3 = r * ar2;
  const V hi = t2 + ar2;
  const V lo3 = ProductError(r, ar, ar2);
  const V lo4 = ar2 + (t2 - hi);
  const V p12 = ExactMultiplyAdd<V>(r, All<V>(a[2]), All<V>(a[1]));
  const V p34 = ExactMultiplyAdd<V>(r, All<V>(a[4]), All<V>(a[3]));
  const V p56 = ExactMultiplyAdd<V>(r, All<V>(a[6]), All<V>(a[5]));
  const V p36 = ExactMultiplyAdd(ar2, p56, p34);
  const V p16 = ExactMultiplyAdd(ar2, p36, p12);
  const V lo = ExactMultiplyAdd(ar3, p16, lo4 + (lo3 + (lo1 + lo2)));
  const V head = hi + lo;
  tail = lo + (hi - head);
  return head;
}

// [SECTION] The exponential

// Whether exp x takes the main path below: 2^-54 ≤ |x| < 512.
inline bool ExpOnMainPath(double x) {
  return (Top12(x) & 0x7ff) - Top12(0x1p-54) < Top12(512.0) - Top12(0x1p-54);
}

// Whether |x| < 2^-54, where exp(x + xTail) is 1 + x.
inline bool ExpOfTiny(double x) {
  return (Top12(x) & 0x7ff) < Top12(0x1p-54);
}

// sign · exp(x + xTail) = 2^(k/N) · (1 + tmp), |xTail| small beside x: returns tmp, with k and the
// bits of 2^(k/N) and the sign, whose exponent may have passed the end of the range where |x| ≥ 512.
template <typename V>
V ExpMainPath(V x, V xTail, uint32_t sign, WordsOf<V>& k, WordsOf<V>& scaleBits) {
  using Words = WordsOf<V>;
  // x = k · ln2/N + r, |r| ≤ ln2/2N.
  const V shifted = ExactMultiplyAdd(x, All<V>(Exp.inverseLn2PerEntry), All<V>(Exp.roundingShift));
  k = BitCast<Words>(shifted);
  const V kd = shifted - Exp.roundingShift;
  V r =
      ExactMultiplyAdd(kd, All<V>(Exp.negativeLn2Low), ExactMultiplyAdd(kd, All<V>(Exp.negativeLn2High), x));
  r = xTail + r;
  const Words index = 2 * (k % ExpEntries);
  const Words exponentBits = (k + sign) << (52 - power_tables::ExpTableBits);
  const V tail = BitCast<V>(Lookup(index, [](uint64_t i) { return Exp.entries[i]; }));
  scaleBits = Lookup(index, [](uint64_t i) { return Exp.entries[i + 1]; }) + exponentBits;
  const double* const c = Exp.poly;
  const V r2 = r * r;
  const V low = ExactMultiplyAdd(r2, ExactMultiplyAdd(r, All<V>(c[1]), All<V>(c[0])), r + tail);
  return ExactMultiplyAdd(r2 * r2, ExactMultiplyAdd(r, All<V>(c[3]), All<V>(c[2])), low);
}

// [SECTION] Many values

// out[p] = Power(x[p], y) for p < values ≤ Lanes, x holding Lanes values, y of moderate size (ys in
// every lane). Lanes on Power's main path take it side by side; a lane whose x is not a positive
// normal double, or whose y · log x is 512 or more in size, goes to Power alone (its lane meanwhile
// computes on a stand-in, or on what it has).
inline void PowersOfGroup(const double* x, double y, Doubles ys, double* out, int values) {
  Doubles xs;
  bool alone[Lanes];
  for (int p = 0; p < Lanes; ++p) {
    alone[p] = Top12(x[p]) - 0x001 >= 0x7ff - 0x001;
    xs[p] = alone[p] ? 1.5 : x[p];
  }
  Doubles logTail;
  const Doubles logHead = LogWithTail<Doubles>(BitCast<DoubleWords>(xs), logTail);
  const Doubles head = ys * logHead;
  const Doubles tail = ExactMultiplyAdd(ys, logTail, ProductError(ys, logHead, head));
  DoubleWords k, scaleBits;
  const Doubles tmp = ExpMainPath(head, tail, 0, k, scaleBits);
  const Doubles scale = BitCast<Doubles>(scaleBits);
  const Doubles result = ExactMultiplyAdd(tmp, scale, scale);
  for (int p = 0; p < values; ++p) {
    if (alone[p])
      out[p] = Power(x[p], y);
    else if (ExpOnMainPath(head[p]))
      out[p] = result[p];
    else
      out[p] = ExpOfTiny(head[p]) ? 1.0 + head[p] : Power(x[p], y);  // x = 1, or very near it
  }
}

// out[i] = Power(x[i], y) for i < count, Lanes values at a time, the last group filled up with copies
// of the last value. A y that is not of moderate size goes to Power value by value.
inline void PowersOfLanes(const double* x, double y, double* out, int count) {
  if ((Top12(y) & 0x7ff) - 0x3be >= 0x43e - 0x3be) {
    for (int i = 0; i < count; ++i)
      out[i] = Power(x[i], y);
    return;
  }
  const Doubles ys = All<Doubles>(y);
  double group[Lanes];
  for (int i = 0; i < count; i += Lanes) {
    const int values = count - i < Lanes ? count - i : Lanes;
    for (int p = 0; p < Lanes; ++p)
      group[p] = x[i + (p < values ? p : values - 1)];
    PowersOfGroup(group, y, ys, out + i, values);
  }
}

}  // namespace
}  // namespace korvane
