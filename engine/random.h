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

inline void SeedRandom(RandomState& random, int32_t seed) {
  random.state = static_cast<uint32_t>(seed);
}

inline int NextRandom(RandomState& random) {
  random.state = random.state * 214013u + 2531011u;
  return static_cast<int>((random.state >> 16) & 0x7fff);
}

// 0 … n − 1 in practice; the draw 32767 gives n − 1 because the constant lies below 1/32767.
inline int RandomInt(RandomState& random, int n) {
  return static_cast<int>(NextRandom(random) * (n * InverseRandomMax));
}

// [0, x]
inline double RandomUpTo(RandomState& random, double x) {
  return NextRandom(random) * x * InverseRandomMax;
}

// [−x, x]
inline double RandomSpread(RandomState& random, double x) {
  return NextRandom(random) * (2 * x) * InverseRandomMax - x;
}

// The state `draws` draws later, found in O(log draws) steps: one draw maps the state s to a·s + c, so
// n draws together are an affine map as well, built from the maps of 1, 2, 4, … draws.
inline RandomState AdvanceRandom(RandomState random, uint64_t draws) {
  uint32_t multiplier = 214013u;
  uint32_t increment = 2531011u;
  uint32_t totalMultiplier = 1;
  uint32_t totalIncrement = 0;
  while (draws != 0) {
    if (draws & 1) {
      totalMultiplier *= multiplier;
      totalIncrement = totalIncrement * multiplier + increment;
    }
    increment *= multiplier + 1;
    multiplier *= multiplier;
    draws >>= 1;
  }
  random.state = totalMultiplier * random.state + totalIncrement;
  return random;
}

// +1 for 16383 of the 32768 draws.
inline double RandomSign(RandomState& random) {
  return NextRandom(random) > 16384 ? 1.0 : -1.0;
}

}  // namespace korvane
