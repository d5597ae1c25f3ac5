// The shared random generator. Its sequence is part of every sound: a generator reproduces its
// output from its seed parameter only if every draw is made in the same order. Each draw helper
// consumes exactly one NextRandom value.
#pragma once

#include <cstdint>

namespace korvane {

struct RandomState {
  uint32_t state = 0;
};

constexpr double InverseRandomMax = 3.0518509475997e-05;  // a hair below 1/32767

inline void SeedRandom(RandomState& random, int32_t seed) { random.state = static_cast<uint32_t>(seed); }

inline int NextRandom(RandomState& random) {
  random.state = random.state * 214013u + 2531011u;
  return static_cast<int>((random.state >> 16) & 0x7fff);
}

// 0 … n − 1 in practice; the draw 32767 gives n − 1 because the constant lies below 1/32767.
inline int RandomInt(RandomState& random, int n) {
  return static_cast<int>(NextRandom(random) * (n * InverseRandomMax));
}

// [0, x]
inline double RandomUpTo(RandomState& random, double x) { return NextRandom(random) * x * InverseRandomMax; }

// [−x, x]
inline double RandomSpread(RandomState& random, double x) {
  return NextRandom(random) * (2 * x) * InverseRandomMax - x;
}

// +1 for 16383 of the 32768 draws.
inline double RandomSign(RandomState& random) { return NextRandom(random) > 16384 ? 1.0 : -1.0; }

}  // namespace korvane
