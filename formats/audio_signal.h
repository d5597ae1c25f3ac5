// A sound as the format, resampling and analysis functions pass it: interleaved frames of real
// samples, full scale ±1.0 (a 16-bit sample v is v / 32768).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace korvane {

constexpr double SixteenBitFullScale = 32768;  // 16-bit sample units per 1.0 of full scale

struct AudioSignal {
  int rate = 44100;
  int channels = 1;
  std::vector<double> samples;  // frames × channels, interleaved

  std::size_t Frames() const {
    return channels > 0 ? samples.size() / static_cast<std::size_t>(channels) : 0;
  }
  double Seconds() const { return rate > 0 ? static_cast<double>(Frames()) / rate : 0; }
};

// Every channel summed into one, frame by frame, in channel order.
std::vector<double> SumOfChannels(const AudioSignal& signal);

// The signal with every frame's one sample repeated into `channels` equal channels.
AudioSignal SpreadToChannels(const AudioSignal& mono, int channels);

}  // namespace korvane
