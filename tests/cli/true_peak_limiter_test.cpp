// The export's true-peak limiter on signals built to show what it must catch: a peak that stands
// between samples, a channel that must move with the other, and the sound away from the peak.
#include "formats/true_peak_limiter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "formats/loudness.h"

namespace korvane {
namespace {

constexpr int Rate = 44100;
constexpr std::size_t BurstStart = 11025, BurstFrames = 88;  // 2 ms at a quarter of a second

// A quiet 440 Hz tone with a 2 ms burst at a quarter of the rate, phased 45° off its samples: no
// sample reads more than 0.88 (−1.1 dBFS, under a −1 dB ceiling), while the waveform between them
// reaches 1.2 (+1.6 dBTP). A limiter that looked at the samples alone would pass it untouched.
AudioSignal ToneWithHiddenPeak(int channels) {
  AudioSignal signal;
  signal.rate = Rate;
  signal.channels = channels;
  const std::size_t frames = Rate;
  for (std::size_t frame = 0; frame < frames; ++frame) {
    double value = 0.1 * std::sin(2 * M_PI * 440 * static_cast<double>(frame) / Rate);
    if (frame >= BurstStart && frame < BurstStart + BurstFrames)
      value += 1.1 * std::sin(M_PI / 2 * static_cast<double>(frame - BurstStart) + M_PI / 4);
    for (int channel = 0; channel < channels; ++channel)
      signal.samples.push_back(channel == 0 ? value : value / 2);
  }
  return signal;
}

double TruePeakOf(const AudioSignal& signal) {
  LoudnessFigures figures;
  std::string error;
  EXPECT_TRUE(MeasureLoudness(signal, figures, error)) << error;
  return figures.truePeakDbtp;
}

TEST(TruePeakLimiter, CatchesAPeakBetweenSamplesAndLeavesTheSoundAwayFromIt) {
  const AudioSignal original = ToneWithHiddenPeak(1);
  ASSERT_GT(TruePeakOf(original), 1.0);
  double samplePeak = 0;
  for (double sample : original.samples)
    samplePeak = std::max(samplePeak, std::fabs(sample));
  ASSERT_LT(DecibelsOf(samplePeak), -1.0);
  AudioSignal limited = original;
  LimiterOutcome outcome;
  std::string error;
  ASSERT_TRUE(LimitTruePeak(limited, -1.0, outcome, error)) << error;

  EXPECT_LE(TruePeakOf(limited), -1.0);
  EXPECT_LE(outcome.truePeakDbtp, -1.0);
  EXPECT_LT(outcome.deepestReductionDb, -2.5);
  ASSERT_EQ(limited.samples.size(), original.samples.size());
  // Before the lookahead's ramp the samples are untouched; 300 ms after the burst (five release
  // times) the gain is back within one per cent of unity.
  const std::size_t rampStart = BurstStart - static_cast<std::size_t>(LimiterLookaheadSeconds * Rate) - 2;
  for (std::size_t frame = 0; frame < rampStart; ++frame)
    ASSERT_EQ(limited.samples[frame], original.samples[frame]) << frame;
  for (std::size_t frame = BurstStart + BurstFrames + Rate * 3 / 10; frame < original.samples.size(); ++frame)
    ASSERT_NEAR(limited.samples[frame], original.samples[frame], 0.01 * std::fabs(original.samples[frame]))
        << frame;
  // The gain moves along a ramp, not in one step: no sample changes its gain by more than a few
  // per cent from the one before.
  for (std::size_t frame = rampStart; frame < BurstStart + BurstFrames; ++frame) {
    if (std::fabs(original.samples[frame]) > 0.05 && std::fabs(original.samples[frame + 1]) > 0.05) {
      const double gain = limited.samples[frame] / original.samples[frame];
      const double next = limited.samples[frame + 1] / original.samples[frame + 1];
      ASSERT_NEAR(next, gain, 0.05) << frame;
    }
  }
}

TEST(TruePeakLimiter, GivesEveryChannelTheSameGain) {
  AudioSignal limited = ToneWithHiddenPeak(2);
  LimiterOutcome outcome;
  std::string error;
  ASSERT_TRUE(LimitTruePeak(limited, -3.0, outcome, error)) << error;
  EXPECT_LE(TruePeakOf(limited), -3.0);
  for (std::size_t frame = 0; frame < limited.Frames(); ++frame)
    ASSERT_NEAR(limited.samples[2 * frame + 1], limited.samples[2 * frame] / 2, 1e-12) << frame;
}

TEST(TruePeakLimiter, LeavesASignalUnderTheCeilingAsItIs) {
  const AudioSignal original = ToneWithHiddenPeak(1);
  AudioSignal limited = original;
  LimiterOutcome outcome;
  std::string error;
  ASSERT_TRUE(LimitTruePeak(limited, 3.0, outcome, error)) << error;  // above the burst's +1.6 dBTP
  EXPECT_EQ(limited.samples, original.samples);
  EXPECT_EQ(outcome.deepestReductionDb, 0.0);
}

}  // namespace
}  // namespace korvane
