/*
 * Feeds sound to libebur128 in steps of about 100 ms and turns its readings into loudness and peak
 * figures. Add gathers incoming frames in one step buffer, and AddStep hands a full step to the
 * meter and keeps the highest momentary loudness so far. Finish pads a short sound, flushes the
 * last partial step and then asks for the integrated loudness and the peaks. MeasureLoudness runs
 * that whole sequence over a signal held in memory.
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

struct LoudnessMeter::Meter {
  explicit Meter(ebur128_state* opened) : state(opened) {}
  ~Meter() {
    if (state)
      ebur128_destroy(&state);
  }
  ebur128_state* state;
};

// A rate or channel count of zero or less leaves the state null, and Add and Finish then return
// false. The step is rate / 10 rounded to nearest and at least one frame, since a step of zero
// would keep Add looping without progress: 44100 Hz gives 4410 frames, 11025 Hz gives 1103. step_
// is sized from stepFrames_ and channels_, so those members must stay declared before it.
LoudnessMeter::LoudnessMeter(int rate, int channels)
    : meter_(std::make_unique<Meter>(
          channels > 0 && rate > 0
              ? ebur128_init(static_cast<unsigned>(channels), static_cast<unsigned long>(rate), LoudnessModes)
              : nullptr)),
      channels_(static_cast<std::size_t>(std::max(channels, 1))),
      stepFrames_(std::max<std::size_t>(1, (static_cast<std::size_t>(std::max(rate, 0)) + 5) / 10)),
      windowFrames_((static_cast<std::size_t>(std::max(rate, 0)) * 4 + 9) / 10),  // 400 ms, rounded up
      step_(stepFrames_ * channels_),
      loudestMomentary_(-std::numeric_limits<double>::infinity()) {}

LoudnessMeter::~LoudnessMeter() = default;

// One 100 ms step (or what is left at the end) into the meter, and the momentary loudness after it.
bool LoudnessMeter::AddStep() {
  if (ebur128_add_frames_double(meter_->state, step_.data(), stepFilled_) != EBUR128_SUCCESS)
    return false;
  stepFilled_ = 0;
  double momentary = 0;
  if (ebur128_loudness_momentary(meter_->state, &momentary) != EBUR128_SUCCESS)
    return false;
  loudestMomentary_ = std::max(loudestMomentary_, Level(momentary));
  return true;
}

bool LoudnessMeter::Add(const double* frames, std::size_t count) {
  if (!meter_->state)
    return false;
  while (count > 0) {
    // Takes only what still fits the step, so step boundaries fall at the same frames however the
    // caller cuts its blocks. With 4410-frame steps and 4000 already held, a block of 1000 is
    // taken as 410, then 590.
    const std::size_t taken = std::min(count, stepFrames_ - stepFilled_);
    std::copy(frames, frames + taken * channels_,
              step_.begin() + static_cast<std::ptrdiff_t>(stepFilled_ * channels_));
    stepFilled_ += taken;
    framesAdded_ += taken;
    frames += taken * channels_;
    count -= taken;
    if (stepFilled_ == stepFrames_ && !AddStep())
      return false;
  }
  return true;
}

bool LoudnessMeter::Finish(LoudnessFigures& figures) {
  if (!meter_->state)
    return false;
  // 1000 frames at 44100 Hz get 16640 frames of silence, which makes exactly four steps of 4410.
  if (framesAdded_ < windowFrames_) {
    const std::vector<double> silence((windowFrames_ - framesAdded_) * channels_, 0.0);
    if (!Add(silence.data(), windowFrames_ - framesAdded_))
      return false;
  }
  if (stepFilled_ > 0 && !AddStep())
    return false;
  double integrated = 0;
  if (ebur128_loudness_global(meter_->state, &integrated) != EBUR128_SUCCESS)
    return false;
  const int channels = static_cast<int>(channels_);
  double samplePeak = 0, truePeak = 0;
  if (!LoudestPeak(meter_->state, channels, ebur128_sample_peak, samplePeak) ||
      !LoudestPeak(meter_->state, channels, ebur128_true_peak, truePeak))
    return false;
  figures.integratedLufs = Level(integrated);
  figures.maxMomentaryLufs = loudestMomentary_;
  figures.samplePeakDbfs = DecibelsOf(samplePeak);
  figures.truePeakDbtp = DecibelsOf(truePeak);
  return true;
}

bool MeasureLoudness(const AudioSignal& signal, LoudnessFigures& figures, std::string& error) {
  // Set first so that each early return carries it; success clears it.
  error = "libebur128 cannot measure this signal";
  if (signal.channels <= 0 || signal.rate <= 0)
    return false;
  LoudnessMeter meter(signal.rate, signal.channels);
  if (!meter.Add(signal.samples.data(), signal.Frames()) || !meter.Finish(figures))
    return false;
  error.clear();
  return true;
}

}  // namespace korvane
