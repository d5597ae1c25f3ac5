#include "engine/tables.h"

#include <cmath>
#include <cstring>
#include <memory>

#include "engine/power.h"

namespace korvane {

namespace {

constexpr double SineTableStep = 9.58737992401123e-05;  // 2π/65536
constexpr double StepsPerRadian = 10430.37835047;       // 65536/2π
constexpr double DftStep = 0.024543692606170234;        // 2π/256

constexpr uint32_t SineTableBits[SineTableSize] = {
#include "engine/sine_table.inc"
};

constexpr uint32_t PitchTableBits[PitchTableSize] = {
#include "engine/pitch_table.inc"
};

// Low 16 bits of a truncated table position, as the two's complement of the 64-bit value.
inline int64_t TruncateToIndex(double position) {
  return static_cast<int64_t>(position);
}

}  // namespace

// The sines are the C library's, the pitches Power's, as every other power of the sound is; both are
// computed once into the program (ComputeSineTable, ComputePitchTable) and read from it here.
void BuildTables(Tables& tables) {
  static_assert(sizeof tables.sine == sizeof SineTableBits, "one float's bits per sine");
  std::memcpy(tables.sine.data(), SineTableBits, sizeof SineTableBits);
  static_assert(sizeof tables.pitch == sizeof PitchTableBits, "one float's bits per pitch");
  std::memcpy(tables.pitch.data(), PitchTableBits, sizeof PitchTableBits);
  tables.sign = {-1.0, 1.0};
}

// sin comes from the C library: for these fixed angles every library the tests run on gives the same
// floats, though some differ in the double's last bit.
void ComputeSineTable(std::array<float, SineTableSize>& sine) {
  for (int i = 0; i < SineTableSize; ++i) {
    sine[i] = static_cast<float>(std::sin(i * SineTableStep));
  }
}

void ComputePitchTable(std::array<float, PitchTableSize>& pitch) {
  for (int i = 0; i < PitchTableSize; ++i) {
    pitch[i] = static_cast<float>(Power(2.0, i * 0.001));
  }
}

void BuildDftTables(DftTables& tables) {
  for (int k = 0; k < DftSize; ++k) {
    for (int n = 0; n < DftSize; ++n) {
      const double angle = n * DftStep * k;
      tables.dftSin[k][n] = static_cast<float>(std::sin(angle));
      tables.dftCos[k][n] = static_cast<float>(std::cos(angle));
    }
  }
}

void BuildDftColumn(int n, float* sines, float* cosines) {
  for (int k = 0; k < DftSize; ++k) {
    const double angle = n * DftStep * k;
    sines[k] = static_cast<float>(std::sin(angle));
    cosines[k] = static_cast<float>(std::cos(angle));
  }
}

const Tables& SharedTables() {
  static const std::unique_ptr<Tables> shared = [] {
    auto built = std::make_unique<Tables>();
    BuildTables(*built);
    return built;
  }();
  return *shared;
}

const DftTables& SharedDftTables() {
  static const std::unique_ptr<DftTables> shared = [] {
    auto built = std::make_unique<DftTables>();
    BuildDftTables(*built);
    return built;
  }();
  return *shared;
}

double TableSin(double angle) {
  static const float* const sine = SharedTables().sine.data();
  const int64_t step = TruncateToIndex(angle * StepsPerRadian) & 0xffff;
  const float value = sine[step & 0x7fff];
  return (step & 0x8000) ? -value : value;
}

double QuarterSine(double t) {
  return SharedTables().sine[TruncateToIndex(t * 16384) & 0x7fff];
}

// Entry 16383 holds 1.0 in single precision, so t = 0 gives exactly 0. The table value takes part in
// double arithmetic: 1 − x rounded to single precision would lose the low bits of small results.
double QuarterCosineRise(double t) {
  const double cosine = SharedTables().sine[TruncateToIndex(t * 16384 + 16383) & 0x7fff];
  return 1.0 - cosine;
}

double RaisedCosineStep(double t) {
  const auto& sine = SharedTables().sine;
  if (t < 0.5) {
    const double cosine = sine[TruncateToIndex(t * 32768 + 16383) & 0x7fff];
    return 0.5 * (1.0 - cosine);
  }
  const double halfTurnSine = sine[TruncateToIndex((t - 0.5) * 32768) & 0x7fff];
  return 0.5 + 0.5 * halfTurnSine;
}

}  // namespace korvane
