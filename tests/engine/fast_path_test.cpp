// The fast path against the straightforward one: over a fixed table of compositions, every kernel on
// one and on several threads must give the same samples, bit for bit: the raw output of each sound
// element (before it is normalised), and the 16-bit output and the mix of the whole render.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "document/kinds.h"
#include "document/sound_document.h"
#include "engine/render.h"
#include "engine/render_path.h"
#include "generators/generators.h"
#include "generators/metal.h"

namespace korvane {
namespace {

using Overrides = std::vector<std::pair<int, int32_t>>;  // parameter index, value

struct ElementSpec {
  int kind;
  int length;  // timeline pixels
  Overrides overrides;
  int start = 0;
};

// Elements listed first lie lowest on the canvas and are mixed first; effects act on what lies below.
struct Composition {
  const char* name;
  std::vector<ElementSpec> elements;
};

constexpr int32_t Top = 200000;

const Composition Compositions[] = {
    // Swing: the two layers of pings.
    {"SwingDefaults", {{Swing, 144, {}}}},
    {"SwingShortest", {{Swing, 1, {{1, 3}}}}},
    {"SwingSeeded", {{Swing, 60, {{1, 12345}}}}},
    {"SwingDenseBothLayers", {{Swing, 90, {{3, Top}, {8, Top}, {1, 77}}}}},
    {"SwingNarrowBands", {{Swing, 200, {{3, 2000}, {8, 2000}}}}},
    {"SwingHighestPitches", {{Swing, 80, {{2, 170000}, {7, 170000}, {3, 50000}}}}},
    {"SwingLowestPitches", {{Swing, 80, {{2, 0}, {7, 0}, {1, 4}}}}},
    {"SwingLayerBSilent", {{Swing, 120, {{12, 0}}}}},
    {"SwingAllZero",
     {{Swing, 50, {{2, 0}, {3, 0}, {4, 0}, {5, 0}, {6, 0}, {7, 0}, {8, 0}, {9, 0}, {10, 0}, {11, 0}}}}},
    {"SwingDenseSharpTopLayerB",
     {{Swing,
       30,
       {{2, 150000}, {3, Top}, {5, Top}, {6, Top}, {7, 150000}, {8, Top}, {10, Top}, {11, Top}, {12, Top}}}}},
    {"SwingWholeLengthSparse", {{Swing, 800, {{3, 3000}, {8, 3000}, {1, 999}}}}},
    {"SwingLateStart", {{Swing, 40, {}, 700}}},
    // Explosion: a dense cloud, a comb, a narrow or a wide band.
    {"ExplosionDefaults", {{Explosion, 144, {}}}},
    {"ExplosionShortest", {{Explosion, 1, {{1, 8}}}}},
    {"ExplosionSeeded", {{Explosion, 50, {{1, 424242}}}}},
    {"ExplosionCombFull", {{Explosion, 60, {{9, Top}, {10, Top}, {1, 5}}}}},
    {"ExplosionNarrowBand", {{Explosion, 100, {{3, 0}}}}},
    {"ExplosionWideThin", {{Explosion, 50, {{3, Top}, {8, 0}}}}},
    {"ExplosionHighBase", {{Explosion, 50, {{2, Top}, {3, 40000}}}}},
    {"ExplosionAllTopButPitch",
     {{Explosion,
       12,
       {{2, 150000}, {3, Top}, {4, Top}, {5, Top}, {6, Top}, {7, Top}, {8, Top}, {9, Top}, {10, Top}}}}},
    {"ExplosionAllZero",
     {{Explosion, 100, {{2, 0}, {3, 0}, {4, 0}, {5, 0}, {6, 0}, {7, 0}, {8, 0}, {9, 0}, {10, 0}}}}},
    {"ExplosionWholeLengthSparse", {{Explosion, 800, {{3, 0}, {8, 0}, {1, 31}}}}},
    {"ExplosionDenseMiddle", {{Explosion, 40, {{3, Top}, {8, Top}, {1, 2}}}}},
    // Magic: the orb and the sparkles overlapping, hundreds of sparkles over a whole length.
    {"MagicDefaults", {{Magic, 144, {}}}},
    {"MagicDriveAndSparkles", {{Magic, 300, {{3, Top}, {4, Top}, {5, Top}, {1, 6}}}}},
    {"MagicWholeLengthSparkles", {{Magic, 800, {{2, Top}, {3, Top}, {5, Top}, {1, 31337}}}}},
    {"MagicDrivenOnly", {{Magic, 800, {{4, Top}, {5, 0}}}}},
    {"MagicPlain", {{Magic, 60, {{4, 0}, {5, 0}}}}},
    // Wood: hits of a mode bank.
    {"WoodDefaults", {{Wood, 144, {}}}},
    {"WoodShortest", {{Wood, 1, {{1, 17}}}}},
    {"WoodDenseHits", {{Wood, 50, {{7, Top}, {1, 3}}}}},
    {"WoodAllModes", {{Wood, 100, {{4, 0}, {1, 99}}}}},
    {"WoodWideModes", {{Wood, 100, {{4, Top}, {3, Top}}}}},
    {"WoodTimeSplitEnds", {{Wood, 100, {{2, Top}, {6, Top}, {5, 0}}}}},
    {"WoodWholeLengthSparse", {{Wood, 800, {{7, 0}, {1, 5}}}}},
    // Metal: partials fed by the excitation, with and without the rattle.
    {"MetalDefaults", {{Metal, 144, {}}}},
    {"MetalRattle", {{Metal, 100, {{10, Top}, {11, Top}, {1, 21}}}}},
    {"MetalLowRattleRingsLong", {{Metal, 160, {{2, 0}, {3, 0}, {10, 100000}, {12, 0}, {8, 40000}}}}},
    {"MetalSinglePartial", {{Metal, 80, {{8, 0}, {1, 9}}}}},
    // Partials ring four at a time: two, six and seven leave groups of two, two and three.
    {"MetalTwoPartials", {{Metal, 90, {{8, 4000}, {1, 31}}}}},
    {"MetalSixPartials", {{Metal, 300, {{8, 18000}}}}},
    {"MetalSevenPartialsRattle", {{Metal, 120, {{8, 21000}, {10, 60000}, {1, 5}}}}},
    {"MetalSparseFeed", {{Metal, 100, {{13, Top}, {8, Top}}}}},
    {"MetalAccents", {{Metal, 120, {{9, Top}, {8, Top}, {1, 123}}}}},
    {"MetalManyPartialsWide", {{Metal, 200, {{8, Top}, {3, Top}}}}},
    {"MetalWholeLengthLightRattle", {{Metal, 800, {{10, 20000}, {11, 0}}}}},
    {"MetalTooShortToExcite", {{Metal, 2, {{10, 100000}}}}},
    // Electric: a moving mode bank with boosts and notches.
    {"ElectricDefaults", {{Electric, 144, {}}}},
    {"ElectricDense", {{Electric, 40, {{11, Top}, {5, Top}, {8, Top}}}}},
    {"ElectricBoostAndNotch", {{Electric, 100, {{12, Top}, {13, Top}, {1, 8}}}}},
    {"ElectricNoNotch", {{Electric, 100, {{13, 0}, {12, 0}}}}},
    {"ElectricSeeded", {{Electric, 80, {{1, 65432}}}}},
    {"ElectricWholeLengthSparse", {{Electric, 800, {{11, 0}}}}},
    // Fire: the bank, and its crackle.
    {"FireDefaults", {{Fire, 144, {}}}},
    {"FireCrackle", {{Fire, 100, {{12, Top}, {1, 44}}}}},
    {"FireDenseCrackle", {{Fire, 30, {{11, Top}, {12, Top}, {5, Top}}}}},
    {"FireWholeLengthSparse", {{Fire, 800, {{11, 0}, {12, 100000}}}}},
    // Effects above sounds, and two sounds under one effect.
    {"VolAboveSwing", {{Swing, 144, {}}, {Vol, 400, {{2, Top}, {3, 50000}}}}},
    {"RvAboveExplosion", {{Explosion, 60, {}}, {Rv, 800, {}}}},
    // Echoes of a whole-length sound run past the last sample; a short Rv has fewer late than early.
    {"RvDenseLateAboveLongSwing", {{Swing, 800, {}}, {Rv, 800, {{0, Top}, {1, Top}, {2, Top}}}}},
    {"RvFewEchoesAboveWood", {{Wood, 40, {}}, {Rv, 5, {{1, 0}, {2, 0}}}}},
    {"EqAboveWood", {{Wood, 144, {}}, {Eq, 800, {}}}},
    {"EqSteepAboveSwing",
     {{Swing, 100, {}},
      {Eq,
       800,
       {{2, 0},
        {3, Top},
        {4, 0},
        {5, Top},
        {6, 0},
        {7, Top},
        {8, 0},
        {9, Top},
        {10, 0},
        {11, Top},
        {12, 0},
        {13, Top}}}}},
    {"EqOneBandAboveMetal",
     {{Metal, 144, {}},
      {Eq,
       800,
       {{0, 0},
        {1, 0},
        {2, 0},
        {3, 0},
        {4, 0},
        {5, Top},
        {6, 0},
        {7, 0},
        {8, 0},
        {9, 0},
        {10, 0},
        {11, 0},
        {12, 0},
        {13, 0}}}}},
    {"EqLoudAboveElectric",
     {{Electric, 100, {}},
      {Eq, 800, {{0, Top}, {1, Top}, {2, Top}, {3, Top}, {4, Top}, {5, Top}, {6, Top}}}}},
    {"EqThenVolAboveMetal", {{Metal, 144, {{10, 50000}}}, {Eq, 800, {}}, {Vol, 800, {}}}},
    {"RvThenEqAboveFire", {{Fire, 144, {{12, 50000}}}, {Rv, 800, {}}, {Eq, 800, {}}}},
    {"EqAboveMagic", {{Magic, 144, {}}, {Eq, 800, {{0, 150000}}}}},
    {"SwingAndExplosionUnderEq", {{Swing, 100, {}, 100}, {Explosion, 50, {}}, {Eq, 800, {}}}},
    // Imported samples, played slower and faster, mixed with a sound and under effects.
    {"SlowSampleAndSwingUnderRv",
     {{Sample, 800, {{1, 61000}, {3, 50000}}}, {Swing, 100, {}, 200}, {Rv, 800, {}}}},
    {"FastSampleUnderEq", {{Sample, 800, {{1, 187000}, {3, 88200}}, 40}, {Eq, 800, {{3, 0}}}}},
    {"ElectricAndFireUnderVol", {{Electric, 60, {}}, {Fire, 60, {}, 300}, {Vol, 800, {{0, 150000}}}}},
};

std::string NameOf(const testing::TestParamInfo<Composition>& info) {
  return info.param.name;
}
void PrintTo(const Composition& composition, std::ostream* out) {
  *out << composition.name;
}

SoundElement ElementOf(const ElementSpec& spec) {
  SoundElement element;
  element.kind = static_cast<uint8_t>(spec.kind);
  element.length = spec.length;
  element.start = spec.start;
  element.params[0] = 170000;
  ApplyKindDefaults(element);
  for (auto [index, value] : spec.overrides)
    element.params[index] = value;
  return element;
}

void MakeDocument(const Composition& composition, SoundDocument& document) {
  int row = 500;
  for (const ElementSpec& spec : composition.elements) {
    AddElement(document, spec.kind, spec.start, row);
    SoundElement& element = document.elements[document.count - 1];
    const SoundElement made = ElementOf(spec);
    element.length = made.length;
    element.params = made.params;
    if (spec.kind == Sample) {
      // A recording: a slow triangle with scattered values on it, as long as the element's count.
      for (int i = 0; i < std::min(element.params[3], ElementBufferLength); ++i) {
        const int triangle = std::abs(i % 400 - 200) * 60 - 6000;
        const int scatter = static_cast<int>((static_cast<uint32_t>(i) * 2654435761u) >> 20) - 2048;
        element.samples[i] = static_cast<int16_t>(triangle + scatter);
      }
    }
    row -= 100;
  }
}

// One path's view of a composition: the raw output of each sound element, then the whole render.
struct Rendered {
  std::vector<std::vector<double>> raw;
  std::vector<int16_t> pcm;
  std::vector<double> mix;
};

struct Path {
  bool fast;
  LaneKernel kernel;
  int threads;
  int queueCapacity = DefaultGrainQueueCapacity;
};

// The effects whose fast path has kernels of its own.
bool HasKernelEffect(const Composition& composition) {
  for (const ElementSpec& spec : composition.elements) {
    if (spec.kind == Eq || spec.kind == Rv)
      return true;
  }
  return false;
}

Rendered Render(const Composition& composition, Engine& engine, const Path& path, bool wholeRender) {
  if (path.fast) {
    UseFastPath(engine, {path.kernel, path.threads, path.queueCapacity});
  } else {
    UseReferencePath(engine);
  }
  Rendered rendered;
  for (const ElementSpec& spec : composition.elements) {
    if (!IsGeneratorKind(spec.kind))
      continue;
    const SoundElement element = ElementOf(spec);
    engine.renderLength = RenderLengthOf(element.length);
    engine.writeEnd = engine.renderLength + TailSamples;
    engine.workLength = std::max(engine.writeEnd, MinimumWorkLength);
    std::fill(engine.mixBuffer.begin(), engine.mixBuffer.begin() + engine.workLength, 0.0);
    GenerateElement(engine, element);
    rendered.raw.emplace_back(engine.mixBuffer.begin(), engine.mixBuffer.begin() + engine.workLength);
  }
  if (!wholeRender)
    return rendered;
  SoundDocument document;
  MakeDocument(composition, document);
  RenderAndMix(document, engine);
  rendered.pcm.assign(engine.pcmBuffer.begin(), engine.pcmBuffer.begin() + OutputCapacity);
  rendered.mix.assign(engine.mixBuffer.begin(), engine.mixBuffer.begin() + OutputCapacity);
  return rendered;
}

template <typename T>
bool BitIdentical(const std::vector<T>& a, const std::vector<T>& b) {
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0;
}

// The first entry where two buffers differ, for the failure message.
template <typename T>
size_t FirstDifference(const std::vector<T>& a, const std::vector<T>& b) {
  for (size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
    if (std::memcmp(&a[i], &b[i], sizeof(T)) != 0)
      return i;
  }
  return std::min(a.size(), b.size());
}

class FastPathTable : public testing::TestWithParam<Composition> {};

TEST_P(FastPathTable, EveryKernelOnOneAndSeveralThreadsGivesTheReferenceSamples) {
  const Composition& composition = GetParam();
  Engine referenceEngine(KindGenerators());
  const Rendered reference = Render(composition, referenceEngine, {false, LaneKernel::Automatic, 1}, true);
  // The table must sound: a silent reference would compare nothing.
  bool audible = false;
  for (int16_t sample : reference.pcm)
    audible |= sample != 0;
  EXPECT_TRUE(audible);

  // The sounds' raw output on every path; the whole render (the mix pass and the effects) on the first
  // path, and on every path where the equaliser or the reverb, whose passes have kernels of their own,
  // takes part.
  // The short queues fill many times in a render: most grains then run in flushes started while the
  // generator goes on, and grains ring on from one flush into the next.
  std::vector<Path> paths;
#if defined(__SANITIZE_THREAD__)
  // Under ThreadSanitizer only the threads' sharing of the work is on trial: every kernel shares it
  // alike, and one thread shares nothing. The kernels' samples are held by the other builds.
  paths.push_back({true, LaneKernel::Automatic, 3});
#else
  for (int threads : {1, 3}) {
    for (LaneKernel kernel : {LaneKernel::Scalar, LaneKernel::Narrow, LaneKernel::Wide}) {
      // A kernel this processor lacks would only run the one it resolves to a second time.
      if (ResolveLaneKernel(kernel) == kernel)
        paths.push_back({true, kernel, threads});
    }
  }
#endif
  paths.push_back({true, LaneKernel::Automatic, 2, 997});
  paths.push_back({true, LaneKernel::Automatic, 4, 997});
  Engine engine(KindGenerators());
  for (size_t p = 0; p < paths.size(); ++p) {
    const Path& path = paths[p];
    SCOPED_TRACE(testing::Message() << "kernel " << static_cast<int>(path.kernel) << ", " << path.threads
                                    << " threads, queues of " << path.queueCapacity);
    const bool wholeRender =
        p == 0 || (HasKernelEffect(composition) && path.queueCapacity == DefaultGrainQueueCapacity);
    const Rendered fast = Render(composition, engine, path, wholeRender);
    ASSERT_EQ(fast.raw.size(), reference.raw.size());
    for (size_t e = 0; e < fast.raw.size(); ++e) {
      EXPECT_TRUE(BitIdentical(fast.raw[e], reference.raw[e]))
          << "raw output of element " << e << " differs first at "
          << FirstDifference(fast.raw[e], reference.raw[e]);
    }
    if (!wholeRender)
      continue;
    EXPECT_TRUE(BitIdentical(fast.pcm, reference.pcm))
        << "output differs first at " << FirstDifference(fast.pcm, reference.pcm);
    EXPECT_TRUE(BitIdentical(fast.mix, reference.mix))
        << "mix differs first at " << FirstDifference(fast.mix, reference.mix);
  }
}

INSTANTIATE_TEST_SUITE_P(Compositions, FastPathTable, testing::ValuesIn(Compositions), NameOf);

TEST(FastPath, CountsTheStepsOfTheStraightforwardPath) {
  const Composition composition{"",
                                {{Explosion, 40, {{3, Top}}},
                                 {Metal, 60, {{10, Top}}},
                                 {Fire, 40, {{12, Top}}},
                                 {Magic, 100, {{5, Top}}}}};
  Engine reference(KindGenerators());
  Render(composition, reference, {false, LaneKernel::Automatic, 1}, true);
  Engine fast(KindGenerators());
  Render(composition, fast, {true, LaneKernel::Automatic, 3}, true);
  EXPECT_GT(reference.resonatorSteps, 0u);
  EXPECT_EQ(fast.resonatorSteps, reference.resonatorSteps);
}

TEST(FastPath, RandomStateAdvancesLikeThatManyDraws) {
  for (uint64_t draws : {0ull, 1ull, 2ull, 3ull, 1000ull, 65536ull, 1234567ull}) {
    RandomState stepped;
    SeedRandom(stepped, 987654);
    const RandomState jumped = AdvanceRandom(stepped, draws);
    for (uint64_t i = 0; i < draws; ++i)
      NextRandom(stepped);
    EXPECT_EQ(jumped.state, stepped.state) << draws;
  }
}

}  // namespace
}  // namespace korvane
