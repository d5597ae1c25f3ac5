#include "engine/render.h"

namespace korvane {

// No effect until built.
void ApplyEq(Engine&, const SoundElement&) {}

}  // namespace korvane
