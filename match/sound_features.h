// What the match compares of two sounds: the figures a sound designer hears in an attack sound, taken
// from its first audible sample on, so that where a sound begins in its file does not count, and
// independent of its level. The measures and their scales are described in docs/match.md.
#pragma once

#include <array>
#include <memory>
#include <vector>

#include "formats/spectrum.h"

namespace korvane {

constexpr int FeatureRate = 44100;
constexpr int EnvelopeHop = 256;           // 5.8 ms: the loudness envelope's step
constexpr int SpectrumFrameLength = 1024;  // 23 ms frames, Hann-windowed
constexpr int SpectrumHop = 512;           // 11.6 ms between frames
constexpr int SpectrumBands = 21;          // from 43 Hz to 22 kHz, each about a third of an octave wide
                                           // and at least one bin
constexpr int MostFeatureSamples = 88200;  // two seconds: what a composition can hold
constexpr double FloorDb = -60;            // levels below this far under the loudest count as silence

struct SoundFeatures {
  bool silent = true;
  int onset = 0;                // the sample the measures start from
  std::vector<float> envelope;  // dB below the loudest step, FloorDb … 0, one per EnvelopeHop
  int envelopeEnd = 0;          // steps up to the last one above FloorDb
  // Per spectrum frame, up to the last one above FloorDb:
  std::vector<float> frameLevel;                        // dB below the loudest frame
  std::vector<std::array<float, SpectrumBands>> shape;  // each band's level, dB below the frame's power
  std::vector<float> centroidOctaves;                   // log2 of the frame's centroid in Hz
  std::vector<float> flatness;                          // ln of its spectral flatness, 100 Hz – 5 kHz
  std::vector<float> tonality;                          // ln of its power share in its strongest 1 % of bins
  std::array<float, SpectrumBands> longTermShape{};     // the whole sound's band levels, dB below its power
  double durationMs = 0;   // from the first to the last envelope step within 40 dB of the loudest
  double attackMs = 0;     // from the first audible step to the first within 3 dB of the loudest
  double crestDb = 0;      // sample peak over the RMS of the audible span
  double roughnessDb = 0;  // mean step-to-step change of the envelope over its audible span: crackle
};

// Measures a mono sound (any scale) through the caller's analyser, which must have been made for
// SpectrumFrameLength; samples past MostFeatureSamples after the onset are not looked at.
SoundFeatures MeasureSound(const double* samples, int count, SpectrumAnalyser& analyser);

// The parts of the distance, each on a scale where 1 is a difference a designer clearly hears.
struct DistanceParts {
  double envelope = 0, spectralShape = 0, longTermSpectrum = 0, centroidMovement = 0, noisiness = 0,
         tonality = 0, crest = 0, attack = 0, roughness = 0, duration = 0;
};

// How far the candidate sounds from the target: the weighted mean of the parts; 0 for the same
// sound. A silent candidate lies at SilentDistance.
constexpr double SilentDistance = 100;
double SoundDistance(const SoundFeatures& target, const SoundFeatures& candidate,
                     DistanceParts* parts = nullptr);

}  // namespace korvane
