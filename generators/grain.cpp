#include "engine/render_path.h"
#include "generators/generators.h"

namespace korvane {

void StartGrain(Engine& engine, double frequency, double damping) {
  const double step = frequency * RadiansPerSampleOfOneHertz;
  ResonatorStart(engine.grain, 0, 0, 100, step * step, 0.1, damping);
  engine.grain.polarity = RandomSign(engine.random);
}

// The driven phase always runs its steps unless the write end comes first; the quiet test is made
// only after free steps.
void RunGrain(Engine& engine, int offset, double amplitude, int drivenSteps, double quietLevel) {
  const int steps = engine.writeEnd - offset;
  if (steps <= 0 || offset < 0)
    return;
  if (QueueGrain(engine, offset, amplitude, drivenSteps, quietLevel, steps))
    return;
  engine.resonatorSteps +=
      RingGrain(engine.grain, engine.mixBuffer.data() + offset, steps, drivenSteps, amplitude, quietLevel);
}

}  // namespace korvane
