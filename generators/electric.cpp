#include "generators/generators.h"

namespace korvane {

// Silent until this kind's synthesis is built.
void GenerateElectric(Engine&, const SoundElement&) {}

}  // namespace korvane
