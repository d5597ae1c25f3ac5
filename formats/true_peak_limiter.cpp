#include "formats/true_peak_limiter.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <vector>

#include "formats/loudness.h"
#include "formats/resampling.h"

namespace korvane {

namespace {

constexpr int Oversampling = 4;
// The limiter aims this far below the ceiling: other true-peak meters interpolate with other filters,
// and the encoder's rounding to 16 bits moves a peak by up to half a step.
constexpr double CeilingMarginDb = 0.1;
// A limited signal whose measured true peak still passes the ceiling (the gain's own movement shapes
// the waveform between samples a little) is limited again from the original, this much lower each time.
constexpr int MostPasses = 6;

double AmplitudeOf(double decibels) {
  return std::pow(10.0, decibels / 20);
}

// The gain of every frame. The gain each frame needs is taken as the smallest over the lookahead ahead
// of it, held against a release back towards unity, and averaged over the lookahead behind it: every
// value in that average is at most what the peak needs, so the peak gets its reduction, reached along
// a ramp as long as the lookahead instead of in one step.
std::vector<double> LimitingGains(const std::vector<double>& peaks, double ceiling, int rate) {
  const std::size_t frames = peaks.size();
  const std::size_t lookahead =
      std::max<std::size_t>(1, static_cast<std::size_t>(std::lround(LimiterLookaheadSeconds * rate)));
  const double release = 1 - std::exp(-1.0 / (LimiterReleaseSeconds * rate));
  // Index e stands for frame e − lookahead: the lookahead's frames of unity gain come first.
  const std::size_t extended = frames + lookahead;
  auto needed = [&](std::size_t e) {
    if (e < lookahead)
      return 1.0;
    const double peak = peaks[e - lookahead];
    return peak > ceiling ? ceiling / peak : 1.0;
  };

  std::vector<double> held(extended);
  std::deque<std::size_t> smallest;  // indexes of increasing need, the smallest first
  std::size_t added = 0;
  double previous = 1;
  for (std::size_t e = 0; e < extended; ++e) {
    const std::size_t windowEnd = std::min(e + lookahead, extended - 1);
    for (; added <= windowEnd; ++added) {
      while (!smallest.empty() && needed(smallest.back()) >= needed(added))
        smallest.pop_back();
      smallest.push_back(added);
    }
    while (smallest.front() < e)
      smallest.pop_front();
    const double recovered = previous + (1 - previous) * release;
    held[e] = std::min(needed(smallest.front()), recovered);
    previous = held[e];
  }

  std::vector<double> gains(frames);
  for (std::size_t frame = 0; frame < frames; ++frame) {
    double sum = 0;
    for (std::size_t e = frame + 1; e <= frame + lookahead; ++e)
      sum += held[e];
    gains[frame] = std::min(1.0, sum / static_cast<double>(lookahead));
  }
  return gains;
}

void LimitOnce(const AudioSignal& unscaled, const std::vector<double>& peaks, double gain, double ceiling,
               AudioSignal& limited, double& deepest) {
  std::vector<double> scaledPeaks(peaks.size());
  for (std::size_t frame = 0; frame < peaks.size(); ++frame)
    scaledPeaks[frame] = peaks[frame] * gain;
  const std::vector<double> gains = LimitingGains(scaledPeaks, ceiling, unscaled.rate);
  const std::size_t channels = static_cast<std::size_t>(unscaled.channels);
  limited = unscaled;
  deepest = 1;
  for (std::size_t frame = 0; frame < gains.size(); ++frame) {
    deepest = std::min(deepest, gains[frame]);
    for (std::size_t channel = 0; channel < channels; ++channel)
      limited.samples[frame * channels + channel] *= gain * gains[frame];
  }
}

}  // namespace

// The oversampled points from half a frame before to half a frame after each frame.
bool FindFramePeaks(const AudioSignal& signal, std::vector<double>& peaks, std::string& error) {
  AudioSignal oversampled;
  if (!ResampleSignal(signal, signal.rate * Oversampling, oversampled, error))
    return false;
  const std::size_t frames = signal.Frames(), channels = static_cast<std::size_t>(signal.channels);
  const std::size_t oversampledFrames = oversampled.Frames();
  const std::size_t halfFrame = Oversampling / 2;
  peaks.assign(frames, 0.0);
  for (std::size_t frame = 0; frame < frames; ++frame) {
    double peak = 0;
    for (std::size_t channel = 0; channel < channels; ++channel)
      peak = std::max(peak, std::fabs(signal.samples[frame * channels + channel]));
    const std::size_t centre = frame * Oversampling;
    const std::size_t first = centre > halfFrame ? centre - halfFrame : 0;
    const std::size_t last = std::min(centre + halfFrame, oversampledFrames == 0 ? 0 : oversampledFrames - 1);
    for (std::size_t point = first; point <= last && point < oversampledFrames; ++point) {
      for (std::size_t channel = 0; channel < channels; ++channel)
        peak = std::max(peak, std::fabs(oversampled.samples[point * channels + channel]));
    }
    peaks[frame] = peak;
  }
  return true;
}

bool LimitScaledTruePeak(const AudioSignal& unscaled, const std::vector<double>& peaks, double gain,
                         double ceilingDbtp, AudioSignal& limited, LimiterOutcome& outcome,
                         LoudnessFigures& figures, std::string& error) {
  outcome = LimiterOutcome{};
  const double aim = ceilingDbtp - CeilingMarginDb;
  double passCeiling = aim;
  for (int pass = 0; pass < MostPasses; ++pass) {
    double deepest = 1;
    LimitOnce(unscaled, peaks, gain, AmplitudeOf(passCeiling), limited, deepest);
    if (!MeasureLoudness(limited, figures, error))
      return false;
    outcome.deepestReductionDb = DecibelsOf(deepest);
    outcome.truePeakDbtp = figures.truePeakDbtp;
    if (!(figures.truePeakDbtp > aim))
      return true;
    passCeiling -= figures.truePeakDbtp - aim + 0.01;
  }
  return true;
}

bool LimitTruePeak(AudioSignal& signal, double ceilingDbtp, LimiterOutcome& outcome, std::string& error) {
  outcome = LimiterOutcome{};
  LoudnessFigures figures;
  if (!MeasureLoudness(signal, figures, error))
    return false;
  outcome.truePeakDbtp = figures.truePeakDbtp;
  if (!(figures.truePeakDbtp > ceilingDbtp - CeilingMarginDb))
    return true;
  std::vector<double> peaks;
  AudioSignal limited;
  if (!FindFramePeaks(signal, peaks, error) ||
      !LimitScaledTruePeak(signal, peaks, 1.0, ceilingDbtp, limited, outcome, figures, error))
    return false;
  signal = std::move(limited);
  return true;
}

}  // namespace korvane
