/*
 * Measures amplitude spectra of windowed stretches of sound through FFTW, and from them a sound's
 * mean frequency weighted by power. The centroid meter buffers what it is fed, passes overlapping
 * frames to its analyser and gathers two running sums, which are divided at the end. Each analyser
 * reuses its buffers on every call, so one analyser must not be used by two threads at once.
 */
#include "formats/spectrum.h"

#include <fftw3.h>

#include <cmath>
#include <limits>
#include <mutex>
#include <numbers>

namespace korvane {

namespace {

constexpr int CentroidFrameLength = 2048;
constexpr int CentroidHop = 512;

// FFTW's planner is not thread-safe: analysers on several threads make and destroy their plans one
// at a time. Running a plan is safe on any thread.
std::mutex& PlannerLock() {
  static std::mutex lock;
  return lock;
}

}  // namespace

struct SpectrumAnalyser::Plan {
  explicit Plan(int length)
      : input(fftw_alloc_real(static_cast<std::size_t>(length))),
        output(fftw_alloc_complex(static_cast<std::size_t>(length / 2 + 1))) {
    std::lock_guard<std::mutex> planning(PlannerLock());
    // FFTW_ESTIMATE: no timing runs, so a plan is made at once and is the same on every run.
    plan = fftw_plan_dft_r2c_1d(length, input, output, FFTW_ESTIMATE);
  }
  ~Plan() {
    std::lock_guard<std::mutex> planning(PlannerLock());
    fftw_destroy_plan(plan);
    fftw_free(output);
    fftw_free(input);
  }
  // The plan is bound to these two arrays, so each transform fills and reads them in place.
  double* input;
  fftw_complex* output;
  fftw_plan plan;
};

SpectrumAnalyser::SpectrumAnalyser(int frameLength, int transformLength)
    : frameLength_(frameLength),
      transformLength_(transformLength),
      window_(static_cast<std::size_t>(frameLength)),
      magnitudes_(static_cast<std::size_t>(transformLength / 2 + 1)),
      plan_(std::make_unique<Plan>(transformLength)) {
  double sum = 0;
  for (int n = 0; n < frameLength; ++n) {
    window_[static_cast<std::size_t>(n)] = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * n / frameLength);
    sum += window_[static_cast<std::size_t>(n)];
  }
  // A sine of amplitude 1 centred on a bin gives half the window's sum there, so dividing by this
  // reads 1.0: for 1024 samples the sum is 512 and the gain 256.
  windowGain_ = sum / 2;
}

SpectrumAnalyser::~SpectrumAnalyser() = default;

// The returned reference is overwritten by the next call.
const std::vector<double>& SpectrumAnalyser::MagnitudesAt(const double* samples, long count, long centre) {
  const long first = centre - frameLength_ / 2;
  for (int n = 0; n < transformLength_; ++n) {
    const long at = first + n;
    // Frames may overhang either end of the sound; those places, and the padding past the window,
    // become zeros.
    const bool inside = n < frameLength_ && at >= 0 && at < count;
    plan_->input[n] = inside ? samples[at] * window_[static_cast<std::size_t>(n)] : 0.0;
  }
  fftw_execute(plan_->plan);
  for (std::size_t bin = 0; bin < magnitudes_.size(); ++bin) {
    const double re = plan_->output[bin][0], im = plan_->output[bin][1];
    magnitudes_[bin] = std::sqrt(re * re + im * im) / windowGain_;
  }
  return magnitudes_;
}

CentroidMeter::CentroidMeter(int rate) : analyser_(CentroidFrameLength, CentroidFrameLength), rate_(rate) {}

// One frame of `samples` samples (fewer than a whole frame at the end: silence after them).
void CentroidMeter::AddFrame(const double* frame, long samples) {
  const std::vector<double>& magnitudes = analyser_.MagnitudesAt(frame, samples, CentroidFrameLength / 2);
  // Bin 0 is left out: a constant offset would add power at 0 Hz and pull the mean down.
  for (std::size_t bin = 1; bin < magnitudes.size(); ++bin) {
    const double frequency = static_cast<double>(bin) * rate_ / CentroidFrameLength;
    const double power = magnitudes[bin] * magnitudes[bin];
    weighted_ += frequency * power;
    total_ += power;
  }
}

void CentroidMeter::Add(const double* mono, std::size_t count) {
  pending_.insert(pending_.end(), mono, mono + count);
  std::size_t start = 0;
  // With 3000 samples, frames start at 0 and 512; the 1976 from 1024 on stay for the next call.
  for (; start + CentroidFrameLength <= pending_.size(); start += CentroidHop)
    AddFrame(pending_.data() + start, CentroidFrameLength);
  pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(start));
}

double CentroidMeter::Finish() {
  for (std::size_t start = 0; start < pending_.size(); start += CentroidHop)
    AddFrame(pending_.data() + start, static_cast<long>(pending_.size() - start));
  pending_.clear();
  // Silence or no input has no mean frequency.
  if (total_ <= 0)
    return std::numeric_limits<double>::quiet_NaN();
  return weighted_ / total_;
}

double SpectralCentroid(const std::vector<double>& mono, int rate) {
  CentroidMeter meter(rate);
  meter.Add(mono.data(), mono.size());
  return meter.Finish();
}

}  // namespace korvane
