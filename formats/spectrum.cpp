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
  windowGain_ = sum / 2;
}

SpectrumAnalyser::~SpectrumAnalyser() = default;

const std::vector<double>& SpectrumAnalyser::MagnitudesAt(const double* samples, long count, long centre) {
  const long first = centre - frameLength_ / 2;
  for (int n = 0; n < transformLength_; ++n) {
    const long at = first + n;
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

double SpectralCentroid(const std::vector<double>& mono, int rate) {
  SpectrumAnalyser analyser(CentroidFrameLength, CentroidFrameLength);
  const long count = static_cast<long>(mono.size());
  double weighted = 0, total = 0;
  for (long start = 0; start < count; start += CentroidHop) {
    const std::vector<double>& magnitudes =
        analyser.MagnitudesAt(mono.data(), count, start + CentroidFrameLength / 2);
    for (std::size_t bin = 1; bin < magnitudes.size(); ++bin) {
      const double frequency = static_cast<double>(bin) * rate / CentroidFrameLength;
      const double power = magnitudes[bin] * magnitudes[bin];
      weighted += frequency * power;
      total += power;
    }
  }
  if (total <= 0)
    return std::numeric_limits<double>::quiet_NaN();
  return weighted / total;
}

}  // namespace korvane
