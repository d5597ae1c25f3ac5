/*
 * Converts a signal to another rate with one libsoxr call over the whole buffer; equal rates and
 * empty input are answered before the library is reached.
 */
#include "formats/resampling.h"

#include <soxr.h>

#include <cmath>

namespace korvane {

bool ResampleSignal(const AudioSignal& input, int outputRate, AudioSignal& output, std::string& error) {
  if (outputRate == input.rate) {
    output = input;
    return true;
  }
  const std::size_t frames = input.Frames();
  if (frames == 0) {
    output = AudioSignal{outputRate, input.channels, {}};
    return true;
  }
  // From 48000 to 44100 Hz the ratio is 0.91875, so 1000 frames become 918.75 and get room for
  // 920.
  const double ratio = static_cast<double>(outputRate) / input.rate;
  // libsoxr produces the rounded count; one more frame of room.
  const std::size_t capacity = static_cast<std::size_t>(std::ceil(static_cast<double>(frames) * ratio)) + 1;
  // Built in a local signal, so a failed conversion leaves output untouched.
  AudioSignal resampled;
  resampled.rate = outputRate;
  resampled.channels = input.channels;
  resampled.samples.resize(capacity * static_cast<std::size_t>(input.channels));

  const soxr_io_spec_t types = soxr_io_spec(SOXR_FLOAT64_I, SOXR_FLOAT64_I);
  const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_VHQ, 0);
  std::size_t produced = 0;
  const soxr_error_t failure =
      soxr_oneshot(input.rate, outputRate, static_cast<unsigned>(input.channels), input.samples.data(),
                   frames, nullptr, resampled.samples.data(), capacity, &produced, &types, &quality, nullptr);
  if (failure) {
    error = std::string("libsoxr: ") + failure;
    return false;
  }
  // Cuts off the spare room; produced counts frames, the vector counts one value per channel and
  // frame.
  resampled.samples.resize(produced * static_cast<std::size_t>(input.channels));
  output = std::move(resampled);
  return true;
}

}  // namespace korvane
