// Read-only tables shared by every generator and effect, and the table-driven shape functions.
// No sample loop calls sin, cos or pow: sines, pitches and the equaliser's transforms come from here.
#pragma once

#include <array>
#include <cstdint>

namespace korvane {

constexpr int SineTableSize = 32768;   // half a turn, [0, π)
constexpr int PitchTableSize = 14004;  // 2^(i/1000): thousandths of an octave, used directly as hertz
constexpr int DftSize = 256;
constexpr double ParamScale = 5e-06;                            // a slider value onto 0 … 1
constexpr double RadiansPerSampleOfOneHertz = 0.0001424758573;  // 2π/44100

struct Tables {
  std::array<float, SineTableSize> sine;
  std::array<float, PitchTableSize> pitch;
  std::array<double, 2> sign;  // −1, +1: alternating polarity by (i & 1)
};

// The equaliser's transforms: 131072 sines and cosines, about a millisecond to build, so they are
// built the first time an equaliser runs rather than for every sound.
struct DftTables {
  // Row k, column n. In single precision they are not exactly symmetric; readers keep the order of
  // their indexes (forward transform [bin][sample], inverse [sample][bin]).
  std::array<std::array<float, DftSize>, DftSize> dftSin;
  std::array<std::array<float, DftSize>, DftSize> dftCos;
};

void BuildTables(Tables& tables);
// sin(i · 2π/65536) and Power(2.0, i · 0.001) rounded to float for every entry: what BuildTables puts
// into the sine and pitch tables, computed anew (BuildTables reads them from the program).
void ComputeSineTable(std::array<float, SineTableSize>& sine);
void ComputePitchTable(std::array<float, PitchTableSize>& pitch);
void BuildDftTables(DftTables& tables);
// Column n of both transform tables: sines[k] = dftSin[k][n] and cosines[k] = dftCos[k][n], as
// BuildDftTables computes them.
void BuildDftColumn(int n, float* sines, float* cosines);
// The process-wide tables, built on first use and never changed afterwards.
const Tables& SharedTables();
const DftTables& SharedDftTables();

// 65536 steps per turn, no interpolation; negative angles wrap.
double TableSin(double angle);
double QuarterSine(double t);        // sin(t·π/2) on [0, 1]
double QuarterCosineRise(double t);  // 1 − cos(t·π/2) on [0, 1]
double RaisedCosineStep(double t);   // 0.5 − 0.5·cos(π·t) on [0, 1]
inline double SignOf(double x) {
  return x < 0 ? -1.0 : 1.0;
}

// a + ((b − a) · p) · 5e-06: the mapping of a slider value p onto a … b, in exactly this order.
inline double ParamLerp(double a, double b, double p) {
  return a + ((b - a) * p) * ParamScale;
}
// c · p/200000 of the generator formulas: (p · c) · 5e-06.
inline double ParamFraction(double c, double p) {
  return (p * c) * ParamScale;
}

}  // namespace korvane
