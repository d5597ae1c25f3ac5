#include "generators/generators.h"

#include <memory>

namespace korvane {

namespace {

// Kinds whose generators add into the mix only through RunGrain, or flush before they touch it. The
// orb and sparkles of Magic are rung into the mix directly, and the whole sound is light.
bool BatchesGrains(int kind) {
  return kind == Swing || kind == Explosion || kind == Wood || kind == Metal || kind == Electric ||
         kind == Fire;
}

}  // namespace

void GenerateElement(Engine& engine, const SoundElement& element) {
  const bool batched = engine.fastRender && BatchesGrains(element.kind);
  if (batched) {
    if (!engine.grainBatch)
      engine.grainBatch = std::make_unique<GrainBatch>();
    engine.grainBatch->enabled = true;
  }
  RunGenerator(engine, element);
  if (batched) {
    FlushGrains(engine);
    engine.grainBatch->enabled = false;
  }
}

void RunGenerator(Engine& engine, const SoundElement& element) {
  switch (element.kind) {
    case Swing:
      GenerateSwing(engine, element);
      break;
    case Explosion:
      GenerateExplosion(engine, element);
      break;
    case Magic:
      GenerateMagic(engine, element);
      break;
    case Wood:
      GenerateWood(engine, element);
      break;
    case Metal:
      GenerateMetal(engine, element);
      break;
    case Electric:
      GenerateElectric(engine, element);
      break;
    case Fire:
      GenerateFire(engine, element);
      GenerateFireCrackle(engine, element);
      break;
    default:
      break;
  }
}

}  // namespace korvane
