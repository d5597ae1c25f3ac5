// Nor has the browser's build a loudness meter or a spectrum analyser: the editor there shows no
// levels beside the waveform, and its spectrogram view keeps the waveform.
#include "formats/output_analysis.h"

namespace korvane {

OutputLevels MeasureOutputLevels(const int16_t* /*output*/) {
  return OutputLevels{};
}

std::vector<uint32_t> OutputSpectrogram(const int16_t* /*output*/, int /*width*/, int /*height*/) {
  return {};
}

}  // namespace korvane
