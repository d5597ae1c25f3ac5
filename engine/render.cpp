#include "engine/render.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>

#include "engine/worker_pool.h"
#include "generators/generators.h"

namespace korvane {

namespace {

constexpr double PeakFloor = 1e-8;  // a silent render is not divided by zero
constexpr double NormalisedPeak = 32766;
constexpr int EndFadeStart = 88150;  // the last 50 output samples fall linearly to 0.02
constexpr double KneeStart = 30000;
constexpr double KneeEnd = 40000;
constexpr int16_t OutputLimit = 32767;  // never −32768

void ShowMixing(Engine& engine) {
  if (engine.mixingShown)
    return;
  engine.mixingShown = true;
  if (engine.notices)
    engine.notices->ShowMixingIndicator();
}

void RenderElement(Engine& engine, SoundElement& element) {
  engine.renderLength = RenderLengthOf(element.length);
  engine.writeEnd = engine.renderLength + TailSamples;
  engine.workLength = std::max(engine.renderLength + TailSamples, MinimumWorkLength);
  std::fill(engine.mixBuffer.begin(), engine.mixBuffer.begin() + engine.workLength, 0.0);
  GenerateElement(engine, element);
  StoreNormalised(engine, element.samples.get());
}

void MixGenerated(Engine& engine, const SoundElement& element, double gain) {
  const int offset = static_cast<int>(element.start * TimeUnit);
  const int span = static_cast<int>(std::max(element.length * TimeUnit + TailSamples, 6000.0));
  const int end = std::min(offset + span, OutputCapacity);
  const int16_t* samples = element.samples.get();
  for (int j = offset; j < end; ++j) {
    engine.mixBuffer[j] += samples[j - offset] * gain;
  }
}

// An imported sample, resampled by the nearest lower index: p1 = 100000 plays at the recorded speed.
void MixSample(Engine& engine, const SoundElement& element, double gain) {
  const int32_t rateParam = element.params[1];
  const int32_t storedCount = std::clamp(element.params[3], 0, OutputCapacity);
  double rate = rateParam * 1e-05;
  if (rateParam == 100000)
    rate = 1.0;
  if (rateParam == 0)
    rate = 1e-05;
  const double playedLength = storedCount / rate;
  const int played = playedLength >= OutputCapacity ? OutputCapacity : static_cast<int>(playedLength);
  const int offset = static_cast<int>(element.start * TimeUnit);
  const int end = std::min(offset + played, OutputCapacity);
  const int16_t* samples = element.samples.get();
  for (int k = 0; k < end - offset; ++k) {
    const int source = std::min(static_cast<int>(rate * k), ElementBufferLength - 1);
    engine.mixBuffer[offset + k] += samples[source] * gain;
  }
}

void MixPass(SoundDocument& document, Engine& engine) {
  for (int position = 0; position < document.count; ++position) {
    const SoundElement& element = document.elements[document.order[position]];
    if (element.muted || (document.soloMode && !element.selected))
      continue;
    switch (element.kind) {
      case Vol:
        ApplyVol(engine, element);
        continue;
      case Rv:
        ApplyReverb(engine, element);
        continue;
      case Eq:
        ApplyEq(engine, element);
        continue;
      default:
        break;
    }
    if (!element.samples)
      continue;
    const double gain = MixGain(element.params[0]);
    if (element.kind == Sample) {
      MixSample(engine, element, gain);
    } else if (IsGeneratorKind(element.kind)) {
      MixGenerated(engine, element, gain);
    }
  }
}

}  // namespace

int RenderLengthOf(int32_t length) {
  return static_cast<int>(std::min(length * TimeUnit, static_cast<double>(OutputCapacity)));
}

double StoreNormalised(const Engine& engine, int16_t* samples) {
  double peak = PeakFloor;
  for (int j = 0; j < engine.workLength; ++j) {
    const double magnitude = std::fabs(engine.mixBuffer[j]);
    if (magnitude > peak)
      peak = magnitude;
  }
  const double scale = NormalisedPeak / peak;
  for (int j = 0; j < engine.workLength; ++j) {
    samples[j] = static_cast<int16_t>(engine.mixBuffer[j] * scale);
  }
  return peak;
}

double MixGain(int32_t volume) {
  if (volume == 0)
    return 0;
  return std::pow(2.0, (volume * 0.001) * 0.005) - 1;
}

int16_t SoftKnee(double x) {
  const double magnitude = std::fabs(x);
  if (magnitude < KneeStart)
    return static_cast<int16_t>(x);
  if (magnitude <= KneeEnd) {
    const double u = (KneeEnd - magnitude) * 0.0001;
    const double sign = x < 0 ? -1.0 : 1.0;
    return static_cast<int16_t>(sign * (KneeStart + 2767 * (1 - u * u)));
  }
  return x > 0 ? OutputLimit : static_cast<int16_t>(-OutputLimit);
}

namespace {

constexpr int SaturationRangeLength = 4096;  // entries a worker takes at a time

double PeakOf(const double* mix, int from, int to, double peak) {
  for (int i = from; i < to; ++i) {
    if (std::fabs(mix[i]) > peak)
      peak = std::fabs(mix[i]);
  }
  return peak;
}

void Saturate(double* mix, int from, int to, double peak, double exponent) {
  for (int i = from; i < to; ++i) {
    const double y = mix[i] / peak;
    const double sign = y < 0 ? -1.0 : 1.0;
    mix[i] = sign * (1 - std::pow(1 - std::fabs(y) / 2, exponent));
  }
}

// The same two passes with the stretch cut into ranges the workers share. The largest magnitude is
// the same whichever order the ranges are searched in, and every entry is bent on its own.
double SoftSaturateSideBySide(Engine& engine, int from, int to, double exponent) {
  from = std::max(from, 0);
  to = std::min(to, MixBufferLength);
  double* mix = engine.mixBuffer.data();
  WorkerPool& workers = FastWorkers(engine);
  const int ranges = (to - from + SaturationRangeLength - 1) / SaturationRangeLength;
  std::array<double, (MixBufferLength + SaturationRangeLength - 1) / SaturationRangeLength> peaks;
  auto eachRange = [&](auto&& work) {
    std::atomic<int> next{0};
    workers.RunOnAll([&](int) {
      for (int range = next.fetch_add(1); range < ranges; range = next.fetch_add(1)) {
        const int begin = from + range * SaturationRangeLength;
        work(range, begin, std::min(begin + SaturationRangeLength, to));
      }
    });
  };
  eachRange([&](int range, int begin, int end) { peaks[range] = PeakOf(mix, begin, end, PeakFloor); });
  double peak = PeakFloor;
  for (int range = 0; range < ranges; ++range)
    peak = std::max(peak, peaks[range]);
  eachRange([&](int, int begin, int end) { Saturate(mix, begin, end, peak, exponent); });
  return peak;
}

}  // namespace

double SoftSaturate(Engine& engine, int from, int to, double exponent) {
  if (engine.fastRender && to - from > SaturationRangeLength)
    return SoftSaturateSideBySide(engine, from, to, exponent);
  const double peak = PeakOf(engine.mixBuffer.data(), from, to, PeakFloor);
  Saturate(engine.mixBuffer.data(), from, to, peak, exponent);
  return peak;
}

void RenderAndMix(SoundDocument& document, Engine& engine) {
  engine.mixingShown = false;

  for (int i = 0; i < document.count; ++i) {
    SoundElement& element = document.elements[i];
    if (!element.needsRender || element.kind == Sample || !element.samples)
      continue;
    ShowMixing(engine);
    element.needsRender = false;
    document.mixStale = true;
    if (IsEffectKind(element.kind) || element.kind >= KindCount)
      continue;
    RenderElement(engine, element);
  }

  if (!document.mixStale)
    return;
  ShowMixing(engine);
  std::fill(engine.mixBuffer.begin(), engine.mixBuffer.begin() + OutputCapacity, 0.0);
  document.mixStale = false;

  MixPass(document, engine);

  for (int i = EndFadeStart; i <= OutputCapacity; ++i) {
    engine.mixBuffer[i] *= 0.02 * (OutputCapacity - i);
  }
  for (int i = 0; i < OutputCapacity; ++i) {
    engine.pcmBuffer[i] = SoftKnee(engine.mixBuffer[i]);
  }
  if (engine.notices)
    engine.notices->ShowMixWaveform(engine.pcmBuffer.data());
}

}  // namespace korvane
