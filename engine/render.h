// The render driver: renders every changed generator element into its own 16-bit buffer, then mixes
// all elements in processing order into the output with the effects at their places, the end fade and
// the soft knee.
#pragma once

#include "document/sound_document.h"
#include "engine/engine.h"

namespace korvane {

int RenderLengthOf(int32_t length);  // min(trunc(length · 110.25), 88200)

void RenderAndMix(SoundDocument& document, Engine& engine);

// The render pass's store of one generator's raw output: mixBuffer[0 … workLength − 1] scaled so that
// its loudest sample becomes ±32766, truncated into `samples`. A peak below 1e-8 counts as 1e-8, so a
// silent render stays silent. Returns the peak it scaled by.
double StoreNormalised(Engine& engine, int16_t* samples);

// The largest |values[i]| for i = from … to − 1, and at least floor: one sweep.
double LargestMagnitude(const double* values, int from, int to, double floor);

// Peak-normalising saturator over mixBuffer[from … to − 1] with exponent p ≥ 1; returns the peak.
double SoftSaturate(Engine& engine, int from, int to, double exponent);

// The mix gain of a volume parameter: 2^(p0/200000) − 1, and 0 for p0 = 0.
double MixGain(int32_t volume);

// How fast an imported sample plays, from its p1: p1 · 1e-05 times the recorded speed, exactly 1 at
// 100000 and 1e-05 (its first sample held) at 0.
double SamplePlaybackRate(int32_t rateParam);

// One output sample from the running mix: straight below 30000, a soft knee up to 40000, then limited.
// SoftKnee is the value truncated to 16 bits.
double SoftKneeValue(double x);
int16_t SoftKnee(double x);

// Effects act in place on the mix accumulated so far.
void ApplyVol(Engine& engine, const SoundElement& element);
void ApplyReverb(Engine& engine, const SoundElement& element);
void ApplyEq(Engine& engine, const SoundElement& element);

}  // namespace korvane
