// The figures that describe a finished sound at a glance: its length, its peaks, its loudness and
// where its spectrum sits. The command line's `info` prints them; scripts read them as JSON.
#pragma once

#include <cstdint>
#include <string>

#include "formats/audio_reading.h"
#include "formats/audio_signal.h"

namespace korvane {

struct SoundFigures {
  int rate = 0;
  int channels = 0;
  int64_t frames = 0;  // the whole sound
  double durationSeconds = 0;
  // The frames the levels and the centroid were measured over: all of them, or the first
  // LongestMeasuredSeconds of a longer recording.
  int64_t measuredFrames = 0;
  double measuredSeconds = 0;
  double samplePeakDbfs = 0;      // −infinity for silence
  double truePeakDbtp = 0;        // −infinity for silence
  double integratedLufs = 0;      // −infinity when nothing passes the −70 LUFS gate
  double maxMomentaryLufs = 0;    // −infinity for silence
  double spectralCentroidHz = 0;  // NaN for silence
};

// Loudness as MeasureLoudness measures it (a sound shorter than 400 ms as one block holding all of
// it); the centroid of the channels' sum. False with a reason when a library fails.
bool AnalyseSound(const AudioSignal& signal, SoundFigures& figures, std::string& error);

// The same figures of an audio file, decoded block by block: at most its first LongestMeasuredSeconds
// are decoded and measured, and nothing of it is held but a block and the meters' few frames. Its
// length is the one decoded, or for a longer file the one its header announces. Not Read with a reason
// when the file cannot be read or measured.
AudioReadResult AnalyseAudioFile(const std::string& path, SoundFigures& figures, std::string& reason);

}  // namespace korvane
