#include "generators/generators.h"

namespace korvane {

void GenerateElement(Engine& engine, const SoundElement& element) {
  switch (element.kind) {
    case Swing: GenerateSwing(engine, element); break;
    case Explosion: GenerateExplosion(engine, element); break;
    case Magic: GenerateMagic(engine, element); break;
    case Wood: GenerateWood(engine, element); break;
    case Metal: GenerateMetal(engine, element); break;
    case Electric: GenerateElectric(engine, element); break;
    case Fire:
      GenerateFire(engine, element);
      GenerateFireCrackle(engine, element);
      break;
    default: break;
  }
}

}  // namespace korvane
