// The spectral equaliser: everything mixed so far is cut into 256-sample frames at a hop of 128, each
// frame goes through the direct 256-point transform, its bins are scaled by the band gains, and the
// middle 129 samples of the inverse are spliced onto the previous frame.
#include "engine/equaliser.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>

#include "engine/grain_lanes.h"
#include "engine/power.h"
#include "engine/render.h"

namespace korvane {

namespace {

constexpr int BandCount = 14;
// Bin numbers at which the band gains are reached; bin b is b · 172.27 Hz at 44100 Hz.
constexpr int BandEdges[BandCount + 2] = {0, 1, 2, 3, 4, 5, 7, 9, 12, 15, 20, 30, 42, 60, 82, 128};
constexpr double BandGainExponent = 3.6;

constexpr int FrameLength = DftSize;
constexpr int FrameHop = 128;
constexpr int FirstKept = 40;  // the samples of a frame's inverse that are kept, 40 … 168
constexpr int LastKept = 168;
constexpr int FramesEnd = OutputCapacity + 260;  // frames start below this: the last one at 88448
constexpr double SpliceFadeLength = 512;         // a frame's splice offset fades along 1 − n/512
constexpr int SilentLead = 50;                   // the output starts silent and fades in over 10 samples
constexpr int FadeInLength = 10;

using Frame = std::array<double, FrameLength>;

struct Spectrum {
  Frame re;
  Frame im;
};

// Entries past the output read as silence, whatever an earlier render left there.
void ReadFrame(const Engine& engine, int pos, Frame& frame) {
  for (int n = 0; n < FrameLength; ++n) {
    frame[n] = pos + n < OutputCapacity ? engine.mixBuffer[pos + n] : 0.0;
  }
}

void ForwardTransform(const Tables& tables, const Frame& frame, Spectrum& spectrum) {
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
double InverseSample(const Tables& tables, const Spectrum& spectrum, int n) {
  const auto& cosRow = tables.dftCos[n];
  const auto& sinRow = tables.dftSin[n];
  double sum = 0;
  for (int k = 0; k < FrameLength; ++k) {
    sum += spectrum.re[k] * cosRow[k] - spectrum.im[k] * sinRow[k];
  }
  return sum / FrameLength;
}

// The kept samples of one frame's inverse, kept[0] being sample FirstKept.
void KeptSamples(const Tables& tables, const EqBinGains& gains, const Frame& frame, double* kept) {
  Spectrum spectrum;
  ForwardTransform(tables, frame, spectrum);
  ScaleBins(gains, spectrum);
  for (int n = FirstKept; n <= LastKept; ++n)
    kept[n - FirstKept] = InverseSample(tables, spectrum, n);
}

// The offset pulls the frame at pos toward where the previous one ended and fades along the frame;
// the first kept sample overwrites the previous frame's last. Returns the new carry.
double SpliceFrame(const double* kept, int pos, double carry, double* out) {
  const double offset = carry - kept[0];
  for (int n = FirstKept; n <= LastKept; ++n) {
    out[pos + n] = kept[n - FirstKept] + offset * (1 - n / SpliceFadeLength);
  }
  return out[pos + LastKept];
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

namespace {

constexpr int KeptPerFrame = LastKept - FirstKept + 1;

void ApplyEqStraight(Engine& engine, const SoundElement& element) {
  const EqBinGains gains = BuildEqBinGains(element.params);
  double* out = engine.effectBuffer.data();
  Frame frame;
  std::array<double, KeptPerFrame> kept;
  double carry = 0;
  for (int pos = 0; pos < FramesEnd; pos += FrameHop) {
    ReadFrame(engine, pos, frame);
    KeptSamples(engine.tables, gains, frame, kept.data());
    carry = SpliceFrame(kept.data(), pos, carry, out);
  }
  FinishOutput(engine);
}

constexpr int FrameCount = (FramesEnd + FrameHop - 1) / FrameHop;
constexpr int KeptStride = 136;  // the 129 kept samples of a frame, and room for the kernels' last group
constexpr int FramesPerClaim = 4;

// The transform tables turned on their side, so that the bins of one sample (forward) or the samples
// of one bin (inverse) lie next to each other: [a][b] = DftCos[b][a]. Built once, never changed.
struct ColumnTables {
  std::array<float, DftSize * DftSize> cosine;
  std::array<float, DftSize * DftSize> sine;
};

const ColumnTables& SharedColumnTables() {
  static const std::unique_ptr<ColumnTables> columns = [] {
    auto built = std::make_unique<ColumnTables>();
    const Tables& tables = SharedTables();
    for (int a = 0; a < DftSize; ++a) {
      for (int b = 0; b < DftSize; ++b) {
        built->cosine[a * DftSize + b] = tables.dftCos[b][a];
        built->sine[a * DftSize + b] = tables.dftSin[b][a];
      }
    }
    return built;
  }();
  return *columns;
}

// Frames are transformed in parallel, each on its own; the splice, which carries each frame's end into
// the next, then runs through them in order.
void ApplyEqSideBySide(Engine& engine, const SoundElement& element) {
  const EqBinGains gains = BuildEqBinGains(element.params);
  std::array<double, FrameLength> binGains;
  for (int i = 0; i < EqBinCount; ++i)
    binGains[i] = binGains[FrameLength - 1 - i] = gains[i];
  const Tables& tables = engine.tables;
  const ColumnTables& columns = SharedColumnTables();
  const LaneKernel kernel = ResolveLaneKernel(engine.fastKernel);
  std::vector<double>& keptFrames = engine.fastScratch;
  if (keptFrames.size() < static_cast<size_t>(FrameCount) * KeptStride) {
    keptFrames.resize(static_cast<size_t>(FrameCount) * KeptStride);
  }

  std::atomic<int> nextFrame{0};
  FastWorkers(engine).RunOnAll([&](int) {
    Frame frame;
    for (;;) {
      const int first = nextFrame.fetch_add(FramesPerClaim);
      if (first >= FrameCount)
        return;
      for (int index = first; index < std::min(first + FramesPerClaim, FrameCount); ++index) {
        ReadFrame(engine, index * FrameHop, frame);
        double* kept = keptFrames.data() + static_cast<size_t>(index) * KeptStride;
        // Read by the vector kernels only, which processors other than x86 do not have.
        [[maybe_unused]] const SpectrumFrame spectrum{columns.cosine.data(),
                                                      columns.sine.data(),
                                                      frame.data(),
                                                      binGains.data(),
                                                      kept,
                                                      FirstKept,
                                                      LastKept};
        switch (kernel) {
#if KORVANE_X86_LANES
          case LaneKernel::Wide:
            TransformFrameWide(spectrum);
            break;
          case LaneKernel::Narrow:
            TransformFrameNarrow(spectrum);
            break;
#endif
          default:
            KeptSamples(tables, gains, frame, kept);
            break;
        }
      }
    }
  });

  double* out = engine.effectBuffer.data();
  double carry = 0;
  for (int index = 0; index < FrameCount; ++index) {
    const double* kept = keptFrames.data() + static_cast<size_t>(index) * KeptStride;
    carry = SpliceFrame(kept, index * FrameHop, carry, out);
  }
  FinishOutput(engine);
}

}  // namespace

void ApplyEq(Engine& engine, const SoundElement& element) {
  if (engine.fastRender) {
    ApplyEqSideBySide(engine, element);
  } else {
    ApplyEqStraight(engine, element);
  }
}

}  // namespace korvane
