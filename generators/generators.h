// The generator kinds and the grain procedure they share. A generator is called after the driver has
// set renderLength and writeEnd and cleared the mix buffer up to workLength; it adds its output, in any
// scale, into mixBuffer entries below writeEnd. Its first act is to seed the random generator.
#pragma once

#include "document/sound_document.h"
#include "engine/engine.h"
#include "engine/generator_table.h"

namespace korvane {

// Sets up engine.grain for frequency f and damping d; draws its polarity (one draw).
void StartGrain(Engine& engine, double frequency, double damping);
// Runs engine.grain into the mix from offset on, amplitude a, `drivenSteps` driven steps, then free
// steps until both |velocity| and |position| fall below quietLevel or the write end is reached.
void RunGrain(Engine& engine, int offset, double amplitude, int drivenSteps, double quietLevel);
// On the fast path RunGrain may only queue its grain: a generator that then reads or writes the mix
// buffer itself flushes the queue first (FlushGrains, engine/render_path.h).

void GenerateSwing(Engine& engine, const SoundElement& element);
void GenerateExplosion(Engine& engine, const SoundElement& element);
void GenerateMagic(Engine& engine, const SoundElement& element);
void GenerateWood(Engine& engine, const SoundElement& element);
void GenerateMetal(Engine& engine, const SoundElement& element);
void GenerateElectric(Engine& engine, const SoundElement& element);
void GenerateFire(Engine& engine, const SoundElement& element);
void GenerateFireCrackle(Engine& engine, const SoundElement& element);

// The generators of kinds 1 … 7 (Fire with its crackle), for the Engine: Engine engine(KindGenerators()).
const GeneratorTable& KindGenerators();

}  // namespace korvane
