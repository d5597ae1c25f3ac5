#include "engine/equaliser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "document/kinds.h"
#include "engine/render.h"
#include "generators/generators.h"
#include "support/generator_render.h"
#include "support/sound_hash.h"

namespace korvane {
namespace {

constexpr double TopBandGain = 12.125732532083184;  // 2^3.6, a band slider at 200000

std::vector<double> Noise(int32_t seed, double amplitude) {
  RandomState random;
  SeedRandom(random, seed);
  std::vector<double> noise(OutputCapacity);
  for (double& x : noise)
    x = RandomSpread(random, amplitude);
  return noise;
}

// A tone that fits a whole number of cycles into every 256-sample frame, so it lies in one bin and
// its partner.
std::vector<double> Tone(int bin, double amplitude) {
  std::vector<double> tone(OutputCapacity);
  for (int i = 0; i < OutputCapacity; ++i)
    tone[i] = amplitude * std::cos(2 * M_PI * bin * i / 256.0 + 0.3);
  return tone;
}

std::vector<double> Equalise(Engine& engine, const std::vector<double>& mix, const SoundElement& eq) {
  std::copy(mix.begin(), mix.end(), engine.mixBuffer.begin());
  ApplyEq(engine, eq);
  return std::vector<double>(engine.mixBuffer.begin(), engine.mixBuffer.begin() + OutputCapacity);
}

TEST(EqBinGains, BandGainsAndTheirEdges) {
  EXPECT_EQ(EqBandGain(0), 0.0);
  EXPECT_EQ(EqBandGain(100000), 1.0);
  EXPECT_DOUBLE_EQ(EqBandGain(200000), TopBandGain);

  const EqBinGains unity = BuildEqBinGains(KindElement(Eq, 0).params);
  for (double gain : unity)
    EXPECT_NEAR(gain, 1.0, 1e-15);

  const EqBinGains lowCut = BuildEqBinGains(KindElement(Eq, 0, {{0, 0}}).params);
  EXPECT_EQ(lowCut[0], 0.0);
  EXPECT_EQ(lowCut[1], 0.0);
  EXPECT_NEAR(lowCut[2], 1.0, 1e-15);

  // Band 8 sits at bin 15; between bins 12 and 15 the gain follows the raised cosine.
  const EqBinGains notch = BuildEqBinGains(KindElement(Eq, 0, {{8, 0}}).params);
  EXPECT_NEAR(notch[12], 1.0, 1e-15);
  EXPECT_NEAR(notch[13], 0.75, 1e-4);
  EXPECT_NEAR(notch[14], 0.25, 1e-4);
  EXPECT_EQ(notch[15], 0.0);
  EXPECT_NEAR(notch[16], RaisedCosineStep(0.2), 1e-15);  // rising again toward band 9 at bin 20

  const EqBinGains topBoost = BuildEqBinGains(KindElement(Eq, 0, {{13, 200000}}).params);
  for (int bin = 82; bin < EqBinCount; ++bin)
    EXPECT_NEAR(topBoost[bin], TopBandGain, 1e-12) << bin;
  EXPECT_GT(topBoost[81], 1.0);
  EXPECT_LT(topBoost[81], TopBandGain);
}

// Bin i and bin 255 − i share a gain, so a tone at bin k (which also sounds in bin 256 − k) comes
// out with the mean of the gains of bins k and k − 1. Away from the start and the end, where the
// frames see a steady tone, the output is the tone times that gain.
TEST(EqEffect, ScalesToneBinsByTheirBandGains) {
  struct Case {
    int band;
    int32_t value;
    int bin;
    double gain;
  };
  const Case cases[] = {
      {0, 0, 0, 0.0},  // a constant offset: bin 0 alone
      {0, 0, 1, 0.0},  // bins 1 and 255
      {0, 0, 2, 0.5},  // bin 2 keeps G1 while its partner 254 takes G0
      {0, 0, 3, 1.0},
      {8, 0, 13, 1 - 0.5 * RaisedCosineStep(1.0 / 3)},  // on the raised cosine: bin 13 near 0.75, bin 12 at 1
      {13, 200000, 60, 1.0},
      {13, 200000, 83, TopBandGain},
      {13, 200000, 100, TopBandGain},
      {13, 200000, 128, TopBandGain},  // the alternating tone: bin 128 alone, the partner of 127
  };
  constexpr double Amplitude = 2000;
  Engine engine(KindGenerators());
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "p" << c.band << " " << c.value << ", bin " << c.bin);
    const std::vector<double> tone = Tone(c.bin, Amplitude);
    const std::vector<double> out = Equalise(engine, tone, KindElement(Eq, 0, {{c.band, c.value}}));
    double worst = 0;
    for (int i = 8192; i < 88000; ++i)
      worst = std::max(worst, std::fabs(out[i] - c.gain * tone[i]));
    EXPECT_LT(worst, 1e-6 * Amplitude * std::max(1.0, c.gain));
  }
}

