// The generators as the render driver sees them: one function per kind, provided by the generators'
// layer and handed to the Engine by whoever makes it. The driver calls the function of an element's
// kind and knows no generator itself.
#pragma once

#include <array>

#include "document/sound_document.h"

namespace korvane {

struct Engine;

// Called after the driver has set renderLength and writeEnd and cleared the mix buffer up to
// workLength: adds the element's output, in any scale, into mixBuffer entries below writeEnd.
using GenerateFunction = void (*)(Engine& engine, const SoundElement& element);

struct GeneratorTable {
  std::array<GenerateFunction, KindCount> generate{};  // null for kinds that generate nothing
  // A generator's own fast form, where it shares out work of its own: the same samples and draws. The
  // fast path runs it instead of `generate`; null where `generate` serves both paths.
  std::array<GenerateFunction, KindCount> generateSideBySide{};
};

}  // namespace korvane
