/*
 * Turns a document of sound elements into one buffer of 16-bit output. RenderAndMix first renders
 * each changed generator element through the engine's mixBuffer into the element's own samples,
 * then clears that same buffer and sums the audible elements into it in document order, with
 * effects run in between. A fade at the end and a soft knee take the sum to pcmBuffer. Because
 * mixBuffer serves as scratch space first and as the mix afterwards, all element renders must be
 * finished before mixing starts.
 */
#include "engine/render.h"

#include <algorithm>
#include <cmath>

#include "engine/power.h"
#include "engine/render_path.h"

namespace korvane {

namespace {

constexpr double PeakFloor = 1e-8;  // a silent render is not divided by zero
constexpr double NormalisedPeak = 32766;
constexpr int EndFadeStart = 88150;  // the last 50 output samples fall linearly to 0.02
constexpr double KneeStart = 30000;
constexpr double KneeEnd = 40000;
constexpr double OutputLimit = 32767;  // never −32768

// The flag is set even when there are no notices, and RenderAndMix resets it, so the indicator is
// raised at most once per call.
void ShowMixing(Engine& engine) {
  if (engine.mixingShown)
    return;
  engine.mixingShown = true;
  if (engine.notices)
    engine.notices->ShowMixingIndicator();
}

void ConvertScaled(const double* mix, int16_t* samples, int from, int to, double scale) {
  for (int j = from; j < to; ++j)
    samples[j] = static_cast<int16_t>(mix[j] * scale);
}

void ClearMix(Engine& engine, int from, int to) {
  ForEachRange(engine, from, to, [&](int, int begin, int end) {
    std::fill(engine.mixBuffer.begin() + begin, engine.mixBuffer.begin() + end, 0.0);
  });
}

void RenderElement(Engine& engine, SoundElement& element) {
  engine.renderLength = RenderLengthOf(element.length);
  engine.writeEnd = engine.renderLength + TailSamples;
  // The lengths must be set before ClearMix and StoreNormalised, which both cover workLength;
  // element.samples has to hold that many values.
  engine.workLength = std::max(engine.renderLength + TailSamples, MinimumWorkLength);
  ClearMix(engine, 0, engine.workLength);
  GenerateElement(engine, element);
  StoreNormalised(engine, element.samples.get());
}

void MixGenerated(Engine& engine, const SoundElement& element, double gain) {
  const int offset = static_cast<int>(element.start * TimeUnit);
  // The same tail and minimum as RenderElement's workLength, so the sum takes in the tail beyond
  // the element's nominal length.
  const int span = static_cast<int>(
      std::max(element.length * TimeUnit + TailSamples, static_cast<double>(MinimumWorkLength)));
  const int end = std::min(offset + span, OutputCapacity);
  const int16_t* samples = element.samples.get();
  ForEachRange(engine, offset, end, [&](int, int begin, int rangeEnd) {
    for (int j = begin; j < rangeEnd; ++j)
      engine.mixBuffer[j] += samples[j - offset] * gain;
  });
}

// An imported sample, resampled by the nearest lower index: p1 = 100000 plays at the recorded speed.
void MixSample(Engine& engine, const SoundElement& element, double gain) {
  const int32_t storedCount = std::clamp(element.params[3], 0, OutputCapacity);
  const double rate = SamplePlaybackRate(element.params[1]);
  const double playedLength = storedCount / rate;
  // Compared as a double before the cast: at the slowest rate, 1e-05, even a modest count gives a
  // quotient too large for an int.
  const int played = playedLength >= OutputCapacity ? OutputCapacity : static_cast<int>(playedLength);
  const int offset = static_cast<int>(element.start * TimeUnit);
  const int end = std::min(offset + played, OutputCapacity);
  const int16_t* samples = element.samples.get();
  ForEachRange(engine, 0, end - offset, [&](int, int begin, int rangeEnd) {
    for (int k = begin; k < rangeEnd; ++k) {
      // Truncation picks the lower index: at rate 0.5, k = 3 gives 1.5 and reads sample 1.
      const int source = std::min(static_cast<int>(rate * k), ElementBufferLength - 1);
      engine.mixBuffer[offset + k] += samples[source] * gain;
    }
  });
}

// Order matters: an effect is called when mixBuffer holds only the elements placed before it, and
// later ones are added on top of its result.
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

double StoreNormalised(Engine& engine, int16_t* samples) {
  const double peak = PeakOver(engine, 0, engine.workLength, PeakFloor);
  // The divisor is at least PeakFloor, so silence stays zero; a peak of 0.5 gives a scale of
  // 65532.
  const double scale = NormalisedPeak / peak;
  ForEachRange(engine, 0, engine.workLength, [&](int, int begin, int end) {
    ConvertScaled(engine.mixBuffer.data(), samples, begin, end, scale);
  });
  return peak;
}

// An empty range gives floor, and a NaN is passed over because its comparison is false.
double LargestMagnitude(const double* values, int from, int to, double floor) {
  double peak = floor;
  for (int i = from; i < to; ++i) {
    if (std::fabs(values[i]) > peak)
      peak = std::fabs(values[i]);
  }
  return peak;
}

double SamplePlaybackRate(int32_t rateParam) {
  if (rateParam == 100000)
    return 1.0;
  // Zero becomes the smallest positive step, which keeps MixSample's division by the rate finite.
  if (rateParam == 0)
    return 1e-05;
  return rateParam * 1e-05;
}

double MixGain(int32_t volume) {
  if (volume == 0)
    return 0;
  // The exponent is volume / 200000: 200000 gives 2 − 1 = 1, and 100000 gives about 0.414.
  return Power(2.0, (volume * 0.001) * 0.005) - 1;
}

double SoftKneeValue(double x) {
  const double magnitude = std::fabs(x);
  if (magnitude < KneeStart)
    return x;
  if (magnitude <= KneeEnd) {
    // u runs from 1 at KneeStart to 0 at KneeEnd, so the curve meets 30000 and 32767 without a
    // jump; 35000 gives u = 0.5 and 30000 + 2767 · 0.75 = 32075.25.
    const double u = (KneeEnd - magnitude) * 0.0001;
    const double sign = x < 0 ? -1.0 : 1.0;
    return sign * (KneeStart + 2767 * (1 - u * u));
  }
  return x > 0 ? OutputLimit : -OutputLimit;
}

int16_t SoftKnee(double x) {
  return static_cast<int16_t>(SoftKneeValue(x));
}

namespace {

// A stretch at a time: its powers' bases first, then the powers, then the signed results.
void Saturate(double* mix, int from, int to, double peak, double exponent, PowersFunction powers) {
  constexpr int Stretch = 256;
  double bases[Stretch];
  for (int begin = from; begin < to; begin += Stretch) {
    const int count = std::min(Stretch, to - begin);
    for (int j = 0; j < count; ++j)
      bases[j] = 1 - std::fabs(mix[begin + j] / peak) / 2;
    // Written in place, which PowersFunction allows. With |y| at most 1 the bases lie between 0.5
    // and 1; for y = 0.5 and exponent 2, 0.75 becomes 0.5625 and the result is 0.4375.
    powers(bases, exponent, bases, count);
    for (int j = 0; j < count; ++j) {
      const double y = mix[begin + j] / peak;
      const double sign = y < 0 ? -1.0 : 1.0;
      mix[begin + j] = sign * (1 - bases[j]);
    }
  }
}

}  // namespace

double SoftSaturate(Engine& engine, int from, int to, double exponent) {
  // Measured over the whole stretch before any value changes, so every range divides by the same
  // peak. The result stays on the normalised scale, and the peak is returned to the caller.
  const double peak = PeakOver(engine, from, to, PeakFloor);
  ForEachRange(
      engine, from, to,
      [&, powers = PowersOnPath(engine)](int, int begin, int end) {
        Saturate(engine.mixBuffer.data(), begin, end, peak, exponent, powers);
      },
      RangeCost::Heavy);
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
    // A changed effect has nothing to render, but has already marked the mix stale.
    if (IsEffectKind(element.kind) || element.kind >= KindCount)
      continue;
    RenderElement(engine, element);
  }

  if (!document.mixStale)
    return;
  ShowMixing(engine);
  // The renders above left their last element in this buffer.
  ClearMix(engine, 0, OutputCapacity);
  document.mixStale = false;

  MixPass(document, engine);

  // The factor starts at 0.02 · 50 = 1. The loop includes index OutputCapacity, so mixBuffer must
  // be longer than that.
  for (int i = EndFadeStart; i <= OutputCapacity; ++i) {
    engine.mixBuffer[i] *= 0.02 * (OutputCapacity - i);
  }
  ForEachRange(engine, 0, OutputCapacity, [&](int, int begin, int end) {
    for (int i = begin; i < end; ++i)
      engine.pcmBuffer[i] = SoftKnee(engine.mixBuffer[i]);
  });
  // Taken from the same faded mix, but without the truncation to 16 bits.
  if (engine.unroundedOutput) {
    for (int i = 0; i < OutputCapacity; ++i)
      engine.unroundedOutput[i] = SoftKneeValue(engine.mixBuffer[i]);
  }
  if (engine.notices)
    engine.notices->ShowMixWaveform(engine.pcmBuffer.data());
}

}  // namespace korvane
