#include "generators/generators.h"

namespace korvane {

// Silent until this kind's synthesis is built.
void GenerateExplosion(Engine&, const SoundElement&) {}

}  // namespace korvane
