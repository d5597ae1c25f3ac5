#include "generators/generators.h"

namespace korvane {

// Silent until this kind's synthesis is built.
void GenerateMagic(Engine&, const SoundElement&) {}

}  // namespace korvane
