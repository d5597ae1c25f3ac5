/*
 * Checks the arithmetic of a resonator that is advanced one sample per call. Each test starts a
 * grain through Make, then calls one step function and compares its return value, and often the
 * fields left behind, with values worked out by hand. StepFree, StepDriven and StepStruck move the
 * position by the old velocity before updating the velocity, so a change made in one call is heard
 * in the next. StepPartial reuses the same fields differently: position is a sine phase, stiffness
 * its increment and velocity the amplitude. Most comparisons are exact, so reordering the
 * floating-point operations can break them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/resonator.h"
#include "engine/tables.h"

namespace korvane {
namespace {

// All six arguments are doubles, so the compiler won't notice two swapped ones; the order is that
// of ResonatorStart after the resonator itself.
Resonator Make(double position, double velocity, double excitation, double stiffness, double releaseRate,
               double damping) {
  Resonator r;
  ResonatorStart(r, position, velocity, excitation, stiffness, releaseRate, damping);
  return r;
}

TEST(ResonatorStart, StoresTheGrainAndSilencesUnstableStiffness) {
  const Resonator kept = Make(0.25, -0.5, 100, 3.95, 0.1, 0.98);
  EXPECT_EQ(kept.position, 0.25);
  EXPECT_EQ(kept.velocity, -0.5);
  EXPECT_EQ(kept.excitation, 100) << "3.95 itself is still stable";
  EXPECT_EQ(kept.stiffness, 3.95);
  EXPECT_EQ(kept.releaseRate, 0.1);
  EXPECT_EQ(kept.damping, 0.98);
  EXPECT_EQ(kept.polarity, 1.0);

  Resonator negative = Make(0, 0, 100, 1, 0.1, 0.98);
  negative.polarity = -1.0;
  ResonatorStart(negative, 0, 0, 100, 1, 0.1, 0.98);
  EXPECT_EQ(negative.polarity, 1.0) << "a fresh grain starts with positive polarity";

  const Resonator silenced = Make(0, 0, 100, 3.9500001, 0.1, 0.98);
  EXPECT_EQ(silenced.excitation, 0);
  EXPECT_EQ(silenced.stiffness, 3.9500001);
}

TEST(StepFree, RestStaysAtRest) {
  // The excitation of 100 is there on purpose: StepFree must leave the store unused, or the output
  // would move away from 0.
  Resonator r = Make(0, 0, 100, 0.3, 0.1, 1);
  for (int i = 0; i < 1000; ++i)
    ASSERT_EQ(StepFree(r), 0.0);
}

TEST(StepFree, UndampedOscillationKeepsItsAmplitude) {
  Resonator r = Make(1, 0, 0, 0.01, 0, 1);
  EXPECT_EQ(StepFree(r), 1.0);
  EXPECT_EQ(StepFree(r), 0.99) << "1.0 − 0.01: the velocity uses the new position";
  // About 63 steps per period (cos ω = 1 − k/2); after 100 periods the swing is as wide as at first.
  double firstPeriod = 0, lastPeriod = 0;
  for (int i = 0; i < 6300; ++i) {
    const double x = std::fabs(StepFree(r));
    if (i < 63)
      firstPeriod = std::max(firstPeriod, x);
    // The peak is taken over a whole period because a single sample may fall near a zero crossing.
    // Samples lie about 0.1 rad apart, so one comes within 0.05 rad of the crest, and cos 0.05 is
    // about 0.9988.
    if (i >= 6300 - 63)
      lastPeriod = std::max(lastPeriod, x);
  }
  EXPECT_NEAR(lastPeriod, firstPeriod, 0.01);
  EXPECT_GT(lastPeriod, 0.99);
}

TEST(StepFree, DampingShrinksTheSwingAndPolarityFlipsTheOutput) {
  Resonator r = Make(1, 0, 0, 0.01, 0, 0.99);
  r.polarity = -1.0;
  EXPECT_EQ(StepFree(r), -1.0);
  for (int i = 0; i < 2000; ++i)
    StepFree(r);
  double later = 0;
  // 100 samples cover more than one period of about 63, so the maximum is a real peak. The
  // expected size is roughly 0.99^1000, or 0.00004.
  for (int i = 0; i < 100; ++i)
    later = std::max(later, std::fabs(StepFree(r)));
  EXPECT_LT(later, 0.01) << "about √0.99 per sample: after 2000 samples the swing is far below 1";
}

TEST(StepDriven, PushesTheFullExcitationAlongTheMotionEveryStep) {
  // No restoring force, no damping: the push accumulates into the velocity.
  Resonator forward = Make(0, 0, 1, 0, 0.1, 1);
  // Velocity after each call is 1, 2, 3, 4, 5, and each position adds the velocity left by the
  // call before: 0, 0 + 1, 1 + 2, 3 + 3, 6 + 4.
  const double expected[] = {0, 1, 3, 6, 10};
  for (double x : expected)
    EXPECT_EQ(StepDriven(forward), x);
  EXPECT_EQ(forward.excitation, 1) << "the push never runs out";

  Resonator backward = Make(0, -5, 1, 0, 0.1, 1);
  EXPECT_EQ(StepDriven(backward), -5);
  EXPECT_EQ(backward.velocity, -6) << "a negative motion is pushed further negative";
}

// The first row of numbers is the input, the second the state expected after one step from
// position 0 with damping 1.
struct StruckCase {
  const char* what;
  double velocity, excitation, stiffness, releaseRate;
  double position, velocityAfter, excitationAfter;
};

TEST(StepStruck, ReleasesTheExcitationInTheDirectionOfMotion) {
  const StruckCase cases[] = {
      {"below 0.1 all goes in at once; w exactly 0 pushes forward", 0, 0.05, 0.01, 0.1, 0, 0.05, 0},
      {"a fraction of a large store", 0, 100, 0.01, 0.1, 0, 10, 90},
      {"against a negative motion", -1, 1, 0, 0.5, -1, -1.5, 0.5},
      {"an empty store changes nothing", 2, 0, 0, 0.5, 2, 2, 0},
  };
  for (const StruckCase& c : cases) {
    Resonator r = Make(0, c.velocity, c.excitation, c.stiffness, c.releaseRate, 1);
    // Negative polarity shows that only the returned value is negated, while the stored position
    // keeps its sign.
    r.polarity = -1.0;
    EXPECT_EQ(StepStruck(r), -c.position) << c.what;
    EXPECT_EQ(r.position, c.position) << c.what;
    EXPECT_EQ(r.velocity, c.velocityAfter) << c.what;
    EXPECT_EQ(r.excitation, c.excitationAfter) << c.what;
  }
}

TEST(StepStruck, StoreDrainsToExactlyZeroAndNeverBelow) {
  Resonator r = Make(0, 0, 100, 0.01, 0.1, 0.98);
  // Each step keeps 90 %, so the store falls below 0.1 after 66 steps (100 · 0.9^66 ≈ 0.096) and
  // the 67th empties it. Decay alone would still leave a tiny remainder after 200.
  for (int i = 0; i < 200; ++i) {
    StepStruck(r);
    ASSERT_GE(r.excitation, 0);
  }
  EXPECT_EQ(r.excitation, 0) << "the last bit below 0.1 is released in one piece";
}

TEST(StepPartial, AmplitudeFollowsTheExcitation) {
  Resonator r = Make(0, 0, 100, 0.5, 0.1, 1);
  const double first = StepPartial(r);
  EXPECT_EQ(r.velocity, 10);
  EXPECT_EQ(r.excitation, 90);
  EXPECT_EQ(r.position, 0.5) << "the phase advances by the stiffness field";
  EXPECT_EQ(first, 10 * TableSin(0.5));

  Resonator small = Make(0, 1, 0.005, 0.5, 0.1, 1);
  StepPartial(small);
  EXPECT_EQ(small.velocity, 1.005) << "below 0.01 the rest is added at once";
  EXPECT_EQ(small.excitation, 0);

  Resonator damped = Make(0, 2, 0, 0.5, 0.1, 0.5);
  damped.polarity = -1.0;
  EXPECT_EQ(StepPartial(damped), 1 * TableSin(0.5)) << "damping halves the amplitude; no polarity";
}

TEST(StepPartial, PhaseIsNotReduced) {
  // Steps of 2.0 add up without rounding error, so the phase can be compared exactly.
  Resonator r = Make(0, 1, 0, 2.0, 0, 1);
  for (int i = 0; i < 1000; ++i)
    StepPartial(r);
  EXPECT_EQ(r.position, 2000.0);
  EXPECT_EQ(StepPartial(r), TableSin(2002.0));
}

}  // namespace
}  // namespace korvane
