/*
 * Measures loudness and peaks with one libebur128 meter. MeasureLoudness pads a short sound with
 * silence, feeds the meter in steps of about 100 ms and reads the momentary level after each, then
 * asks for the integrated loudness and the peaks once all frames are in. The caller's figures are
 * written only after each measurement has succeeded.
 */
#include "formats/loudness.h"

#include <ebur128.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

namespace korvane {

namespace {

constexpr int LoudnessModes =
    EBUR128_MODE_I | EBUR128_MODE_M | EBUR128_MODE_SAMPLE_PEAK | EBUR128_MODE_TRUE_PEAK;

struct MeterCloser {
  void operator()(ebur128_state* meter) const { ebur128_destroy(&meter); }
};
using Meter = std::unique_ptr<ebur128_state, MeterCloser>;

// libebur128 gives −HUGE_VAL for "nothing above the gate"; it is reported as −infinity.
double Level(double lufs) {
  return std::isfinite(lufs) ? lufs : -std::numeric_limits<double>::infinity();
}

// The loudest of the channels' peaks, as an amplitude.
bool LoudestPeak(ebur128_state* meter, int channels, int (*peakOf)(ebur128_state*, unsigned, double*),
                 double& peak) {
  peak = 0;
  for (int channel = 0; channel < channels; ++channel) {
    double channelPeak = 0;
    if (peakOf(meter, static_cast<unsigned>(channel), &channelPeak) != EBUR128_SUCCESS)
      return false;
    peak = std::max(peak, channelPeak);
  }
  return true;
}

}  // namespace

bool MeasureLoudness(const AudioSignal& signal, LoudnessFigures& figures, std::string& error) {
  // Set in advance so that each early return carries a reason; success clears it.
  error = "libebur128 cannot measure this signal";
  if (signal.channels <= 0 || signal.rate <= 0)
    return false;
  Meter meter(ebur128_init(static_cast<unsigned>(signal.channels), static_cast<unsigned long>(signal.rate),
                           LoudnessModes));
  if (!meter)
    return false;

  const std::size_t channels = static_cast<std::size_t>(signal.channels);
  // Rounding up keeps a padded sound from falling short of a full window: 11024 Hz gives 4410
  // frames, not 4409.
  const std::size_t windowFrames =
      (static_cast<std::size_t>(signal.rate) * 4 + 9) / 10;  // 400 ms, rounded up
  // Rounded to the nearest frame, so 44100 Hz gives 4410. The minimum of 1 keeps the loop below
  // advancing at rates under 5 Hz, where the division gives 0.
  const std::size_t stepFrames = std::max<std::size_t>(1, (static_cast<std::size_t>(signal.rate) + 5) / 10);
  std::vector<double> padded;
  // Points at the caller's samples unless padding is needed, which spares copying a long signal.
  const std::vector<double>* measured = &signal.samples;
  if (signal.Frames() < windowFrames) {
    padded = signal.samples;
    padded.resize(windowFrames * channels, 0.0);
    measured = &padded;
  }
  const std::size_t frames = measured->size() / channels;

  double loudestMomentary = -std::numeric_limits<double>::infinity();
  for (std::size_t at = 0; at < frames; at += stepFrames) {
    const std::size_t count = std::min(stepFrames, frames - at);
    // The meter counts frames while the pointer moves by values, hence the factor `channels`.
    if (ebur128_add_frames_double(meter.get(), measured->data() + at * channels, count) != EBUR128_SUCCESS)
      return false;
    double momentary = 0;
    if (ebur128_loudness_momentary(meter.get(), &momentary) != EBUR128_SUCCESS)
      return false;
    loudestMomentary = std::max(loudestMomentary, Level(momentary));
  }
  double integrated = 0;
  if (ebur128_loudness_global(meter.get(), &integrated) != EBUR128_SUCCESS)
    return false;
  double samplePeak = 0, truePeak = 0;
  if (!LoudestPeak(meter.get(), signal.channels, ebur128_sample_peak, samplePeak) ||
      !LoudestPeak(meter.get(), signal.channels, ebur128_true_peak, truePeak))
    return false;

  figures.integratedLufs = Level(integrated);
  figures.maxMomentaryLufs = loudestMomentary;
  figures.samplePeakDbfs = DecibelsOf(samplePeak);
  figures.truePeakDbtp = DecibelsOf(truePeak);
  error.clear();
  return true;
}

}  // namespace korvane
