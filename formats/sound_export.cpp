#include "formats/sound_export.h"

#include <algorithm>
#include <cmath>

#include "document/sound_document.h"
#include "document/wav_export.h"
#include "formats/resampling.h"
#include "formats/true_peak_limiter.h"

namespace korvane {

namespace {

// Both bounds are inclusive, hence the added 1 in the reservation.
AudioSignal KeptRange(const int16_t* output, const double* unrounded, const ExportSettings& settings,
                      int first, int last) {
  AudioSignal kept;
  kept.rate = RenderRate;
  kept.channels = 1;
  kept.samples.reserve(static_cast<std::size_t>(last - first + 1));
  const bool editorSamples = !UsesUnroundedSamples(settings);
  for (int i = first; i <= last; ++i)
    kept.samples.push_back((editorSamples ? output[i] : unrounded[i]) / SixteenBitFullScale);
  return kept;
}

double LargestMagnitude(const AudioSignal& signal) {
  double peak = 0;
  for (double sample : signal.samples)
    peak = std::max(peak, std::fabs(sample));
  return peak;
}

// The gain in dB that the normalisation asks for; false when the signal gives it nothing to measure.
bool NormalisingGain(const AudioSignal& signal, const ExportSettings& settings, ExportOutcome& outcome,
                     std::string& error, bool& measured) {
  measured = true;
  if (settings.normalisation == Normalisation::SamplePeak) {
    const double peak = DecibelsOf(LargestMagnitude(signal));
    outcome.gainDb = settings.target - peak;
    measured = std::isfinite(peak);
    return true;
  }
  LoudnessFigures before;
  if (!MeasureLoudness(signal, before, error))
    return false;
  if (settings.normalisation == Normalisation::TruePeak) {
    outcome.gainDb = settings.target - before.truePeakDbtp;
    measured = std::isfinite(before.truePeakDbtp);
    return true;
  }
  outcome.gainDb = settings.target - before.integratedLufs;
  measured = std::isfinite(before.integratedLufs) && std::isfinite(before.truePeakDbtp);
  const double headroom = settings.truePeakLimit - before.truePeakDbtp;
  if (measured && !settings.limit && outcome.gainDb > headroom) {
    outcome.gainDb = headroom;
    outcome.limited = true;
  }
  return true;
}

void ApplyGain(AudioSignal& signal, double gainDb) {
  const double factor = std::pow(10.0, gainDb / 20);
  for (double& sample : signal.samples)
    sample *= factor;
}

// Integrated loudness does not follow the gain exactly: its gates are absolute (-70 LUFS) and relative
// to the loudness itself, so scaling a long, fading tail moves blocks across them. The gain is measured
// again on the scaled sound and corrected until the loudness stands on its target, never above the
// true-peak headroom (the true peak does follow the gain).
ExportStatus SettleLoudness(AudioSignal& signal, const ExportSettings& settings, ExportOutcome& outcome,
                            std::string& error) {
  constexpr double Tolerance = 0.02;  // LU
  constexpr int MostCorrections = 8;
  // Each pass scales this untouched copy, so gainDb stays the total gain and rounding does not
  // pile up.
  const AudioSignal unscaled = signal;
  for (int correction = 0;; ++correction) {
    signal.samples = unscaled.samples;
    ApplyGain(signal, outcome.gainDb);
    if (!MeasureLoudness(signal, outcome.reached, error))
      return ExportStatus::Failed;
    const double missing = settings.target - outcome.reached.integratedLufs;
    // Tested after measuring, so reached describes the signal as it is handed back, also when the
    // headroom or the number of corrections ended the search.
    if (outcome.limited || correction == MostCorrections || !std::isfinite(missing) ||
        std::fabs(missing) <= Tolerance)
      return ExportStatus::Ready;
    const double headroomLeft = settings.truePeakLimit - outcome.reached.truePeakDbtp;
    // With 0.5 LU missing and 0.2 dB of headroom left, the gain rises by 0.2 and the next pass
    // ends the loop.
    if (missing > headroomLeft) {
      outcome.gainDb += headroomLeft;
      outcome.limited = true;
    } else {
      outcome.gainDb += missing;
    }
  }
}

// The smallest step the written file can hold, full scale being 1: a peak below it is written as
// nothing but zeros (or, for a float file, as nothing anyone can hear).
double SmallestStep(SampleDepth depth) {
  switch (depth) {
    case SampleDepth::Pcm24:
    case SampleDepth::Float32:
      return 1.0 / 8388608;
    case SampleDepth::Pcm16:
    case SampleDepth::Lossy:
      break;
  }
  return 1.0 / 32768;
}

bool Limit(AudioSignal& signal, const ExportSettings& settings, ExportOutcome& outcome, std::string& error) {
  LimiterOutcome limiting;
  if (!LimitTruePeak(signal, settings.truePeakLimit, limiting, error))
    return false;
  outcome.limiterReductionDb = limiting.deepestReductionDb;
  return true;
}

// With the limiter the loudness no longer follows the gain one for one: the more the limiter takes
// off the peaks, the less each decibel of gain adds. Each correction divides what is missing by the
// slope the last two measurements show.
ExportStatus SettleLimitedLoudness(AudioSignal& signal, const ExportSettings& settings,
                                   ExportOutcome& outcome, std::string& error) {
  constexpr double Tolerance = 0.02;  // LU
  constexpr double Acceptable = 0.5;  // LU: closer than this is the target reached
  constexpr double FlattestSlope = 0.05;
  constexpr int MostCorrections = 16;
  const AudioSignal unscaled = signal;
  std::vector<double> peaks;
  if (!FindFramePeaks(unscaled, peaks, error))
    return ExportStatus::Failed;
  double previousGain = 0, previousLoudness = 0;
  bool havePrevious = false;
  for (int correction = 0;; ++correction) {
    LimiterOutcome limiting;
    if (!LimitScaledTruePeak(unscaled, peaks, std::pow(10.0, outcome.gainDb / 20), settings.truePeakLimit,
                             signal, limiting, outcome.reached, error))
      return ExportStatus::Failed;
    outcome.limiterReductionDb = limiting.deepestReductionDb;
    const double missing = settings.target - outcome.reached.integratedLufs;
    if (!std::isfinite(missing) || std::fabs(missing) <= Tolerance || correction == MostCorrections) {
      outcome.limited = std::isfinite(missing) && std::fabs(missing) > Acceptable;
      return ExportStatus::Ready;
    }
    double slope = 1;
    if (havePrevious && outcome.gainDb != previousGain)
      slope =
          std::clamp((outcome.reached.integratedLufs - previousLoudness) / (outcome.gainDb - previousGain),
                     FlattestSlope, 1.0);
    previousGain = outcome.gainDb;
    previousLoudness = outcome.reached.integratedLufs;
    havePrevious = true;
    outcome.gainDb += missing / slope;
  }
}

}  // namespace

ExportStatus PrepareExport(const int16_t* output, const double* unrounded, const ExportSettings& settings,
                           AudioSignal& signal, ExportOutcome& outcome, std::string& error) {
  outcome = ExportOutcome{};
  int first = 0, last = 0;
  if (!FindTrimmedRange(output, first, last))
    return ExportStatus::Silent;
  if (!settings.trim) {
    first = 0;
    last = OutputCapacity - 1;
  }

  AudioSignal mono;
  if (!ResampleSignal(KeptRange(output, unrounded, settings, first, last), settings.rate, mono, error))
    return ExportStatus::Failed;
  signal = settings.channels == 1 ? std::move(mono) : SpreadToChannels(mono, settings.channels);

  if (settings.normalisation != Normalisation::None) {
    bool measured = true;
    if (!NormalisingGain(signal, settings, outcome, error, measured))
      return ExportStatus::Failed;
    if (!measured)
      return ExportStatus::TooQuiet;
    if (settings.normalisation == Normalisation::Loudness)
      return settings.limit ? SettleLimitedLoudness(signal, settings, outcome, error)
                            : SettleLoudness(signal, settings, outcome, error);
    ApplyGain(signal, outcome.gainDb);
  }
  // A gain far enough down leaves nothing to hear: that is a silent output like a silent render.
  if (settings.normalisation != Normalisation::None &&
      LargestMagnitude(signal) < SmallestStep(settings.depth))
    return ExportStatus::Silent;
  if (settings.limit && !Limit(signal, settings, outcome, error))
    return ExportStatus::Failed;
  if (!MeasureLoudness(signal, outcome.reached, error))
    return ExportStatus::Failed;
  return ExportStatus::Ready;
}

}  // namespace korvane
