// The render driver: renders every changed generator element into its own 16-bit buffer, then mixes
// all elements in processing order into the output with the effects at their places, the end fade and
// the soft knee.
#pragma once

#include "document/sound_document.h"
#include "engine/engine.h"

namespace korvane {

int RenderLengthOf(int32_t length);  // min(trunc(length · 110.25), 88200)

void RenderAndMix(SoundDocument& document, Engine& engine);

// Peak-normalising saturator over mixBuffer[from … to − 1] with exponent p ≥ 1; returns the peak.
double SoftSaturate(Engine& engine, int from, int to, double exponent);

// The mix gain of a volume parameter: 2^(p0/200000) − 1, and 0 for p0 = 0.
double MixGain(int32_t volume);

// One output sample from the running mix: straight below 30000, a soft knee up to 40000, then limited.
int16_t SoftKnee(double x);

// Effects act in place on the mix accumulated so far.
void ApplyVol(Engine& engine, const SoundElement& element);
void ApplyReverb(Engine& engine, const SoundElement& element);
void ApplyEq(Engine& engine, const SoundElement& element);

}  // namespace korvane
