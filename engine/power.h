// x^y for the sound: the same double on every platform, whatever its C library's pow would give.
#pragma once

namespace korvane {

// x^y as the reference build has always computed it: glibc's pow on an x86-64 processor with fused
// multiply-add, which the stored sounds were made with. Other C libraries and processors round some
// results differently (musl, and glibc on x86-64 processors without FMA, differ in the last bit of
// about one result in a thousand). This is that same algorithm, its fused operations each computed
// exactly and rounded once with plain double arithmetic, so no FMA instruction is involved and the
// result depends on nothing but x and y. Special values (zeros, infinities, NaN, negative x) follow
// C's pow; errno is never set.
double Power(double x, double y);

// out[i] = Power(x[i], y) for i < count; out may be x. PowersOf gives the same bits as PowersOneByOne,
// several values at a time.
using PowersFunction = void (*)(const double* x, double y, double* out, int count);
void PowersOf(const double* x, double y, double* out, int count);
void PowersOneByOne(const double* x, double y, double* out, int count);

// PowersOf's three builds, which it chooses between: for any processor, for processors with AVX2
// (ProcessorHasWideLanes), and for those with AVX2 and FMA (ProcessorHasFusedMultiplyAdd), whose
// fused multiply-adds round exactly as the emulated ones. Elsewhere than x86 all three are the narrow
// one.
void PowersOfNarrow(const double* x, double y, double* out, int count);
void PowersOfWide(const double* x, double y, double* out, int count);
void PowersOfFused(const double* x, double y, double* out, int count);

// RN(a · b + c): a · b + c rounded once to the nearest double, in plain double arithmetic. Exact for
// operands whose partial products neither overflow (|a|, |b| < 2^995) nor fall below the normal range,
// as every operand of Power's fused operations does.
double FusedMultiplyAdd(double a, double b, double c);

}  // namespace korvane
