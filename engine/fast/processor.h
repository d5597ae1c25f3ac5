// What the processor the sound runs on can do, asked once: the one place the fast path's kernels,
// PowersOf and the grain additions learn which instruction sets they may use. None of it changes a
// sample: every kernel gives the bits of the plain arithmetic.
#pragma once

// The wide and narrow kernels are x86 instruction sets. Elsewhere their files build to nothing and
// every request resolves to the scalar kernel.
#if defined(__x86_64__) || defined(__i386__)
#define KORVANE_X86_LANES 1
#else
#define KORVANE_X86_LANES 0
#endif

namespace korvane {

enum class LaneKernel { Automatic, Wide, Narrow, Scalar };

// AVX2: four doubles a register (the wide kernels and PowersOf's wide build).
bool ProcessorHasWideLanes();
// AVX2 and FMA: PowersOf's fused build (the one place a fused multiply-add is used).
bool ProcessorHasFusedMultiplyAdd();
// PREFETCHW: a cache line can be asked for, for writing, before it is written.
bool ProcessorFetchesForWriting();

// Automatic becomes the widest kernel the processor runs; a forced Wide on a processor without AVX2
// becomes Narrow. On processors other than x86 every kernel becomes Scalar.
LaneKernel ResolveLaneKernel(LaneKernel kernel);

}  // namespace korvane
