#include "engine/engine.h"

namespace korvane {

Engine::Engine(const GeneratorTable& generatorTable)
    : tables(SharedTables()),
      generators(generatorTable),
      mixBuffer(MixBufferLength, 0.0),
      pcmBuffer(PcmBufferLength, 0),
      effectBuffer(EffectBufferLength, 0.0) {}

WorkerPool& FastWorkers(Engine& engine) {
  if (!engine.workers)
    engine.workers = std::make_unique<WorkerPool>();
  return *engine.workers;
}

void FlushGrains(Engine& engine) {
  if (!engine.grainBatch || engine.grainBatch->Empty())
    return;
  engine.resonatorSteps +=
      engine.grainBatch->Flush(engine.mixBuffer.data(), FastWorkers(engine), engine.fastKernel);
}

}  // namespace korvane
