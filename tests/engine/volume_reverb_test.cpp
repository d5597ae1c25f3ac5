#include "engine/volume_reverb.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include "document/kinds.h"
#include "engine/render.h"
#include "generators/generators.h"
#include "support/generator_render.h"

namespace korvane {
namespace {

SoundElement Effect(int kind, int start, int length) {
  SoundElement element = KindElement(kind, length);
  element.start = start;
  return element;
}

// A loud mix (every magnitude 1000 … 1499, alternating sign) over the whole output, so no cut point
// is quiet unless a test plants one.
void FillLoud(Engine& engine) {
  std::fill(engine.mixBuffer.begin(), engine.mixBuffer.end(), 0.0);
  for (int i = 0; i < OutputCapacity; ++i) {
    engine.mixBuffer[i] = (i & 1 ? -1 : 1) * (1000.0 + (i * 37) % 500);
  }
}

std::vector<double> Mix(const Engine& engine) {
  return engine.mixBuffer;
}

TEST(FindQuietCut, PrefersTheNearestQuietSampleThenTheFirstQuietest) {
  struct Case {
    const char* name;
    double background;
    std::map<int, double> planted;
    int expected;
  };
  // Window 0 … 99 around the target 50.
  const Case cases[] = {
      {"nearest below 700 wins over a quieter one further away", 5000, {{20, 0}, {56, 650}}, 56},
      {"of two equally near, the first", 5000, {{44, 100}, {56, 100}}, 44},
      {"700 itself is not quiet", 5000, {{50, 700}, {90, 699}}, 90},
      {"magnitude counts, not sign", 5000, {{60, -100}}, 60},
      {"loud window: the first quietest sample", 5000, {{70, 900}, {30, 900}, {80, 950}}, 30},
      {"a quiet window cuts at the target", 0, {}, 50},
      {"nothing below 32767: the target itself", 32767, {{10, 40000}, {20, -32767}}, 50},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Engine engine(KindGenerators());
    std::fill(engine.mixBuffer.begin(), engine.mixBuffer.begin() + 200, c.background);
    for (const auto& [index, value] : c.planted)
      engine.mixBuffer[index] = value;
    EXPECT_EQ(FindQuietCut(engine, 50, 0, 100), c.expected);
  }
}

TEST(VolEffect, DefaultsChangeNothing) {
  Engine engine(KindGenerators());
  FillLoud(engine);
  const std::vector<double> before = Mix(engine);
  ApplyVol(engine, Effect(Vol, 100, 100));
  EXPECT_EQ(Mix(engine), before);
}

// start 100 → target 11025; its window 10975 … 11074 is loud, quietest at 11010, so the stretch starts
// at 11011. The end target is 11011 + 100 · 110.25 = 22036; the quiet sample nearest to it is 22040.
TEST(VolEffect, FullGainDoublesTheStretchBetweenQuietCutsAndLeavesTheRest) {
  Engine engine(KindGenerators());
  FillLoud(engine);
  engine.mixBuffer[11010] = 800;
  engine.mixBuffer[21990] = 10;
  engine.mixBuffer[22040] = 50;
  const std::vector<double> before = Mix(engine);
  SoundElement vol = Effect(Vol, 100, 100);
  vol.params[0] = 200000;
  ApplyVol(engine, vol);
  for (int i = 0; i < MixBufferLength; ++i) {
    const double expected = (i >= 11011 && i < 22040) ? 2 * before[i] : before[i];
    ASSERT_EQ(engine.mixBuffer[i], expected) << i;
  }
}

TEST(VolEffect, LongerThanTheOutputEndsNear88199) {
  // The end window is 88149 … 88198: the quiet sample at 88199 lies outside it.
  Engine engine(KindGenerators());
  FillLoud(engine);
  engine.mixBuffer[77180] = 0;
  engine.mixBuffer[88190] = 0;
  engine.mixBuffer[88199] = 0;
  const std::vector<double> before = Mix(engine);
  SoundElement vol = Effect(Vol, 700, 800);
  vol.params[0] = 0;
  ApplyVol(engine, vol);
  for (int i = 0; i < MixBufferLength; ++i) {
    const double expected = (i >= 77181 && i < 88190) ? 0.0 : before[i];
    ASSERT_EQ(engine.mixBuffer[i], expected) << i;
  }
}

TEST(VolEffect, SaturationPushesTheStretchTowardItsPeakKeepingSigns) {
  Engine engine(KindGenerators());
  FillLoud(engine);
  engine.mixBuffer[11010] = 800;
  engine.mixBuffer[22040] = 50;
  engine.mixBuffer[15000] = 6000;  // the stretch's peak
  const std::vector<double> before = Mix(engine);
  SoundElement vol = Effect(Vol, 100, 100);
  vol.params[3] = 200000;  // exponent 40
  ApplyVol(engine, vol);
  EXPECT_NEAR(engine.mixBuffer[15000], 6000 * (1 - std::pow(0.5, 40)), 1e-6);
  for (int i = 11011; i < 22040; ++i) {
    if (i == 15000)
      continue;
    // A sample of 1000 … 1499 is a sixth to a quarter of the peak, and exponent 40 lifts it to more
    // than 95 % of the peak.
    ASSERT_GT(std::fabs(engine.mixBuffer[i]), 0.95 * 6000) << i;
    ASSERT_EQ(engine.mixBuffer[i] < 0, before[i] < 0) << i;
  }
  EXPECT_EQ(engine.mixBuffer[11010], before[11010]);
  EXPECT_EQ(engine.mixBuffer[22040], before[22040]);
}

TEST(ReverbPlan, DerivedValues) {
  SoundElement shortSparse = Effect(Rv, 0, 40);
  shortSparse.params[1] = 0;
  shortSparse.params[2] = 0;
  const ReverbPlan a = PlanReverb(shortSparse);
  EXPECT_EQ(a.tail, 5000) << "40 · 110.25 = 4410 is below the minimum tail";
  EXPECT_EQ(a.earlyTaps, 2);
  EXPECT_EQ(a.lateTaps, 4);
  EXPECT_EQ(a.preDelay, 400);
  EXPECT_EQ(a.earlySpread, 133);
  EXPECT_EQ(a.lateSpan, 4867);

  const ReverbPlan b = PlanReverb(Effect(Rv, 0, 144));  // defaults: p0 16000, p1 12000, p2 100000
  EXPECT_NEAR(b.level, 0.0846, 1e-12);
  EXPECT_EQ(b.tail, 15876);
  EXPECT_EQ(b.earlyTaps, 4);
  EXPECT_EQ(b.lateTaps, 69);
  EXPECT_EQ(b.preDelay, 616);
  EXPECT_EQ(b.earlySpread, 205);
}

TEST(RvEffect, EmptyMixChangesNothing) {
  Engine engine(KindGenerators());
  ApplyReverb(engine, Effect(Rv, 0, 144));
  EXPECT_TRUE(std::all_of(engine.mixBuffer.begin(), engine.mixBuffer.end(), [](double x) { return x == 0; }));
}

TEST(RvEffect, SingleClickEchoesEarlyAt1400And1466AndLateAlongTheTail) {
  Engine engine(KindGenerators());
  engine.mixBuffer[1000] = 10000;
  SoundElement rv = Effect(Rv, 0, 40);
  rv.params[1] = 0;  // pre-delay 400, early spread 133
  rv.params[2] = 0;  // 2 early taps, 4 late places of which the last 2 sound
  ApplyReverb(engine, rv);
  const double level = PlanReverb(rv).level;

  std::vector<int> echoes;
  for (int i = 0; i < MixBufferLength; ++i) {
    if (engine.mixBuffer[i] != 0 && i != 1000)
      echoes.push_back(i);
  }
  ASSERT_EQ(echoes.size(), 4u);
  EXPECT_EQ(engine.mixBuffer[1000], 10000) << "the dry signal stays";
  EXPECT_EQ(echoes[0], 1400);
  EXPECT_EQ(echoes[1], 1466);
  // The early gains are the first draws after seeding with p1.
  RandomState random;
  SeedRandom(random, 0);
  for (int tap = 0; tap < 2; ++tap) {
    const double gain = (0.6 + RandomUpTo(random, 0.4)) * level;
    EXPECT_EQ(engine.mixBuffer[echoes[tap]], 10000 * gain) << tap;
  }
  // Late places 2 and 3 of 4 over a span of 4867, each moved by up to 399 samples.
  EXPECT_GE(echoes[2], 1400 + 2433);
  EXPECT_LT(echoes[2], 1400 + 2433 + 400);
  EXPECT_GE(echoes[3], 1400 + 3650);
  EXPECT_LT(echoes[3], 1400 + 3650 + 400);
  for (int tap = 2; tap < 4; ++tap) {
    EXPECT_GT(engine.mixBuffer[echoes[tap]], 0);
    EXPECT_LE(engine.mixBuffer[echoes[tap]], 10000 * 0.75 * level);
  }
}

TEST(RvEffect, LongDenseTailUsesEveryTapItAsksFor) {
  // Length 800 at full density asks for 6 early and 705 late gains; the late echoes reach past
  // sample 80000 only through taps beyond the 600th.
  Engine engine(KindGenerators());
  engine.mixBuffer[0] = 10000;
  SoundElement rv = Effect(Rv, 0, 800);
  rv.params[1] = 0;
  rv.params[2] = 200000;
  ApplyReverb(engine, rv);
  EXPECT_EQ(engine.tapTable.size(), 711u);
  int lastEcho = 0;
  for (int i = 0; i < MixBufferLength; ++i) {
    if (engine.mixBuffer[i] != 0)
      lastEcho = i;
  }
  EXPECT_GT(lastEcho, 80000);
  EXPECT_LE(lastEcho, OutputCapacity);
}

TEST(RvEffect, CopiesPastTheOutputAreDropped) {
  Engine engine(KindGenerators());
  std::fill(engine.effectBuffer.begin(), engine.effectBuffer.begin() + 10, 1.0);
  AddTap(engine, 10, OutputCapacity - 2, 0.5);
  for (int i = OutputCapacity - 3; i <= OutputCapacity + 8; ++i) {
    const double expected = (i >= OutputCapacity - 2 && i <= OutputCapacity) ? 0.5 : 0.0;
    EXPECT_EQ(engine.mixBuffer[i], expected) << i;
  }
}

TEST(RvEffect, SameParametersGiveTheSameEchoes) {
  Engine first(KindGenerators()), second(KindGenerators());
  for (Engine* engine : {&first, &second}) {
    FillLoud(*engine);
    std::fill(engine->mixBuffer.begin(), engine->mixBuffer.begin() + 500, 0.0);
    SeedRandom(engine->random, engine == &first ? 1 : 99);  // what ran before must not matter
    ApplyReverb(*engine, Effect(Rv, 0, 300));
  }
  EXPECT_EQ(first.mixBuffer, second.mixBuffer);
}

// A Swing element low on the canvas with an effect element above it (processed after it) or below it
// (processed before it, on an empty mix).
std::vector<int16_t> MixWithEffect(int effectKind, int effectCanvasY) {
  SoundDocument document;
  Engine engine(KindGenerators());
  AddElement(document, Swing, 0, 200);
  ApplyKindDefaults(document, 0);
  if (effectKind != Sample) {
    AddElement(document, effectKind, 0, effectCanvasY);
    ApplyKindDefaults(document, 1);
    document.elements[1].length = 800;
    if (effectKind == Vol)
      document.elements[1].params[0] = 0;  // silence the stretch
  }
  RenderAndMix(document, engine);
  return {engine.pcmBuffer.begin(), engine.pcmBuffer.begin() + OutputCapacity};
}

TEST(EffectPlacement, AnEffectActsOnTheSoundsBelowItOnly) {
  const std::vector<int16_t> plain = MixWithEffect(Sample, 0);
  ASSERT_TRUE(std::any_of(plain.begin(), plain.end(), [](int16_t x) { return x != 0; }));
  for (int kind : {Vol, Rv}) {
    SCOPED_TRACE(kind);
    EXPECT_EQ(MixWithEffect(kind, 250), plain) << "below the sound: an empty mix";
    EXPECT_NE(MixWithEffect(kind, 20), plain) << "above the sound";
  }
  // The silencing Vol over the whole output leaves nothing after its first quiet cut.
  const std::vector<int16_t> silenced = MixWithEffect(Vol, 20);
  EXPECT_TRUE(std::all_of(silenced.begin() + 100, silenced.end(), [](int16_t x) { return x == 0; }));
}

}  // namespace
}  // namespace korvane
