// The resonator: a two-state oscillator (position, then velocity, updated one after the other) with
// an excitation store that feeds energy into the motion over several samples, like a strike or a bow.
#pragma once

#include <cmath>

#include "engine/tables.h"

namespace korvane {

struct Resonator {
  double position = 0;     // displacement; the phase in radians for StepPartial
  double velocity = 0;     // the amplitude for StepPartial
  double excitation = 0;   // energy not yet injected
  double stiffness = 0;    // (2πf/44100)² for a frequency f; the phase step for StepPartial
  double releaseRate = 0;  // fraction of the remaining excitation injected per sample
  double damping = 0;      // velocity (or amplitude) multiplier per sample
  double polarity = 1.0;   // output sign
};

// Above this stiffness the free step is unstable, so such a resonator gets no excitation.
constexpr double MaxStableStiffness = 3.95;

void ResonatorStart(Resonator& resonator, double position, double velocity, double excitation,
                    double stiffness, double releaseRate, double damping);

inline double StepFree(Resonator& r) {
  r.position = r.position + r.velocity;
  r.velocity = r.velocity * r.damping - r.stiffness * r.position;
  return r.position * r.polarity;
}

// A constant push of the full excitation along the motion, every step.
inline double StepDriven(Resonator& r) {
  r.position = r.position + r.velocity;
  const double w = r.velocity * r.damping - r.stiffness * r.position;
  r.velocity = w >= 0 ? w + r.excitation : w - r.excitation;
  return r.position * r.polarity;
}

// Releases the fraction releaseRate of the remaining excitation per sample in the direction of the
// motion; below 0.1 the rest goes in at once.
inline double StepStruck(Resonator& r) {
  r.position = r.position + r.velocity;
  const double w = r.velocity * r.damping - r.stiffness * r.position;
  r.velocity = w;
  if (r.excitation > 0) {
    const double direction = SignOf(w);
    if (r.excitation < 0.1) {
      r.velocity = w + direction * r.excitation;
      r.excitation = 0;
    } else {
      r.velocity = w + direction * r.releaseRate * r.excitation;
      r.excitation = r.excitation - r.releaseRate * r.excitation;
    }
  }
  return r.position * r.polarity;
}

double StepPartial(Resonator& r);

// The grain's own loop: rings r into out[0 …], each sample times amplitude, with drivenSteps driven
// steps first and free steps after them. It stops after `steps` samples, or after a free step that
// leaves both |velocity| and |position| below quietLevel; the driven steps always run. Returns the
// samples it added.
inline int RingGrain(Resonator& r, double* out, int steps, int drivenSteps, double amplitude,
                     double quietLevel) {
  int t = 0;
  for (;;) {
    const bool driven = t < drivenSteps;
    out[t] += (driven ? StepDriven(r) : StepFree(r)) * amplitude;
    ++t;
    if (t >= steps)
      break;
    if (!driven && std::fabs(r.velocity) < quietLevel && std::fabs(r.position) < quietLevel)
      break;
  }
  return t;
}

}  // namespace korvane
