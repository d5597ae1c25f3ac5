#include "generators/generators.h"

namespace korvane {

// Silent until this kind's synthesis is built.
void GenerateFire(Engine&, const SoundElement&) {}
void GenerateFireCrackle(Engine&, const SoundElement&) {}

}  // namespace korvane
