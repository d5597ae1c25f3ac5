// The render driver's output as the analysis functions take it, and its levels as `korvane info`
// measures the WAV file that `korvane render` writes of it: trimmed of its silent ends, 16-bit.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "formats/audio_signal.h"
#include "formats/loudness.h"

namespace korvane {

// The first OutputCapacity samples of `output`, as full-scale ±1.0; trimmed of the silence at both
// ends as the export trims it (nothing at all for a silent output).
AudioSignal OutputSignal(const int16_t* output, bool trim);

struct OutputLevels {
  bool measured = false;  // false for a silent output, or when the meter failed
  LoudnessFigures figures;
  int fullScaleSamples = 0;  // samples at ±32767 or −32768
  // Something clips: a sample reaches full scale, or the true peak passes 0 dBTP.
  bool Clips() const { return fullScaleSamples > 0 || (measured && figures.truePeakDbtp > 0); }
};

// The levels of the output as the exported file holds it.
OutputLevels MeasureOutputLevels(const int16_t* output);

// The plot's spectrogram of the whole output (not trimmed, so its columns keep the output's time):
// width × height pixels as 0x00RRGGBB, the top row first.
std::vector<uint32_t> OutputSpectrogram(const int16_t* output, int width, int height);

}  // namespace korvane
