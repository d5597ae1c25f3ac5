// Loudness and peaks after EBU R128 (ITU-R BS.1770), measured with libebur128.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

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

// The same measurement fed block by block, holding nothing of the sound but one 100 ms step: the
// figures are the same whatever the blocks are.
class LoudnessMeter {
 public:
  LoudnessMeter(int rate, int channels);
  ~LoudnessMeter();
  LoudnessMeter(const LoudnessMeter&) = delete;
  LoudnessMeter& operator=(const LoudnessMeter&) = delete;

  // Interleaved frames, in order. False when libebur128 fails.
  bool Add(const double* frames, std::size_t count);
  // After the last frames: the figures, the padding of a short sound included. False when
  // libebur128 fails.
  bool Finish(LoudnessFigures& figures);

 private:
  struct Meter;
  bool AddStep();

  std::unique_ptr<Meter> meter_;
  std::size_t channels_;
  std::size_t stepFrames_;
  std::size_t windowFrames_;
  std::vector<double> step_;  // the frames of the step being filled
  std::size_t stepFilled_ = 0;
  std::size_t framesAdded_ = 0;
  double loudestMomentary_;
};

// 20 · log10(amplitude), −infinity for 0.
double DecibelsOf(double amplitude);

}  // namespace korvane
