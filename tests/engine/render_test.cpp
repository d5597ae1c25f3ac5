/*
 * Checks the path from a document's elements to the 16-bit output. RenderAndMix first renders the
 * elements that need it into their own sample buffers, then mixes by canvas row into the engine's
 * mixBuffer, applying gain, resampling, a soft knee and an end fade, and leaves the result in
 * pcmBuffer. The flags needsRender and mixStale decide how much of that work a call does, so the
 * tests set them and watch the notices. StoreNormalised and SoftSaturate are also tested on their
 * own, straight on mixBuffer. Starts and lengths count 110.25 samples per unit, truncated, and the
 * output holds 88200 entries.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "document/kinds.h"
#include "engine/render.h"
#include "generators/generators.h"

namespace korvane {
namespace {

// The gain is 2^(volume / 200000) − 1, here 2^1 − 1 = 1, so expected outputs can be written as the
// plain sample values.
constexpr int32_t FullVolume = 200000;  // mix gain exactly 1.0
// Plays one stored sample per output sample; twice this value takes every second one.
constexpr int32_t RecordedSpeed = 100000;

// Rows are canvas heights: the element lowest on the canvas (largest row) is mixed first.
int AddSampleElement(SoundDocument& document, const std::vector<int16_t>& samples, int start, int row,
                     int32_t volume = FullVolume, int32_t rate = RecordedSpeed) {
  const int slot = document.count;
  SoundElement& element = document.elements[slot];
  element.kind = Sample;
  element.start = start;
  element.row = static_cast<uint16_t>(row);
  // Does not limit playback: 40 units would be 4410 samples, yet the tests hear samples of full
  // output length. A Sample ends by params[3], the count of its entries.
  element.length = 40;
  element.params = {};
  element.params[0] = volume;
  element.params[1] = rate;
  element.params[3] = static_cast<int32_t>(samples.size());
  element.muted = 0;
  element.selected = false;
  // The samples are written below by hand, so there is nothing to render; mixStale is what makes
  // the next RenderAndMix take them in.
  element.needsRender = false;
  EXPECT_TRUE(EnsureSampleBuffer(document, slot));
  // Clears the whole buffer, so entries after the given samples are zero. The copy that follows
  // needs samples to hold no more than ElementBufferLength entries.
  std::fill_n(element.samples.get(), ElementBufferLength, 0);
  std::copy(samples.begin(), samples.end(), element.samples.get());
  // The count rises before the order is rebuilt, so that the new slot can be part of it.
  ++document.count;
  RebuildOrder(document);
  document.mixStale = true;
  return slot;
}

// The slot is read before AddElement, while count is still the index the new element will take.
int AddGenerated(SoundDocument& document, int kind, int start, int row) {
  const int slot = document.count;
  AddElement(document, kind, start, row);
  ApplyKindDefaults(document, slot);
  return slot;
}

// Returns a copy, so a result kept from one RenderAndMix can be compared with the buffer after the
// next.
std::vector<int16_t> Output(const Engine& engine) {
  return {engine.pcmBuffer.begin(), engine.pcmBuffer.begin() + OutputCapacity};
}

// Counts the calls an engine makes to it. Assigning {} resets the counters in place, so the
// pointer held in engine.notices stays valid between the steps of a test.
class CountingNotices : public RenderNotices {
 public:
  void ShowMixingIndicator() override { ++mixing; }
  void ShowMixWaveform(const int16_t* output) override {
    ++waveforms;
    shownOutput = output;
  }
  int mixing = 0;
  int waveforms = 0;
  // Keeps the pointer itself, to show that the notice receives the engine's own pcmBuffer.
  const int16_t* shownOutput = nullptr;
};

TEST(RenderAndMix, PlayingTwiceWithoutAChangeRendersAndMixesNothing) {
  SoundDocument document;
  Engine engine(KindGenerators());
  CountingNotices notices;
  engine.notices = &notices;
  AddGenerated(document, Swing, 100, 100);
  RenderAndMix(document, engine);
  const std::vector<int16_t> first = Output(engine);
  // Without this, two silent outputs would compare equal and the test would prove nothing.
  ASSERT_NE(std::count(first.begin(), first.end(), 0), OutputCapacity) << "the swing is audible";
  EXPECT_FALSE(document.elements[0].needsRender);
  EXPECT_FALSE(document.mixStale);

  // A second render or mix would overwrite these.
  document.elements[0].samples[0] = 12345;
  std::fill(engine.mixBuffer.begin(), engine.mixBuffer.end(), 777.0);
  notices = {};
  // A new mix would also show in the output: the altered first sample lies at entry 100 · 110.25 =
  // 11025.
  RenderAndMix(document, engine);
  EXPECT_EQ(Output(engine), first);
  EXPECT_EQ(document.elements[0].samples[0], 12345);
  EXPECT_EQ(notices.mixing, 0);
  EXPECT_EQ(notices.waveforms, 0);
}

TEST(RenderAndMix, SoloAfterPlayMixesOnlyTheSelection) {
  SoundDocument document;
  Engine engine(KindGenerators());
  const int kept = AddSampleElement(document, std::vector<int16_t>(1000, 1000), 0, 100);
  AddSampleElement(document, std::vector<int16_t>(1000, 300), 0, 200);
  // The selection is set before the first mix, where it must not matter: both elements sound, 1000
  // + 300 = 1300.
  document.elements[kept].selected = true;
  RenderAndMix(document, engine);
  EXPECT_EQ(engine.pcmBuffer[500], 1300);

  // Switching to solo play marks the mix stale; the selection is unchanged.
  document.soloMode = true;
  document.mixStale = true;
  RenderAndMix(document, engine);
  EXPECT_EQ(engine.pcmBuffer[500], 1000);
}

TEST(RenderAndMix, MutedAndUnselectedElementsAreRenderedButMutedOnesAreNotHeard) {
  SoundDocument document;
  Engine engine(KindGenerators());
  const int slot = AddGenerated(document, Swing, 0, 100);
  document.elements[slot].muted = 1;
  document.elements[slot].selected = false;
  RenderAndMix(document, engine);
  const int16_t* samples = document.elements[slot].samples.get();
  EXPECT_FALSE(document.elements[slot].needsRender);
  int loudest = 0;
  for (int i = 0; i < 17876; ++i)
    loudest = std::max(loudest, std::abs(static_cast<int>(samples[i])));
  // The full peak of a normalised render: muting keeps the element out of the mix, not out of the
  // render pass.
  EXPECT_EQ(loudest, 32766);
  const std::vector<int16_t> output = Output(engine);
  EXPECT_EQ(std::count(output.begin(), output.end(), 0), OutputCapacity);
}

TEST(StoreNormalised, RaisesTheLoudestSampleTo32766) {
  Engine engine(KindGenerators());
  engine.workLength = 6000;
  engine.mixBuffer[10] = 0.001;
  engine.mixBuffer[20] = -0.0005;
  engine.mixBuffer[30] = 0.00025;
  engine.mixBuffer[6000] = 5.0;  // outside the work range: neither scanned nor stored
  // The −1 tells entries stored as zero, such as 11, from entries never written, such as 6000,
  // which equals workLength and so lies just outside.
  std::vector<int16_t> samples(ElementBufferLength, -1);
  EXPECT_EQ(StoreNormalised(engine, samples.data()), 0.001);
  EXPECT_EQ(samples[10], 32766);
  // The factor is 32766 / 0.001, so −0.0005 gives exactly −16383 and 0.00025 gives 8191.5, cut to
  // 8191.
  EXPECT_EQ(samples[20], -16383);
  EXPECT_EQ(samples[30], 8191) << "truncated, not rounded";
  EXPECT_EQ(samples[11], 0);
  EXPECT_EQ(samples[6000], -1);
}

TEST(StoreNormalised, SilenceStaysSilentAndTinyRendersAreNotRaisedToFullScale) {
  Engine engine(KindGenerators());
  engine.workLength = 8000;
  std::vector<int16_t> samples(ElementBufferLength, -1);
  // The peak never counts as less than 1e-8, which keeps the scaling from dividing by zero when
  // the work range is silent.
  EXPECT_EQ(StoreNormalised(engine, samples.data()), 1e-8);
  EXPECT_TRUE(std::all_of(samples.begin(), samples.begin() + 8000, [](int16_t s) { return s == 0; }));

  // A tenth of the floor: 32766 · 0.1 = 3276.6, stored as 3276. Without the floor this lone entry
  // would become 32766.
  engine.mixBuffer[5] = 1e-9;
  StoreNormalised(engine, samples.data());
  EXPECT_EQ(samples[5], 3276) << "scaled by 32766 / 1e-8, the floor of the peak";
}

TEST(RenderAndMix, RenderPassStoresTheNormalisedGeneratorOutput) {
  SoundDocument document;
  Engine engine(KindGenerators());
  const int slot = AddGenerated(document, Swing, 0, 100);
  document.elements[slot].length = 60;
  RenderAndMix(document, engine);

  // A second, new engine runs the generator directly with the lengths the render pass should have
  // set: 6615 samples, and 2000 more as the end of writing and of the work range. The match also
  // needs GenerateSwing to give the same sound from two new engines.
  Engine reference(KindGenerators());
  reference.renderLength = 6615;  // trunc(60 · 110.25)
  reference.writeEnd = 8615;
  reference.workLength = 8615;
  GenerateSwing(reference, document.elements[slot]);
  std::vector<int16_t> expected(ElementBufferLength, 0);
  StoreNormalised(reference, expected.data());
  EXPECT_TRUE(std::equal(expected.begin(), expected.begin() + 8615, document.elements[slot].samples.get()));
}

// The value held by both elements and the output for their sum, which is twice that value.
struct SumCase {
  int16_t each;
  int16_t expected;
};

TEST(RenderAndMix, SumsOfTwoElementsPassTheSoftKnee) {
  const SumCase cases[] = {
      {14999, 29998},   {15000, 30000},  // the knee starts at 30000
      {17500, 32075},                    // trunc(30000 + 2767 · (1 − 0.5²))
      {-17500, -32075}, {20000, 32767},  // 40000 is the top of the knee
      {20001, 32767},   {32766, 32767},  // 65532: hard limit
      {-32766, -32767},                  // never −32768
  };
  // Between 30000 and 40000 a sum s becomes 30000 + 2767 · (1 − (1 − (s − 30000) / 10000)²), with
  // the sign put back for negative sums. At 40000 the square vanishes and the result is 32767, so
  // the curve meets the hard limit without a jump.
  for (const SumCase& c : cases) {
    SoundDocument document;
    Engine engine(KindGenerators());
    AddSampleElement(document, std::vector<int16_t>(1000, c.each), 0, 100);
    AddSampleElement(document, std::vector<int16_t>(1000, c.each), 0, 200);
    RenderAndMix(document, engine);
    EXPECT_EQ(engine.pcmBuffer[0], c.expected) << 2 * c.each;
    EXPECT_EQ(engine.pcmBuffer[999], c.expected) << 2 * c.each;
    EXPECT_EQ(engine.pcmBuffer[1000], 0) << "the samples end after p3 entries";
  }
}

TEST(RenderAndMix, VolumeSetsTheMixGain) {
  const struct {
    int32_t volume;
    int16_t expected;
  } cases[] = {
      {0, 0},
      {100000, 8284},  // 20000 · (2^0.5 − 1)
      {FullVolume, 20000},
  };
  // Volume 0 gives 2^0 − 1 = 0, true silence; the middle case is 8284.27 before truncation.
  for (const auto& c : cases) {
    SoundDocument document;
    Engine engine(KindGenerators());
    AddSampleElement(document, std::vector<int16_t>(2000, 20000), 0, 100, c.volume);
    RenderAndMix(document, engine);
    EXPECT_EQ(engine.pcmBuffer[0], c.expected) << c.volume;
    EXPECT_EQ(engine.pcmBuffer[1999], c.expected) << c.volume;
  }
}

TEST(RenderAndMix, SampleRateResamplesByTheNearestLowerIndex) {
  std::vector<int16_t> ramp(1000);
  for (int i = 0; i < 1000; ++i)
    ramp[i] = static_cast<int16_t>(i);
  const struct {
    int32_t rate;
    int playedLength;
    double step;  // source samples per output sample
  } cases[] = {{RecordedSpeed, 1000, 1.0}, {200000, 500, 2.0}, {50000, 2000, 0.5}};
  // Since ramp[i] is i, an output value names the source index it came from. At rate 50000,
  // outputs 2 and 3 both read index 1, and output 1999 reads the last one, 999.
  for (const auto& c : cases) {
    SoundDocument document;
    Engine engine(KindGenerators());
    AddSampleElement(document, ramp, 0, 100, FullVolume, c.rate);
    RenderAndMix(document, engine);
    for (int k = 0; k < c.playedLength; ++k) {
      ASSERT_EQ(engine.pcmBuffer[k], static_cast<int>(c.step * k)) << "rate " << c.rate << " sample " << k;
    }
    EXPECT_EQ(engine.pcmBuffer[c.playedLength], 0) << "rate " << c.rate;
  }
}

TEST(RenderAndMix, RateZeroRepeatsTheFirstSampleToTheEnd) {
  SoundDocument document;
  Engine engine(KindGenerators());
  AddSampleElement(document, {1234, 5000, 6000}, 10, 100, FullVolume, 0);
  RenderAndMix(document, engine);
  // With a step of zero the read index stays at 0 and never reaches the count of 3, so the sound
  // runs to the end of the output.
  const int start = 1102;  // trunc(10 · 110.25)
  EXPECT_EQ(engine.pcmBuffer[start - 1], 0);
  for (int i = start; i < 88150; ++i)
    ASSERT_EQ(engine.pcmBuffer[i], 1234) << i;
  // The last entry of the end fade: 1234 · 0.02 = 24.68, stored as 24.
  EXPECT_EQ(engine.pcmBuffer[88199], static_cast<int16_t>(1234 * (0.02 * 1)));
}

TEST(RenderAndMix, ElementsPastTwoSecondsAreCutAtTheLastSample) {
  SoundDocument document;
  Engine engine(KindGenerators());
  AddSampleElement(document, std::vector<int16_t>(OutputCapacity, 1000), 799, 100);
  // Nothing may be written past the output.
  std::fill(engine.mixBuffer.begin() + OutputCapacity + 1, engine.mixBuffer.end(), 55.0);
  RenderAndMix(document, engine);
  // Leaves room for 88200 − 88089 = 111 of the element's 88200 samples.
  const int start = 88089;  // trunc(799 · 110.25)
  EXPECT_EQ(engine.pcmBuffer[start - 1], 0);
  EXPECT_EQ(engine.pcmBuffer[start], 1000);
  EXPECT_EQ(engine.pcmBuffer[88149], 1000);
  EXPECT_EQ(engine.pcmBuffer[88199], 20) << "faded to 0.02";
  // The check starts one entry after the end of the output; the entry at OutputCapacity itself is
  // not covered.
  EXPECT_TRUE(std::all_of(engine.mixBuffer.begin() + OutputCapacity + 1, engine.mixBuffer.end(),
                          [](double x) { return x == 55.0; }));
  EXPECT_TRUE(std::all_of(engine.pcmBuffer.begin() + OutputCapacity, engine.pcmBuffer.end(),
                          [](int16_t x) { return x == 0; }));
}

TEST(RenderAndMix, GeneratedElementLateOnTheTimelineIsCut) {
  SoundDocument document;
  Engine engine(KindGenerators());
  const int slot = AddGenerated(document, Swing, 735, 100);
  RenderAndMix(document, engine);
  const int start = 81033;  // trunc(735 · 110.25): the loudest part of the cloud meets the end
  const int16_t* samples = document.elements[slot].samples.get();
  // Must equal the volume ApplyKindDefaults gives a Swing, since the element keeps its defaults
  // here.
  const double gain = MixGain(170000);
  for (int i : {start, 85000, 88149}) {
    EXPECT_EQ(engine.pcmBuffer[i], static_cast<int16_t>(samples[i - start] * gain)) << i;
  }
  // More than 100 leaves at least 1 after the gain of about 0.80 and the fade of 0.02, so the next
  // check cannot pass on silence.
  ASSERT_GT(std::abs(samples[88199 - start]), 100) << "the last output sample carries the element";
  // Gain and fade are both applied before the single truncation; truncating in between could give
  // another value.
  EXPECT_EQ(engine.pcmBuffer[88199], static_cast<int16_t>((samples[88199 - start] * gain) * 0.02));
}

TEST(RenderAndMix, EndFadeFallsLinearlyOverTheLastFiftySamples) {
  SoundDocument document;
  Engine engine(KindGenerators());
  AddSampleElement(document, std::vector<int16_t>(OutputCapacity, 10000), 0, 100);
  RenderAndMix(document, engine);
  EXPECT_EQ(engine.pcmBuffer[88149], 10000);
  EXPECT_EQ(engine.pcmBuffer[88150], 10000);
  EXPECT_EQ(engine.pcmBuffer[88175], 5000);
  EXPECT_EQ(engine.pcmBuffer[88199], 200);
  // The factor is 0.02 · (88200 − i): 1 at 88150, 0.5 at 88175 and 0.02 at 88199. The tolerance of
  // 1 allows for truncation when a product falls just below a whole number.
  for (int i = 88150; i < OutputCapacity; ++i) {
    EXPECT_NEAR(engine.pcmBuffer[i], 10000 * 0.02 * (OutputCapacity - i), 1.0) << i;
  }
}

TEST(RenderAndMix, EffectMixedFirstActsOnAnEmptyMixAndLeavesLaterElements) {
  const std::vector<int16_t> tone(4000, 9000);
  SoundDocument plain;
  Engine plainEngine(KindGenerators());
  AddSampleElement(plain, tone, 10, 5);
  RenderAndMix(plain, plainEngine);

  // A volume doubler lowest on the canvas is reached before the sample is added.
  SoundDocument withEffect;
  Engine effectEngine(KindGenerators());
  AddSampleElement(withEffect, tone, 10, 5);
  // Row 270 lies below the tone's row 5 on the canvas, so the effect comes first in the mix.
  const int effect = AddGenerated(withEffect, Vol, 0, 270);
  withEffect.elements[effect].params[0] = 200000;
  // 800 units are 88200 samples, the whole output. In the wrong order entry 2000 would be 18000,
  // still below the knee, so the mistake would show plainly.
  withEffect.elements[effect].length = 800;
  RenderAndMix(withEffect, effectEngine);
  EXPECT_EQ(Output(effectEngine), Output(plainEngine));
  EXPECT_EQ(effectEngine.pcmBuffer[2000], 9000);
}

TEST(RenderAndMix, NoticesMixingOncePerCallAndTheWaveformAfterEveryMix) {
  SoundDocument document;
  Engine engine(KindGenerators());
  CountingNotices notices;
  engine.notices = &notices;
  AddGenerated(document, Swing, 0, 100);
  AddGenerated(document, Swing, 200, 150);
  AddGenerated(document, Rv, 0, 200);
  RenderAndMix(document, engine);
  EXPECT_EQ(notices.mixing, 1) << "three elements rendered, one label";
  EXPECT_EQ(notices.waveforms, 1);
  EXPECT_EQ(notices.shownOutput, engine.pcmBuffer.data());

  notices = {};
  // Muting changes no samples but has to leave the mix stale, or the next call would do nothing.
  ToggleMute(document, 0, false);
  RenderAndMix(document, engine);
  EXPECT_EQ(notices.mixing, 1) << "a re-mix without any render";
  EXPECT_EQ(notices.waveforms, 1);

  notices = {};
  // Only needsRender is set here, not mixStale: the flag on an effect must be enough to bring
  // about a new mix.
  document.elements[2].needsRender = true;  // an effect edit: nothing to render, but a new mix
  RenderAndMix(document, engine);
  EXPECT_EQ(notices.mixing, 1);
  EXPECT_EQ(notices.waveforms, 1);
  EXPECT_FALSE(document.elements[2].needsRender);

  notices = {};
  RenderAndMix(document, engine);
  EXPECT_EQ(notices.mixing, 0);
  EXPECT_EQ(notices.waveforms, 0);
}

TEST(SoftSaturate, NormalisesByThePeakAndBendsTowardOne) {
  for (double exponent : {1.0, 2.0, 40.0}) {
    Engine engine(KindGenerators());
    const double input[] = {5.0, -5.0, 0.0, 2.5, -1.0};
    std::copy(std::begin(input), std::end(input), engine.mixBuffer.begin() + 100);
    // If the neighbours at 99 and 105 were scanned, the peak would be 50 instead of 5; the range
    // is 100 up to but not including 105.
    engine.mixBuffer[99] = 50.0;  // outside the range: ignored and kept
    engine.mixBuffer[105] = 50.0;
    EXPECT_EQ(SoftSaturate(engine, 100, 105, exponent), 5.0);
    // The curve is 1 − (1 − |x| / (2 · peak))^exponent with the sign of x. For exponent 2, the
    // peak 5 gives 0.75, 2.5 gives 0.4375 and −1 gives −0.19; larger exponents push values closer
    // to ±1.
    const double full = 1 - std::pow(0.5, exponent);
    EXPECT_DOUBLE_EQ(engine.mixBuffer[100], full) << exponent;
    EXPECT_DOUBLE_EQ(engine.mixBuffer[101], -full) << exponent;
    EXPECT_EQ(engine.mixBuffer[102], 0.0) << "zero stays zero";
    EXPECT_DOUBLE_EQ(engine.mixBuffer[103], 1 - std::pow(0.75, exponent)) << exponent;
    EXPECT_DOUBLE_EQ(engine.mixBuffer[104], -(1 - std::pow(0.9, exponent))) << exponent;
    EXPECT_EQ(engine.mixBuffer[99], 50.0);
    EXPECT_EQ(engine.mixBuffer[105], 50.0);
  }
  Engine silent(KindGenerators());
  // Silence reports the same floor of 1e-8 as StoreNormalised, so zero divided by the peak stays
  // zero.
  EXPECT_EQ(SoftSaturate(silent, 0, 1000, 3), 1e-8);
  EXPECT_EQ(silent.mixBuffer[500], 0.0);
}

}  // namespace
}  // namespace korvane
