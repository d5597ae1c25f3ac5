/*
 * Reduces a sound to loudness and spectrum figures, and weighs two such sets into one distance.
 * MeasureSound finds peak and onset, then runs MeasureEnvelope before MeasureSpectra, because the
 * spectra stop at the envelope end that the first one finds. Levels are taken relative to the
 * loudest step or frame and clamped to FloorDb … 0, which keeps the loudness of the recording out
 * of the figures. SoundDistance brings the differences onto a common scale and averages them by
 * weight. The per-frame tracks share one length and index, which the weighted means and the frame
 * comparison rely on.
 */
#include "match/sound_features.h"

#include <algorithm>
#include <cmath>

namespace korvane {

namespace {

constexpr double OnsetShare = 0.01;  // the sound starts at its first sample within 40 dB of its peak
constexpr double AudibleDb = -40;    // the span that duration, crest and roughness are taken over
constexpr double AttackDb = -3;
constexpr int BinCount = SpectrumFrameLength / 2;
// 44100 / 1024 is about 43.07 Hz, so bin 512 lies at 22050 Hz.
constexpr double BinHz = static_cast<double>(FeatureRate) / SpectrumFrameLength;
// The first bin of each band and, last, one past the top bin: about three bands an octave above 200 Hz,
// single bins below it.
constexpr std::array<int, SpectrumBands + 1> BandStarts{1,  2,  3,  4,  5,   7,   9,   12,  16,  21,  28,
                                                        37, 49, 65, 86, 114, 152, 202, 269, 358, 476, 513};
constexpr int FlatnessFirstBin = 3;   // 129 Hz
constexpr int FlatnessLastBin = 116;  // 5.0 kHz
constexpr int StrongestBins = 5;      // 1 % of the bins
constexpr double TinyPower = 1e-30;

// The scale of each part: a difference of this much is one unit of distance.
constexpr double EnvelopeScaleDb = 10;
constexpr double ShapeScaleDb = 6;
constexpr double CentroidScaleOctaves = 0.5;
constexpr double FlatnessScale = 1.0;  // natural log: a factor e in flatness
constexpr double TonalityScale = 0.7;
constexpr double CrestScaleDb = 4;
constexpr double AttackScale = 0.7;  // natural log of (ms + 5)
constexpr double RoughnessScaleDb = 1.5;
constexpr double DurationScale = 0.25;  // natural log of (ms + 10)
// What each part weighs in the whole.
constexpr double EnvelopeWeight = 2, ShapeWeight = 2, LongTermWeight = 1.5, CentroidWeight = 1,
                 NoisinessWeight = 0.8, TonalityWeight = 0.6, CrestWeight = 0.4, AttackWeight = 0.6,
                 RoughnessWeight = 0.5, DurationWeight = 1.2;
// Parts of the spectrum that cannot be compared (no frame sounds in both) count this much.
constexpr double Unmatched = 3;

// Takes a ratio of powers, hence 10 and not 20: a ratio of 0.01 gives -20 dB. Zero has no
// logarithm and gets -300, far enough down that Floored turns it into FloorDb.
double ToDb(double ratio) {
  return ratio > 0 ? 10 * std::log10(ratio) : -300.0;
}

float Floored(double db) {
  return static_cast<float>(std::clamp(db, FloorDb, 0.0));
}

double MsOfSteps(int steps) {
  return 1000.0 * steps * EnvelopeHop / FeatureRate;
}

// The loudest step reads 0 dB, so first, last and nearTop are all found; this needs a sound that
// isn't all zeros, for which MeasureSound returns before calling here.
void MeasureEnvelope(const double* samples, int length, SoundFeatures& features) {
  // Rounds up so that a short last step counts too: 88200 samples give 345 steps, the last holding
  // 136 samples.
  const int steps = (length + EnvelopeHop - 1) / EnvelopeHop;
  std::vector<double> power(static_cast<std::size_t>(steps));
  double loudest = 0;
  for (int k = 0; k < steps; ++k) {
    const int begin = k * EnvelopeHop, end = std::min(length, begin + EnvelopeHop);
    double sum = 0;
    for (int i = begin; i < end; ++i)
      sum += samples[i] * samples[i];
    // A short last step is also divided by the full hop, as if zeros filled it, so a few leftover
    // samples don't read as a full loud step.
    power[static_cast<std::size_t>(k)] = sum / EnvelopeHop;
    loudest = std::max(loudest, power[static_cast<std::size_t>(k)]);
  }
  features.envelope.resize(static_cast<std::size_t>(steps));
  int first = -1, last = -1, nearTop = -1;
  for (int k = 0; k < steps; ++k) {
    const double db = ToDb(power[static_cast<std::size_t>(k)] / loudest);
    features.envelope[static_cast<std::size_t>(k)] = Floored(db);
    if (db > FloorDb)
      features.envelopeEnd = k + 1;
    if (db >= AudibleDb) {
      if (first < 0)
        first = k;
      last = k;
    }
    if (nearTop < 0 && db >= AttackDb)
      nearTop = k;
  }
  features.envelope.resize(static_cast<std::size_t>(features.envelopeEnd));
  // Both ends count, so a single audible step lasts about 5.8 ms, while the attack is 0 ms when
  // the first audible step is already within 3 dB of the loudest.
  features.durationMs = MsOfSteps(last - first + 1);
  features.attackMs = MsOfSteps(nearTop - first);

  double peak = 0, sum = 0, change = 0;
  const int spanBegin = first * EnvelopeHop, spanEnd = std::min(length, (last + 1) * EnvelopeHop);
  for (int i = spanBegin; i < spanEnd; ++i) {
    peak = std::max(peak, std::fabs(samples[i]));
    sum += samples[i] * samples[i];
  }
  const double rms = std::sqrt(sum / std::max(1, spanEnd - spanBegin));
  features.crestDb = rms > 0 ? 20 * std::log10(peak / rms) : 0;
  // Uses the floored envelope, so a gap inside the span falls to -60 dB at most. Steps of 0, -6
  // and 0 dB change by 12 over two moves: a roughness of 6. The audible limit lies above the
  // floor, so last is still inside the trimmed envelope.
  for (int k = first; k < last; ++k)
    change += std::fabs(features.envelope[static_cast<std::size_t>(k + 1)] -
                        features.envelope[static_cast<std::size_t>(k)]);
  features.roughnessDb = last > first ? change / (last - first) : 0;
}

void MeasureSpectra(const double* samples, int length, SpectrumAnalyser& analyser, SoundFeatures& features) {
  const int end = std::min(length, features.envelopeEnd * EnvelopeHop);
  // Rounds up to whole hops: 1300 samples give 3 frames.
  const int frames = std::max(1, (end + SpectrumHop - 1) / SpectrumHop);
  std::vector<double> energies(static_cast<std::size_t>(frames));
  std::vector<std::array<double, SpectrumBands>> bands(static_cast<std::size_t>(frames));
  features.centroidOctaves.resize(static_cast<std::size_t>(frames));
  features.flatness.resize(static_cast<std::size_t>(frames));
  features.tonality.resize(static_cast<std::size_t>(frames));
  std::array<double, SpectrumBands> longTerm{};
  double longTermTotal = 0, loudest = 0;
  std::array<double, StrongestBins> strongest{};
  for (int f = 0; f < frames; ++f) {
    const std::vector<double>& magnitudes =
        analyser.MagnitudesAt(samples, length, static_cast<long>(f) * SpectrumHop + SpectrumFrameLength / 2);
    double energy = 0, weighted = 0, logSum = 0, flatSum = 0;
    strongest.fill(0);
    std::array<double, SpectrumBands>& frameBands = bands[static_cast<std::size_t>(f)];
    frameBands.fill(0);
    int band = 0;
    // Bin 0, the constant offset, stays out of the energy, the bands and the centroid.
    for (int bin = 1; bin <= BinCount; ++bin) {
      const double power =
          magnitudes[static_cast<std::size_t>(bin)] * magnitudes[static_cast<std::size_t>(bin)];
      // Bins rise, so band only moves forward: bin 6 stays in band 4, which holds bins 5 and 6,
      // and bin 7 opens band 5. The closing 513 keeps bin 512 in the last band instead of running
      // past the array.
      while (bin >= BandStarts[static_cast<std::size_t>(band + 1)])
        ++band;
      frameBands[static_cast<std::size_t>(band)] += power;
      energy += power;
      weighted += power * bin * BinHz;
      // The array is kept in ascending order, so its first entry is the weakest of the strongest
      // five and the one to replace.
      if (power > strongest[0]) {
        strongest[0] = power;
        std::sort(strongest.begin(), strongest.end());
      }
    }
    for (int bin = FlatnessFirstBin; bin <= FlatnessLastBin; ++bin) {
      const double power =
          magnitudes[static_cast<std::size_t>(bin)] * magnitudes[static_cast<std::size_t>(bin)];
      // Keeps the logarithm finite for an empty bin. The first addition grows with the frame's
      // energy, so flatness stays independent of level; TinyPower matters for a frame with no
      // energy at all.
      const double floored = power + 1e-12 * energy / BinCount + TinyPower;
      logSum += std::log(floored);
      flatSum += floored;
    }
    const int flatBins = FlatnessLastBin - FlatnessFirstBin + 1;
    double strongestSum = 0;
    for (double power : strongest)
      strongestSum += power;
    energies[static_cast<std::size_t>(f)] = energy;
    loudest = std::max(loudest, energy);
    features.centroidOctaves[static_cast<std::size_t>(f)] =
        static_cast<float>(std::log2(std::max(energy > 0 ? weighted / energy : 0.0, 20.0)));
    // The mean of the logs minus the log of the mean: 0 when all these bins are equal, and further
    // below 0 the more a few of them stand out.
    features.flatness[static_cast<std::size_t>(f)] =
        static_cast<float>(logSum / flatBins - std::log(flatSum / flatBins));
    // The added 0.001 limits the low end to about -6.9. Power spread evenly over 512 bins gives
    // ln(5 / 512 + 0.001), about -4.5; power held in five bins gives about 0.
    features.tonality[static_cast<std::size_t>(f)] =
        static_cast<float>(std::log(energy > 0 ? strongestSum / energy + 1e-3 : 1e-3));
    for (int b = 0; b < SpectrumBands; ++b)
      longTerm[static_cast<std::size_t>(b)] += frameBands[static_cast<std::size_t>(b)];
    longTermTotal += energy;
  }
  int kept = 0;
  features.frameLevel.resize(static_cast<std::size_t>(frames));
  features.shape.resize(static_cast<std::size_t>(frames));
  // A second pass, because a frame's level needs the loudest energy, known only once all frames
  // are measured. Band levels are relative to their own frame, so a quiet frame keeps its spectral
  // shape.
  for (int f = 0; f < frames; ++f) {
    const double energy = energies[static_cast<std::size_t>(f)];
    const double db = loudest > 0 ? ToDb(energy / loudest) : FloorDb;
    features.frameLevel[static_cast<std::size_t>(f)] = Floored(db);
    if (db > FloorDb)
      kept = f + 1;
    for (int b = 0; b < SpectrumBands; ++b)
      features.shape[static_cast<std::size_t>(f)][static_cast<std::size_t>(b)] =
          Floored(energy > 0 ? ToDb(bands[static_cast<std::size_t>(f)][static_cast<std::size_t>(b)] / energy)
                             : FloorDb);
  }
  // Leaves one frame even when none rises above the floor, so the tracks are never empty for a
  // sound that was measured.
  kept = std::max(kept, 1);
  for (std::vector<float>* track :
       {&features.frameLevel, &features.centroidOctaves, &features.flatness, &features.tonality})
    track->resize(static_cast<std::size_t>(kept));
  features.shape.resize(static_cast<std::size_t>(kept));
  // Powers were summed before this conversion, so loud frames shape the long-term spectrum more
  // than quiet ones.
  for (int b = 0; b < SpectrumBands; ++b)
    features.longTermShape[static_cast<std::size_t>(b)] =
        Floored(longTermTotal > 0 ? ToDb(longTerm[static_cast<std::size_t>(b)] / longTermTotal) : FloorDb);
}

// The amplitude weight of a frame dB below the loudest.
double FrameWeight(float levelDb) {
  // Divides by 20 to get an amplitude: a frame at -20 dB weighs 0.1, one at -40 dB 0.01.
  return std::pow(10.0, levelDb / 20.0);
}

// The loudness-weighted mean of a track over the frames within 40 dB of the loudest.
double WeightedMean(const std::vector<float>& track, const std::vector<float>& levels) {
  double sum = 0, weights = 0;
  for (std::size_t f = 0; f < track.size(); ++f) {
    if (levels[f] < AudibleDb)
      continue;
    const double weight = FrameWeight(levels[f]);
    sum += weight * track[f];
    weights += weight;
  }
  return weights > 0 ? sum / weights : 0;
}

// Root mean square over the longer envelope. Steps the shorter one lacks count as FloorDb,
// matching what was trimmed: a tail at -20 dB against nothing differs by 40 dB. A steady 10 dB
// difference gives 1.
double EnvelopeDifference(const SoundFeatures& a, const SoundFeatures& b) {
  const std::size_t steps = std::max(a.envelope.size(), b.envelope.size());
  double sum = 0;
  for (std::size_t k = 0; k < steps; ++k) {
    const double x = k < a.envelope.size() ? a.envelope[k] : FloorDb;
    const double y = k < b.envelope.size() ? b.envelope[k] : FloorDb;
    sum += (x - y) * (x - y);
  }
  return std::sqrt(sum / static_cast<double>(std::max<std::size_t>(steps, 1))) / EnvelopeScaleDb;
}

// Frame by frame where both sound: how their spectral shapes and centroids differ.
void CompareFrames(const SoundFeatures& a, const SoundFeatures& b, DistanceParts& parts) {
  const std::size_t frames = std::min(a.frameLevel.size(), b.frameLevel.size());
  double shape = 0, centroid = 0, weights = 0;
  for (std::size_t f = 0; f < frames; ++f) {
    // Frames quiet in either sound are skipped, and frames past the shorter track aren't reached;
    // such differences in length show in the envelope and duration parts instead.
    if (a.frameLevel[f] < AudibleDb || b.frameLevel[f] < AudibleDb)
      continue;
    const double weight = FrameWeight(a.frameLevel[f]) + FrameWeight(b.frameLevel[f]);
    double bands = 0;
    for (int band = 0; band < SpectrumBands; ++band)
      bands +=
          std::fabs(a.shape[f][static_cast<std::size_t>(band)] - b.shape[f][static_cast<std::size_t>(band)]);
    shape += weight * bands / SpectrumBands;
    centroid += weight * std::fabs(a.centroidOctaves[f] - b.centroidOctaves[f]);
    weights += weight;
  }
  parts.spectralShape = weights > 0 ? shape / weights / ShapeScaleDb : Unmatched;
  parts.centroidMovement = weights > 0 ? centroid / weights / CentroidScaleOctaves : Unmatched;
}

}  // namespace

SoundFeatures MeasureSound(const double* samples, int count, SpectrumAnalyser& analyser) {
  SoundFeatures features;
  double peak = 0;
  for (int i = 0; i < count; ++i)
    peak = std::max(peak, std::fabs(samples[i]));
  // Also taken for a count of 0, where the peak stays 0; the result keeps its silent default and
  // empty tracks.
  if (!(peak > 0))
    return features;
  int onset = 0;
  // Needs no bound check: the peak sample itself ends the search at the latest.
  while (std::fabs(samples[onset]) < peak * OnsetShare)
    ++onset;
  features.silent = false;
  features.onset = onset;
  const int length = std::min(count - onset, MostFeatureSamples);
  MeasureEnvelope(samples + onset, length, features);
  MeasureSpectra(samples + onset, length, analyser, features);
  return features;
}

double SoundDistance(const SoundFeatures& target, const SoundFeatures& candidate, DistanceParts* partsOut) {
  // Silent features hold no figures to compare, so they are settled here: two silent sounds match,
  // one alone gets SilentDistance. partsOut is not written in either case.
  if (target.silent || candidate.silent)
    return target.silent == candidate.silent ? 0 : SilentDistance;
  DistanceParts parts;
  parts.envelope = EnvelopeDifference(target, candidate);
  CompareFrames(target, candidate, parts);
  double longTerm = 0;
  for (int b = 0; b < SpectrumBands; ++b)
    longTerm += std::fabs(target.longTermShape[static_cast<std::size_t>(b)] -
                          candidate.longTermShape[static_cast<std::size_t>(b)]);
  parts.longTermSpectrum = longTerm / SpectrumBands / ShapeScaleDb;
  parts.noisiness = std::fabs(WeightedMean(target.flatness, target.frameLevel) -
                              WeightedMean(candidate.flatness, candidate.frameLevel)) /
                    FlatnessScale;
  parts.tonality = std::fabs(WeightedMean(target.tonality, target.frameLevel) -
                             WeightedMean(candidate.tonality, candidate.frameLevel)) /
                   TonalityScale;
  parts.crest = std::fabs(target.crestDb - candidate.crestDb) / CrestScaleDb;
  // A ratio, so doubling counts alike at different lengths, softened by 5 ms for very short
  // attacks: 0 against 5.8 ms gives ln(10.8 / 5) / 0.7, about 1.1. The absolute value makes the
  // order of the two sounds irrelevant.
  parts.attack = std::fabs(std::log((candidate.attackMs + 5) / (target.attackMs + 5))) / AttackScale;
  parts.roughness = std::fabs(target.roughnessDb - candidate.roughnessDb) / RoughnessScaleDb;
  parts.duration =
      std::fabs(std::log((candidate.durationMs + 10) / (target.durationMs + 10))) / DurationScale;
  if (partsOut)
    *partsOut = parts;
  const double weighted = EnvelopeWeight * parts.envelope + ShapeWeight * parts.spectralShape +
                          LongTermWeight * parts.longTermSpectrum + CentroidWeight * parts.centroidMovement +
                          NoisinessWeight * parts.noisiness + TonalityWeight * parts.tonality +
                          CrestWeight * parts.crest + AttackWeight * parts.attack +
                          RoughnessWeight * parts.roughness + DurationWeight * parts.duration;
  // The weights add up to 10.6, so an envelope part of 1 with all others 0 gives 2 / 10.6, about
  // 0.19. A new part has to enter both sums.
  constexpr double TotalWeight = EnvelopeWeight + ShapeWeight + LongTermWeight + CentroidWeight +
                                 NoisinessWeight + TonalityWeight + CrestWeight + AttackWeight +
                                 RoughnessWeight + DurationWeight;
  return weighted / TotalWeight;
}

}  // namespace korvane
