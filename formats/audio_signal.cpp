/*
 * Converts interleaved sound between channel counts: one function folds each frame into a single
 * value, the other repeats a single value across a frame.
 */
#include "formats/audio_signal.h"

namespace korvane {

std::vector<double> SumOfChannels(const AudioSignal& signal) {
  const std::size_t frames = signal.Frames();
  const std::size_t channels = static_cast<std::size_t>(signal.channels);
  std::vector<double> sum(frames, 0.0);
  for (std::size_t frame = 0; frame < frames; ++frame) {
    // The sum is not divided by the channel count: two channels at 0.75 give 1.5, beyond full
    // scale.
    for (std::size_t channel = 0; channel < channels; ++channel)
      sum[frame] += signal.samples[frame * channels + channel];
  }
  return sum;
}

AudioSignal SpreadToChannels(const AudioSignal& mono, int channels) {
  AudioSignal spread;
  spread.rate = mono.rate;
  spread.channels = channels;
  spread.samples.reserve(mono.samples.size() * static_cast<std::size_t>(channels));
  for (double sample : mono.samples)
    spread.samples.insert(spread.samples.end(), static_cast<std::size_t>(channels), sample);
  return spread;
}

}  // namespace korvane
