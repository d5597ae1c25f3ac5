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
  if (steps <= 0 || offset < 0) return;
  // The lanes fold the polarity into the amplitude, which is exact for ±1 only; any other grain runs
  // here, after everything queued before it.
  const bool signPolarity = engine.grain.polarity == 1.0 || engine.grain.polarity == -1.0;
  if (engine.grainBatch && engine.grainBatch->enabled && !signPolarity)
    FlushGrains(engine);
  if (engine.grainBatch && engine.grainBatch->enabled && signPolarity) {
    const Resonator& r = engine.grain;
    const QueuedGrain grain{r.position, r.velocity, r.excitation, r.stiffness, r.damping,  r.polarity,
                            amplitude,  quietLevel, offset,       steps,       drivenSteps};
    if (engine.grainBatch->Queue(grain)) {
      if (engine.grainBatch->ReadyToStart() && FastWorkers(engine).ThreadCount() > 1)
        engine.grainBatch->StartFlush(engine.mixBuffer.data(), FastWorkers(engine), engine.fastKernel);
      return;
    }
    engine.grainBatch->StartFlush(engine.mixBuffer.data(), FastWorkers(engine), engine.fastKernel);
    if (engine.grainBatch->Queue(grain))
      return;
    // No memory for the queue: this grain runs here, after all before it.
    FlushGrains(engine);
  }
  engine.resonatorSteps +=
      RingGrain(engine.grain, engine.mixBuffer.data() + offset, steps, drivenSteps, amplitude, quietLevel);
}

}  // namespace korvane
