/*
 * Sets up a resonator's state and steps it as a decaying sine partial, with the phase in position
 * and the amplitude in velocity.
 */
#include "engine/resonator.h"

#include "engine/tables.h"

namespace korvane {

void ResonatorStart(Resonator& resonator, double position, double velocity, double excitation,
                    double stiffness, double releaseRate, double damping) {
  resonator.position = position;
  resonator.velocity = velocity;
  resonator.excitation = stiffness > MaxStableStiffness ? 0.0 : excitation;
  resonator.stiffness = stiffness;
  resonator.releaseRate = releaseRate;
  resonator.damping = damping;
  resonator.polarity = 1.0;
}

// A sine partial whose amplitude follows its excitation (threshold 0.01) while damping pulls it down.
double StepPartial(Resonator& r) {
  r.position = r.position + r.stiffness;
  r.velocity = r.velocity * r.damping;
  if (r.excitation > 0) {
    // Releasing a fraction per step would only approach zero. With releaseRate 0.5 and excitation
    // 1 the store falls to about 0.0078 after seven steps, and the eighth adds all of that.
    if (r.excitation < 0.01) {
      r.velocity = r.velocity + r.excitation;
      r.excitation = 0;
    } else {
      r.velocity = r.velocity + r.releaseRate * r.excitation;
      r.excitation = r.excitation - r.releaseRate * r.excitation;
    }
  }
  return r.velocity * TableSin(r.position);
}

}  // namespace korvane
