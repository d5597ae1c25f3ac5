// The spectral equaliser: everything mixed so far is cut into 256-sample frames at a hop of 128, each
// frame goes through the direct 256-point transform, its bins are scaled by the band gains, and the
// middle 129 samples of the inverse are spliced onto the previous frame.
#include "engine/equaliser.h"

#include <algorithm>
#include <cmath>

#include "engine/power.h"
#include "engine/render.h"
#include "engine/render_path.h"

namespace korvane {

namespace {

constexpr int BandCount = 14;
// Bin numbers at which the band gains are reached; bin b is b · 172.27 Hz at 44100 Hz.
constexpr int BandEdges[BandCount + 2] = {0, 1, 2, 3, 4, 5, 7, 9, 12, 15, 20, 30, 42, 60, 82, 128};
constexpr double BandGainExponent = 3.6;
constexpr double SamplesPerSecond = 44100;

constexpr int FrameLength = DftSize;
constexpr double SpliceFadeLength = 512;  // a frame's splice offset fades along 1 − n/512
constexpr int SilentLead = 50;            // the output starts silent and fades in over 10 samples
constexpr int FadeInLength = 10;

using Frame = EqFrame;

struct Spectrum {
  Frame re;
  Frame im;
};

void ForwardTransform(const DftTables& tables, const Frame& frame, Spectrum& spectrum) {
  for (int k = 0; k < FrameLength; ++k) {
    const auto& cosRow = tables.dftCos[k];
    const auto& sinRow = tables.dftSin[k];
    double cosSum = 0;
    double sinSum = 0;
    for (int n = 0; n < FrameLength; ++n) {
      cosSum += frame[n] * cosRow[n];
      sinSum += frame[n] * sinRow[n];
    }
    spectrum.re[k] = cosSum;
    spectrum.im[k] = -sinSum;
  }
}

void ScaleBins(const EqBinGains& gains, Spectrum& spectrum) {
  for (int i = 0; i < EqBinCount; ++i) {
    const int partner = FrameLength - 1 - i;
    spectrum.re[i] *= gains[i];
    spectrum.im[i] *= gains[i];
    spectrum.re[partner] *= gains[i];
    spectrum.im[partner] *= gains[i];
  }
}

// Real part of the inverse at sample n: one running sum over the bins in ascending order.
double InverseSample(const DftTables& tables, const Spectrum& spectrum, int n) {
  const auto& cosRow = tables.dftCos[n];
  const auto& sinRow = tables.dftSin[n];
  double sum = 0;
  for (int k = 0; k < FrameLength; ++k) {
    sum += spectrum.re[k] * cosRow[k] - spectrum.im[k] * sinRow[k];
  }
  return sum / FrameLength;
}

// The offset pulls the frame at pos toward where the previous one ended and fades along the frame;
// the first kept sample overwrites the previous frame's last. Returns the new carry.
double SpliceFrame(const double* kept, int pos, double carry, double* out) {
  const double offset = carry - kept[0];
  for (int n = EqFirstKept; n <= EqLastKept; ++n) {
    out[pos + n] = kept[n - EqFirstKept] + offset * (1 - n / SpliceFadeLength);
  }
  return out[pos + EqLastKept];
}

// The output starts silent and fades in; then it replaces the mix.
void FinishOutput(Engine& engine) {
  double* out = engine.effectBuffer.data();
  std::fill(out, out + SilentLead, 0.0);
  for (int j = 0; j < FadeInLength; ++j)
    out[SilentLead + j] *= 0.1 * j;
  std::copy(out, out + OutputCapacity, engine.mixBuffer.begin());
}

}  // namespace

double EqBandFrequency(int band) {
  return BandEdges[std::clamp(band, 0, BandCount - 1) + 1] * (SamplesPerSecond / DftSize);
}

double EqBandGain(int32_t param) {
  return Power(ParamLerp(0, 2, param), BandGainExponent);
}

EqBinGains BuildEqBinGains(const ElementParams& params) {
  // anchor[k] is the gain reached at BandEdges[k]; the lowest band also holds below its edge and the
  // highest above.
  std::array<double, BandCount + 2> anchor;
  for (int j = 0; j < BandCount; ++j)
    anchor[j + 1] = EqBandGain(params[j]);
  anchor[0] = anchor[1];
  anchor[BandCount + 1] = anchor[BandCount];

  EqBinGains gains{};
  for (int k = 0; k <= BandCount; ++k) {
    const int lo = BandEdges[k];
    const int width = BandEdges[k + 1] - lo;
    for (int m = 0; m < width; ++m) {
      const double rise = RaisedCosineStep(static_cast<double>(m) / width);
      gains[lo + m] = (1 - rise) * anchor[k] + rise * anchor[k + 1];
    }
  }
  return gains;
}

void ReadEqFrame(const Engine& engine, int frame, EqFrame& samples) {
  const int pos = frame * EqFrameHop;
  for (int n = 0; n < FrameLength; ++n) {
    samples[n] = pos + n < OutputCapacity ? engine.mixBuffer[pos + n] : 0.0;
  }
}

void EqKeptSamples(const EqBinGains& gains, const EqFrame& frame, double* kept) {
  const DftTables& tables = SharedDftTables();
  Spectrum spectrum;
  ForwardTransform(tables, frame, spectrum);
  ScaleBins(gains, spectrum);
  for (int n = EqFirstKept; n <= EqLastKept; ++n)
    kept[n - EqFirstKept] = InverseSample(tables, spectrum, n);
}

void ApplyEq(Engine& engine, const SoundElement& element) {
  const EqBinGains gains = BuildEqBinGains(element.params);
  double* out = engine.effectBuffer.data();
  double carry = 0;
  ForEachKeptFrame(engine, gains, [&](int frame, const double* kept) {
    carry = SpliceFrame(kept, frame * EqFrameHop, carry, out);
  });
  FinishOutput(engine);
}

}  // namespace korvane
