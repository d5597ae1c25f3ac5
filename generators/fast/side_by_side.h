// The side-by-side forms of the generators that share out work of their own, beside what the fast
// path does for every generator (queueing grains): the same samples and the same draws as the
// reference forms. KindGenerators() hands them to the engine; the fast path runs them.
#pragma once

#include "document/sound_document.h"
#include "engine/engine.h"
#include "generators/metal.h"

namespace korvane {

void GenerateMetalSideBySide(Engine& engine, const SoundElement& element);
void GenerateMagicSideBySide(Engine& engine, const SoundElement& element);

// RingMetalPartials with the partials rung side by side, four at a time on a thread and groups of
// them on the fast path's workers: each partial's random state at its start is found first, in order,
// by counting the draws of those before it. A single partial is RingMetalPartials.
void RingMetalPartialsSideBySide(Engine& engine, const MetalPartials& partials, int sparsityOdds);

}  // namespace korvane
