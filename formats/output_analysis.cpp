/*
 * Turns raw 16-bit render output into a signal scaled to ±1.0, and derives from it the level
 * figures and the spectrogram pixels. Levels use the trimmed signal, while full-scale samples are
 * counted over the whole buffer.
 */
#include "formats/output_analysis.h"

#include "document/sound_document.h"
#include "document/wav_export.h"
#include "formats/sound_plot.h"

namespace korvane {

AudioSignal OutputSignal(const int16_t* output, bool trim) {
  AudioSignal signal;
  int first = 0, last = OutputCapacity - 1;
  // A silent output gives an empty signal, which MeasureOutputLevels takes as nothing to measure
  // and returns with measured still false.
  if (trim && !FindTrimmedRange(output, first, last))
    return signal;
  signal.samples.reserve(static_cast<std::size_t>(last - first + 1));
  for (int i = first; i <= last; ++i)
    signal.samples.push_back(output[i] / SixteenBitFullScale);
  return signal;
}

OutputLevels MeasureOutputLevels(const int16_t* output) {
  OutputLevels levels;
  for (int i = 0; i < OutputCapacity; ++i) {
    if (output[i] >= 32767 || output[i] <= -32768)
      ++levels.fullScaleSamples;
  }
  const AudioSignal signal = OutputSignal(output, true);
  if (signal.samples.empty())
    return levels;
  std::string error;
  levels.measured = MeasureLoudness(signal, levels.figures, error);
  return levels;
}

std::vector<uint32_t> OutputSpectrogram(const int16_t* output, int width, int height) {
  const AudioSignal signal = OutputSignal(output, false);
  const RgbImage image = DrawSpectrogram(signal.samples, signal.rate, width, height);
  std::vector<uint32_t> pixels;
  pixels.reserve(image.pixels.size());
  // Red goes highest: r 0x12, g 0x34, b 0x56 becomes 0x123456.
  for (const Rgb& pixel : image.pixels)
    pixels.push_back((uint32_t{pixel.r} << 16) | (uint32_t{pixel.g} << 8) | pixel.b);
  return pixels;
}

}  // namespace korvane
