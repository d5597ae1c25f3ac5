// What every element kind is: its defaults, read by the sound core, the editor and the command line.
#pragma once

#include "document/sound_document.h"

namespace korvane {

// Overwrites p2 … p13 (and for some kinds p0 and p1) with the kind's defaults.
void ApplyKindDefaults(SoundDocument& document, int slot);
void ApplyKindDefaults(SoundElement& element);

}  // namespace korvane