// With every band at 1 the frames give back the mix except for the rounding of the single-precision
// tables, and the splice offsets: the first frame is pulled toward a carry of 0, so its offset starts
// at −x[40] and shrinks by 1 − 168/512 = 0.671875 from frame to frame, fading along 1 − n/512 inside
// each. The table entries are rounded to within 2^-25; over the 256 terms of each transform these
// unrelated errors grow like a random walk, which puts the reconstruction of a sample some 2e-8 of
// the signal's level from it, and the splice carries the difference of two frames' reconstructions of
// one sample on into later frames. Broadband noise at 30000 measures at most 1e-7 of its peak beyond
// the modelled offsets; the bound of 2e-7 (0.006 at full scale) leaves room for that estimate and is
// far below one output step.
TEST(EqEffect, UnityBandsPassTheMixApartFromItsLeadAndTheSpliceOffsets) {
  constexpr double Peak = 30000;
  const std::vector<double> in = Noise(5, Peak);
  Engine engine(KindGenerators());
  const std::vector<double> out = Equalise(engine, in, KindElement(Eq, 0));

  for (int i = 0; i < 50; ++i)
    EXPECT_EQ(out[i], 0.0) << i;
  double worst = 0;
  for (int i = 50; i < OutputCapacity; ++i) {
    const int frame = (i - 40) / 128;
    const int n = i - 128 * frame;
    const double offset = -in[40] * std::pow(0.671875, frame) * (1 - n / 512.0);
    const double fadeIn = i < 60 ? 0.1 * (i - 50) : 1.0;
    worst = std::max(worst, std::fabs(out[i] - fadeIn * (in[i] + offset)));
  }
  EXPECT_LT(worst, 2e-7 * Peak);
}

// The last frames reach 504 entries past the output; whatever an earlier render left there, the
// output is the same. A silent mix stays exactly silent, whatever the bands and the scratch hold.
TEST(EqEffect, ReadsPastTheOutputAsSilence) {
  const SoundElement eq = KindElement(Eq, 0, {{2, 30000}, {7, 160000}, {13, 200000}});
  const std::vector<double> silent(OutputCapacity, 0.0);
  const std::vector<double> noise = Noise(9, 20000);
  for (const std::vector<double>* mix : {&silent, &noise}) {
    Engine clean(KindGenerators());
    const std::vector<double> expected = Equalise(clean, *mix, eq);
    Engine stale(KindGenerators());
    std::fill(stale.mixBuffer.begin() + OutputCapacity, stale.mixBuffer.end(), 25000.0);
    std::fill(stale.effectBuffer.begin(), stale.effectBuffer.end(), -7.0);
    EXPECT_EQ(Equalise(stale, *mix, eq), expected);
    if (mix == &silent) {
      EXPECT_TRUE(std::all_of(expected.begin(), expected.end(), [](double x) { return x == 0; }));
    }
  }
}

// An effect acts on what was mixed before it: placed below the sound it meets an empty mix and
// changes nothing; placed above it the same closed bands silence it.
TEST(EqEffect, ActsOnlyOnWhatWasMixedBeforeIt) {
  auto render = [](int eqRow, bool withEq) {
    SoundDocument document;
    AddElement(document, Swing, 0, 100);
    ApplyKindDefaults(document, 0);
    if (withEq) {
      AddElement(document, Eq, 0, eqRow);
      ApplyKindDefaults(document, 1);
      for (int32_t& band : document.elements[1].params)
        band = 0;
    }
    Engine engine(KindGenerators());
    RenderAndMix(document, engine);
    return std::vector<int16_t>(engine.pcmBuffer.begin(), engine.pcmBuffer.begin() + OutputCapacity);
  };
  const std::vector<int16_t> alone = render(0, false);
  ASSERT_TRUE(std::any_of(alone.begin(), alone.end(), [](int16_t s) { return s != 0; }));
  EXPECT_EQ(render(260, true), alone);
  const std::vector<int16_t> closedAbove = render(10, true);
  EXPECT_TRUE(std::all_of(closedAbove.begin(), closedAbove.end(), [](int16_t s) { return s == 0; }));
}

// Guards the sound against accidental change: a Swing shaped by an Eq with every band moved, as
// heard, and the filtered mix itself to the last bit, which the order of every sum decides.
TEST(EqEffect, ShapesTheSameSoundEveryTime) {
  auto render = [] {
    SoundDocument document;
    AddElement(document, Swing, 0, 200);
    ApplyKindDefaults(document, 0);
    AddElement(document, Eq, 0, 10);
    ApplyKindDefaults(document, 1);
    for (int band = 0; band < ParameterSlots; ++band)
      document.elements[1].params[band] = 40000 + 12000 * band;
    Engine engine(KindGenerators());
    RenderAndMix(document, engine);
    return std::vector<int16_t>(engine.pcmBuffer.begin(), engine.pcmBuffer.begin() + OutputCapacity);
  };
  const std::vector<int16_t> first = render();
  EXPECT_EQ(render(), first);
  EXPECT_EQ(Fnv1a64(first.data(), OutputCapacity), 0x1739ea73f38edaa4ull);

  SoundElement eq = KindElement(Eq, 0);
  for (int band = 0; band < ParameterSlots; ++band)
    eq.params[band] = 200000 - 13000 * band;
  Engine engine(KindGenerators());
  EXPECT_EQ(Fnv1a64(Equalise(engine, Noise(3, 20000), eq)), 0x40ba5dbf77a10006ull);
}

}  // namespace
}  // namespace korvane
