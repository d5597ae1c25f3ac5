// The figures that describe a finished sound at a glance: its length, its peaks, its loudness and
// where its spectrum sits. The command line's `info` prints them; scripts read them as JSON.
#pragma once

#include <cstdint>
#include <string>

#include "formats/audio_signal.h"

namespace korvane {

struct SoundFigures {
  int rate = 0;
  int channels = 0;
  int64_t frames = 0;
  double durationSeconds = 0;
  double samplePeakDbfs = 0;      // −infinity for silence
  double truePeakDbtp = 0;        // −infinity for silence
  double integratedLufs = 0;      // −infinity when nothing passes the −70 LUFS gate
  double maxMomentaryLufs = 0;    // −infinity for silence
  double spectralCentroidHz = 0;  // NaN for silence
};

// Loudness as MeasureLoudness measures it (a sound shorter than 400 ms as one block holding all of
// it); the centroid of the channels' sum. False with a reason when a library fails.
bool AnalyseSound(const AudioSignal& signal, SoundFigures& figures, std::string& error);

}  // namespace korvane
