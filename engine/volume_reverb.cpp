#include "engine/render.h"

namespace korvane {

// No effect until built.
void ApplyVol(Engine&, const SoundElement&) {}
void ApplyReverb(Engine&, const SoundElement&) {}

}  // namespace korvane
