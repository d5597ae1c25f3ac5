// The real executable over whole compositions: every generator kind renders to an audible WAV, and each
// effect element changes exactly the part of the mix that its place and its settings reach.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "cli_test_support.h"
#include "document/kinds.h"
#include "document/parameter_file.h"
#include "document/sound_document.h"
#include "generators/generators.h"

namespace korvane {
namespace {

using cli_support::CommandOutcome;
using cli_support::IsMonoWav44100;
using cli_support::RunKorvane;
using cli_support::WavSamples;
using support::ReadBytes;
using support::ScratchDirectory;

const char* const GeneratorNames[] = {"swing", "explosion", "magic", "wood", "metal", "electric", "fire"};

std::string Save(const SoundDocument& document, const ScratchDirectory& files, const std::string& name) {
  const std::string path = files.File(name);
  EXPECT_EQ(WriteParameterFile(document, path), SaveResult::Written);
  return path;
}

// [SECTION] Every generator kind

// One file per kind, each element as the palette drop leaves it: AddElement and the kind's defaults,
// so p0 is 170000 (50000 for Magic) and the seed 0. All seven go through one render command, twice.
TEST(EveryGeneratorKind, RendersAnAudibleWavTheSameEveryTime) {
  ScratchDirectory files, logs;
  std::vector<std::string> inputs;
  std::vector<int32_t> volumes;
  for (int kind = Swing; kind <= Fire; ++kind) {
    SoundDocument document;
    AddElement(document, kind, 10, 120);
    ApplyKindDefaults(document, 0);
    volumes.push_back(document.elements[0].params[0]);
    inputs.push_back(Save(document, files, std::string(GeneratorNames[kind - Swing]) + ".krva"));
  }
  std::vector<std::string> render = {"render"};
  render.insert(render.end(), inputs.begin(), inputs.end());

  const CommandOutcome first = RunKorvane(render, logs);
  ASSERT_EQ(first.status, 0) << first.err;
  EXPECT_EQ(first.err, "");
  std::vector<std::vector<uint8_t>> wavs;
  for (const char* name : GeneratorNames)
    wavs.push_back(ReadBytes(files.File(std::string(name) + ".wav")));

  for (std::size_t k = 0; k < wavs.size(); ++k) {
    SCOPED_TRACE(GeneratorNames[k]);
    ASSERT_TRUE(IsMonoWav44100(wavs[k]));
    const std::vector<int16_t> samples = WavSamples(wavs[k]);
    int loudest = 0;
    for (int16_t s : samples)
      loudest = std::max(loudest, std::abs(static_cast<int>(s)));
    // The render is normalised to a peak of 32766 (32765 when the division rounds below it) and mixed
    // at 2^(p0/200000) − 1, all below the knee: the loudest output sample shows both steps.
    const double gain = std::pow(2.0, volumes[k] / 200000.0) - 1;
    EXPECT_GE(loudest, static_cast<int>(32765 * gain));
    EXPECT_LE(loudest, static_cast<int>(32766 * gain));
    // Trimmed: the sound ends after the element's 144 pixels and its 2000-sample tail at the latest.
    EXPECT_LE(samples.size(), static_cast<std::size_t>(144 * TimeUnit + 2000));
  }
  // Each kind is its own sound, not one generator run under seven names.
  for (std::size_t a = 0; a < wavs.size(); ++a) {
    for (std::size_t b = a + 1; b < wavs.size(); ++b)
      EXPECT_NE(wavs[a], wavs[b]) << GeneratorNames[a] << " and " << GeneratorNames[b];
  }

  const CommandOutcome second = RunKorvane(render, logs);
  ASSERT_EQ(second.status, 0) << second.err;
  for (std::size_t k = 0; k < wavs.size(); ++k) {
    EXPECT_EQ(ReadBytes(files.File(std::string(GeneratorNames[k]) + ".wav")), wavs[k]) << GeneratorNames[k];
  }
}

// [SECTION] Effects in the mix

// The sound is an Explosion at its defaults but at full volume: the mix gain is exactly 1, so the mix
// holds the element's whole 16-bit samples and the output shows the mix unchanged wherever it stays
// below the knee at 30000. Its first 60 samples sound, so the Eq's lead-in has something to silence.
constexpr int SoundCanvasY = 180;  // row 185
constexpr int AboveSoundY = 100;   // row 105: mixed after the sound, so it acts on it
constexpr int BelowSoundY = 260;   // row 265: mixed first, on an empty mix
constexpr int32_t FullVolume = 200000;

// The export trims the silence at both ends, which would hide where a sample lay. A one-sample marker
// at the last start the timeline has, mixed after everything else (row 5), always ends the file there.
constexpr int MarkerStart = 799;
constexpr int MarkerIndex = 88089;  // trunc(799 · 110.25)
constexpr int16_t MarkerValue = 1000;

constexpr int ReverbPreDelay = 616;  // p1 = 12000: 400 + 3600 · 0.06 samples

struct EffectElement {
  int kind;
  int canvasY;
  std::vector<std::pair<int, int32_t>> changes = {};  // parameters set after the defaults
  bool muted = false;
  int start = 0;
  int length = 0;  // 0 keeps the length AddElement gives
};

SoundDocument Composition(const EffectElement* effect = nullptr) {
  SoundDocument document;
  AddElement(document, Explosion, 0, SoundCanvasY);
  ApplyKindDefaults(document, 0);
  document.elements[0].params[0] = FullVolume;

  AddElement(document, Sample, MarkerStart, 0);
  SoundElement& marker = document.elements[1];
  marker.params[0] = FullVolume;
  marker.params[1] = 100000;  // the recorded speed
  marker.params[3] = 1;
  marker.samples[0] = MarkerValue;

  if (effect) {
    AddElement(document, effect->kind, effect->start, effect->canvasY);
    SoundElement& element = document.elements[2];
    ApplyKindDefaults(element);
    for (auto [index, value] : effect->changes)
      element.params[index] = value;
    element.muted = effect->muted ? 1 : 0;
    if (effect->length > 0)
      element.length = effect->length;
  }
  return document;
}

// Writes the composition with each of these effects (null: without one) to its own file, renders them
// all with one command and returns the WAV files.
std::vector<std::vector<uint8_t>> RenderWavs(const std::vector<const EffectElement*>& compositions) {
  ScratchDirectory files, logs;
  std::vector<std::string> arguments = {"render"};
  for (std::size_t k = 0; k < compositions.size(); ++k)
    arguments.push_back(Save(Composition(compositions[k]), files, "mix" + std::to_string(k) + ".krva"));
  const CommandOutcome run = RunKorvane(arguments, logs);
  EXPECT_EQ(run.status, 0) << run.err;
  std::vector<std::vector<uint8_t>> wavs;
  for (std::size_t k = 0; k < compositions.size(); ++k)
    wavs.push_back(ReadBytes(files.File("mix" + std::to_string(k) + ".wav")));
  return wavs;
}

// The whole two-second output again, from a WAV whose last sample is the marker.
std::vector<int16_t> Timeline(const std::vector<uint8_t>& wav) {
  const std::vector<int16_t> kept = WavSamples(wav);
  std::vector<int16_t> timeline(OutputCapacity, 0);
  if (kept.empty() || kept.back() != MarkerValue || kept.size() > MarkerIndex + 1u) {
    ADD_FAILURE() << "the WAV does not end at the marker";
    return timeline;
  }
  std::copy(kept.begin(), kept.end(), timeline.begin() + (MarkerIndex + 1 - kept.size()));
  return timeline;
}

std::vector<std::vector<int16_t>> RenderTimelines(const std::vector<const EffectElement*>& compositions) {
  std::vector<std::vector<int16_t>> timelines;
  for (const std::vector<uint8_t>& wav : RenderWavs(compositions))
    timelines.push_back(Timeline(wav));
  return timelines;
}

int FirstSound(const std::vector<int16_t>& timeline) {
  for (int i = 0; i < MarkerIndex; ++i) {
    if (timeline[i] != 0)
      return i;
  }
  return -1;
}

int LastSoundBeforeMarker(const std::vector<int16_t>& timeline) {
  for (int i = MarkerIndex - 1; i >= 0; --i) {
    if (timeline[i] != 0)
      return i;
  }
  return -1;
}

// Where a Vol stretch is cut near `target`: the sample below 700 nearest to it in the window of 50
// samples before and 49 after, the earlier one of two at the same distance.
int QuietCutNear(const std::vector<int16_t>& mix, int target) {
  const int low = std::max(target - 50, 0);
  int best = -1;
  for (int i = low; i < low + 100; ++i) {
    if (std::abs(mix[i]) < 700 && (best < 0 || std::abs(target - i) < std::abs(target - best)))
      best = i;
  }
  return best;
}

// Energy of DFT bins lowBin … highBin over the 256-sample blocks of from … to. Each block is shaped
// by a raised cosine first: cut off square, the loud low sound would leak into every bin.
double BandEnergy(const std::vector<int16_t>& timeline, int from, int to, int lowBin, int highBin) {
  std::vector<double> cosine(256), sine(256), window(256);
  for (int n = 0; n < 256; ++n) {
    cosine[n] = std::cos(2 * M_PI * n / 256);
    sine[n] = std::sin(2 * M_PI * n / 256);
    window[n] = 0.5 - 0.5 * cosine[n];
  }
  double energy = 0;
  for (int block = from; block + 256 <= to; block += 256) {
    for (int k = lowBin; k <= highBin; ++k) {
      double re = 0, im = 0;
      for (int n = 0; n < 256; ++n) {
        const double x = window[n] * timeline[block + n];
        re += x * cosine[(k * n) % 256];
        im += x * sine[(k * n) % 256];
      }
      energy += re * re + im * im;
    }
  }
  return energy;
}

TEST(EffectInTheMix, VolAboveTheSoundDoublesExactlyTheStretchBetweenItsQuietCuts) {
  // 90 pixels in (sample 9922), 20 pixels long: a stretch of the Explosion's decay below 15000, so
  // even doubled it stays below the knee.
  const EffectElement vol{Vol, AboveSoundY, {{0, 200000}}, false, 90, 20};
  const auto out = RenderTimelines({nullptr, &vol});
  const std::vector<int16_t>& dry = out[0];
  const std::vector<int16_t>& shaped = out[1];

  const int startTarget = 9922;
  ASSERT_GE(std::abs(dry[startTarget]), 700) << "the start should have to move to a quiet sample";
  const int cutStart = QuietCutNear(dry, startTarget) + 1;
  const int cutEnd = QuietCutNear(dry, static_cast<int>(cutStart + 20 * TimeUnit));
  ASSERT_GT(cutStart, 0);
  ASSERT_GT(cutEnd, cutStart);
  for (int i = cutStart; i < cutEnd; ++i)
    ASSERT_LT(std::abs(dry[i]), 15000) << i;

  int wrong = 0, firstWrong = -1;
  for (int i = 0; i < OutputCapacity; ++i) {
    const int expected = i >= cutStart && i < cutEnd ? 2 * dry[i] : dry[i];
    if (shaped[i] != expected && wrong++ == 0)
      firstWrong = i;
  }
  EXPECT_EQ(wrong, 0) << "first at " << firstWrong << " (stretch " << cutStart << " … " << cutEnd << ")";
}

TEST(EffectInTheMix, ReverbAboveTheSoundKeepsWhatPrecedesItsPreDelayAndAddsATail) {
  const EffectElement reverb{Rv, AboveSoundY};
  const auto out = RenderTimelines({nullptr, &reverb});
  const std::vector<int16_t>& dry = out[0];
  const std::vector<int16_t>& wet = out[1];

  // The mix holds whole samples, so the first non-zero output sample is the first non-zero mix entry.
  const int first = FirstSound(dry);
  const int dryEnd = LastSoundBeforeMarker(dry);
  ASSERT_GE(first, 0);
  const int echoStart = first + ReverbPreDelay;

  int firstChange = -1;
  for (int i = 0; i < OutputCapacity && firstChange < 0; ++i) {
    if (wet[i] != dry[i])
      firstChange = i;
  }
  EXPECT_GE(firstChange, echoStart);
  EXPECT_LT(firstChange, echoStart + 10) << "the first echo should be heard at once";

  // The late echoes spread the sound over the element's 144 pixels after the pre-delay.
  const int wetEnd = LastSoundBeforeMarker(wet);
  EXPECT_GT(wetEnd, dryEnd + 5000);
  int sounding = 0;
  for (int i = dryEnd + 1; i <= wetEnd; ++i)
    sounding += wet[i] != 0;
  EXPECT_GT(sounding, (wetEnd - dryEnd) / 2);
}

TEST(EffectInTheMix, EqAtItsDefaultsAboveTheSoundChangesOnlyItsLeadAndTheSpliceOffsets) {
  const EffectElement eq{Eq, AboveSoundY};
  const auto out = RenderTimelines({nullptr, &eq});
  const std::vector<int16_t>& dry = out[0];
  const std::vector<int16_t>& passed = out[1];

  ASSERT_GT(*std::max_element(dry.begin(), dry.begin() + 50), 1000) << "the lead should sound";
  for (int i = 0; i < 50; ++i)
    EXPECT_EQ(passed[i], 0) << i;

  // The first frame is pulled toward silence, by the mix's sample 40 (a whole number, as the dry
  // output shows it); the offset shrinks by 0.671875 from frame to frame and fades along 1 − n/512
  // inside each. Beyond it the output may differ by the truncation of the result and the rounding of
  // the single-precision tables (at most 2e-7 of full scale).
  const double firstOffset = std::fabs(dry[40]);
  const double slack = 1 + 2e-7 * 32767;
  int wrong = 0, firstWrong = -1;
  for (int i = 50; i < OutputCapacity; ++i) {
    const int frame = (i - 40) / 128;
    const int n = i - 128 * frame;
    const double offset = firstOffset * std::pow(0.671875, frame) * (1 - n / 512.0);
    // Samples 50 … 59 fade in over ten steps.
    const bool fine = i < 60 ? std::abs(passed[i]) <= 0.1 * (i - 50) * (std::abs(dry[i]) + offset) + slack
                             : std::abs(passed[i] - dry[i]) <= offset + slack;
    if (!fine && wrong++ == 0)
      firstWrong = i;
  }
  EXPECT_EQ(wrong, 0) << "first at " << firstWrong;
}

TEST(EffectInTheMix, EqWithTheTopBandClosedRemovesTheHighs) {
  const EffectElement eq{Eq, AboveSoundY, {{13, 0}}};
  const auto out = RenderTimelines({nullptr, &eq});
  // The knee would make new highs of its own from the loud opening; measure where the sound is well
  // below it, a frame past its last loud sample.
  int lastLoud = 0;
  for (int i = 0; i < MarkerIndex; ++i) {
    if (std::abs(out[0][i]) >= 25000)
      lastLoud = i;
  }
  const int from = lastLoud + 256, to = LastSoundBeforeMarker(out[0]);
  ASSERT_GT(to - from, 20 * 256);
  // Bins 82 … 127 are above 14.1 kHz, the top band's own; bins 3 … 40 (500 Hz to 7 kHz) keep their gain.
  const double highsBefore = BandEnergy(out[0], from, to, 82, 127);
  const double highsAfter = BandEnergy(out[1], from, to, 82, 127);
  const double bodyBefore = BandEnergy(out[0], from, to, 3, 40);
  const double bodyAfter = BandEnergy(out[1], from, to, 3, 40);
  ASSERT_GT(highsBefore, 0);
  EXPECT_LT(highsAfter, 1e-3 * highsBefore);
  EXPECT_NEAR(bodyAfter / bodyBefore, 1.0, 0.02);
}

// An effect acts only on what was mixed before it, and a muted one not at all: each of these renders
// the very bytes of the composition without the effect.
TEST(EffectInTheMix, EffectsBelowTheSoundOrMutedChangeNothing) {
  const std::vector<std::pair<int, int32_t>> everyBandClosed = {{0, 0},  {1, 0},  {2, 0},  {3, 0}, {4, 0},
                                                                {5, 0},  {6, 0},  {7, 0},  {8, 0}, {9, 0},
                                                                {10, 0}, {11, 0}, {12, 0}, {13, 0}};
  const std::vector<std::pair<const char*, EffectElement>> cases = {
      {"Vol below", {Vol, BelowSoundY, {{0, 200000}}, false, 90, 20}},
      {"Rv below", {Rv, BelowSoundY, {{0, 200000}}}},
      {"Eq below", {Eq, BelowSoundY, everyBandClosed}},
      {"muted Vol above", {Vol, AboveSoundY, {{0, 200000}}, true, 90, 20}},
      {"muted Rv above", {Rv, AboveSoundY, {{0, 200000}}, true}},
      {"muted Eq above", {Eq, AboveSoundY, everyBandClosed, true}},
  };
  std::vector<const EffectElement*> compositions = {nullptr};
  for (const auto& [name, effect] : cases)
    compositions.push_back(&effect);
  const std::vector<std::vector<uint8_t>> wavs = RenderWavs(compositions);
  ASSERT_TRUE(IsMonoWav44100(wavs[0]));
  for (std::size_t k = 0; k < cases.size(); ++k)
    EXPECT_EQ(wavs[k + 1], wavs[0]) << cases[k].first;
}

}  // namespace
}  // namespace korvane
