// Loudness and peaks after EBU R128 (ITU-R BS.1770), measured with libebur128.
#pragma once

#include <string>

#include "formats/audio_signal.h"

namespace korvane {

// The length of one gating block of the integrated loudness and the window of the momentary loudness.
constexpr double LoudnessWindowSeconds = 0.4;

// Levels in dB of full scale; −infinity where there is nothing to measure (silence, or a sound wholly
// below the −70 LUFS gate).
struct LoudnessFigures {
  double integratedLufs = 0;
  double maxMomentaryLufs = 0;  // the loudest 400 ms window, taken every 100 ms
  double samplePeakDbfs = 0;
  double truePeakDbtp = 0;  // the peak between samples too (libebur128 oversamples below 96 kHz)
};

// A sound shorter than the 400 ms window is measured as if silence followed it up to 400 ms: one
// gating block then holds the whole sound, which is what a meter reads of it played alone (an outside
// meter that needs a whole block agrees once the file is padded so). False when libebur128 fails.
bool MeasureLoudness(const AudioSignal& signal, LoudnessFigures& figures, std::string& error);

// 20 · log10(amplitude), −infinity for 0.
double DecibelsOf(double amplitude);

}  // namespace korvane
