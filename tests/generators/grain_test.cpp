/*
 * Checks how a grain is started and added to the mix, by comparing it with the same resonator
 * stepped in the test. PrepareEngine fills the mix with a known value, StartGrain loads
 * engine.grain, and SteppedByHand works on a copy of that state to give the values RunGrain should
 * add. The copy must be taken before RunGrain, which advances engine.grain in place. Comparisons
 * are exact, so the helper has to multiply by the amplitude just as the generator does.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "generators/generators.h"

namespace korvane {
namespace {

constexpr double Sentinel = 0.125;  // a mix value no grain step adds by chance

void PrepareEngine(Engine& engine, int renderLength) {
  engine.renderLength = renderLength;
  engine.writeEnd = renderLength + TailSamples;
  engine.workLength = std::max(engine.writeEnd, MinimumWorkLength);
  // The whole buffer is filled, not only the part below writeEnd, so a write past the end shows up
  // as a changed sample.
  std::fill(engine.mixBuffer.begin(), engine.mixBuffer.end(), Sentinel);
}

// The grain written out from the resonator steps: n driven steps, then free steps until both
// |velocity| and |position| are below q, never more than `room` steps.
std::vector<double> SteppedByHand(Resonator r, double amplitude, int n, double q, int room) {
  std::vector<double> added;
  for (int t = 0; t < n && static_cast<int>(added.size()) < room; ++t) {
    added.push_back(StepDriven(r) * amplitude);
  }
  // Without this return the loop below, which steps before it tests, would add one sample beyond
  // room.
  if (static_cast<int>(added.size()) == room)
    return added;
  // The quiet test comes after the step, so one free step is taken even when the driven steps
  // already left the state below q.
  do {
    added.push_back(StepFree(r) * amplitude);
  } while (!(std::fabs(r.velocity) < q && std::fabs(r.position) < q) &&
           static_cast<int>(added.size()) < room);
  return added;
}

TEST(StartGrain, SetsUpAStruckResonatorAndDrawsOnlyItsPolarity) {
  const struct {
    int drawsBefore;  // from seed 0: 38, 7719, 21238 …
    double frequency;
    double polarity;
    double excitation;
  } cases[] = {
      {0, 440, -1.0, 100},
      {2, 440, 1.0, 100},
      {0, 14000, -1.0, 0},  // (2π · 14000/44100)² is above 3.95: an unstable grain is kept silent
  };
  for (const auto& c : cases) {
    Engine engine(KindGenerators());
    SeedRandom(engine.random, 0);
    for (int i = 0; i < c.drawsBefore; ++i)
      NextRandom(engine.random);
    // A copy advanced by one draw gives the state StartGrain must leave. The silent 14000 Hz grain
    // has to use its draw too, or later grains would shift in the sequence.
    RandomState expectedAfter = engine.random;
    NextRandom(expectedAfter);
    StartGrain(engine, c.frequency, 0.98);
    // The factor is 2π/44100, so 440 Hz gives a step of about 0.0627 and a stiffness of about
    // 0.00393, while 14000 Hz gives about 3.979.
    const double step = c.frequency * 0.0001424758573;
    EXPECT_EQ(engine.grain.stiffness, step * step);
    EXPECT_EQ(engine.grain.excitation, c.excitation) << c.frequency;
    EXPECT_EQ(engine.grain.polarity, c.polarity);
    EXPECT_EQ(engine.grain.damping, 0.98);
    EXPECT_EQ(engine.grain.releaseRate, 0.1);
    EXPECT_EQ(engine.grain.position, 0.0);
    EXPECT_EQ(engine.grain.velocity, 0.0);
    EXPECT_EQ(engine.random.state, expectedAfter.state) << "exactly one draw";
  }
}

TEST(RunGrain, AddsTheDrivenThenFreeStepsUntilQuiet) {
  Engine engine(KindGenerators());
  PrepareEngine(engine, 6615);
  SeedRandom(engine.random, 5);
  StartGrain(engine, 440, 0.98);
  // The room is far larger than the grain needs, so here only the quiet test ends it.
  const std::vector<double> expected = SteppedByHand(engine.grain, 0.5, 100, 1.0, 1 << 30);
  ASSERT_GT(expected.size(), 200u) << "a struck grain rings well past its driven steps";
  // Taken after StartGrain, whose polarity draw must not be counted against RunGrain.
  const uint32_t stateBefore = engine.random.state;
  RunGrain(engine, 1000, 0.5, 100, 1.0);
  EXPECT_EQ(engine.mixBuffer[999], Sentinel);
  for (size_t t = 0; t < expected.size(); ++t) {
    ASSERT_EQ(engine.mixBuffer[1000 + t], Sentinel + expected[t]) << t;
  }
  EXPECT_EQ(engine.mixBuffer[1000 + expected.size()], Sentinel) << "the grain stops once quiet";
  EXPECT_LT(std::fabs(engine.grain.position), 1.0);
  EXPECT_LT(std::fabs(engine.grain.velocity), 1.0);
  EXPECT_EQ(engine.random.state, stateBefore) << "running a grain makes no draws";
}

TEST(RunGrain, QuietTestWaitsForTheFirstFreeStep) {
  Engine engine(KindGenerators());
  PrepareEngine(engine, 6615);
  SeedRandom(engine.random, 5);
  StartGrain(engine, 440, 0.98);
  // Every state counts as quiet here, yet all 100 driven steps and one free step run.
  RunGrain(engine, 500, 1.0, 100, 1e300);
  // The 101 steps cover samples 500 to 600, the last being the free one, so 601 must be untouched.
  for (int t = 1; t <= 100; ++t)
    ASSERT_NE(engine.mixBuffer[500 + t], Sentinel) << t;
  EXPECT_EQ(engine.mixBuffer[601], Sentinel);
}

TEST(RunGrain, StopsAtTheWriteEnd) {
  Engine engine(KindGenerators());
  PrepareEngine(engine, 6615);
  const int writeEnd = engine.writeEnd;
  SeedRandom(engine.random, 5);
  StartGrain(engine, 440, 0.98);
  const Resonator start = engine.grain;
  RunGrain(engine, writeEnd - 50, 1.0, 100, 1.0);  // cut while still driven
  const std::vector<double> expected = SteppedByHand(start, 1.0, 100, 1.0, 50);
  for (int t = 0; t < 50; ++t)
    ASSERT_EQ(engine.mixBuffer[writeEnd - 50 + t], Sentinel + expected[t]) << t;
  EXPECT_EQ(engine.mixBuffer[writeEnd], Sentinel);

  // The cut grain was left in mid-ring. Restoring it lets the last check compare the position with
  // a known start.
  engine.grain = start;
  RunGrain(engine, writeEnd, 1.0, 100, 1.0);
  RunGrain(engine, writeEnd + 10, 1.0, 100, 1.0);
  EXPECT_EQ(engine.mixBuffer[writeEnd], Sentinel);
  EXPECT_EQ(engine.mixBuffer[writeEnd + 10], Sentinel);
  EXPECT_EQ(engine.grain.position, start.position) << "a grain with no room takes no step";
}

}  // namespace
}  // namespace korvane
