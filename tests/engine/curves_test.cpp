/*
 * Checks the hit envelopes, arrays of CurvePoints gains, against closed formulas and known points.
 * A builder first lays down a bell or peak whose top sits at the split; bumps and plateaus then
 * reshape the finished curve in place, and CurveAt reads it. Comparisons with a cosine or sine
 * allow a small tolerance, while ends, tops and entries outside a shape must match exactly. The
 * last test requests curves through an Engine on both render paths and compares them with directly
 * built ones.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "engine/curves.h"
#include "engine/engine.h"
#include "engine/render_path.h"
#include "generators/generators.h"

namespace korvane {
namespace {

// The exact shape the table-driven step approximates: 0.5 − 0.5·cos(π·t).
double IdealStep(double t) {
  return 0.5 - 0.5 * std::cos(M_PI * t);
}

// Tests pass −1, a gain no built curve holds, so that an entry the builder leaves unwritten shows
// up.
EnvelopeCurve Filled(double value) {
  EnvelopeCurve curve;
  curve.fill(value);
  return curve;
}

TEST(BellCurve, RisesToTheSplitAndFallsTowardZero) {
  EnvelopeCurve curve = Filled(-1);
  BuildBellCurve(curve, 128, 1);
  EXPECT_EQ(curve[0], 0.0);
  EXPECT_EQ(curve[64], 0.5);
  EXPECT_EQ(curve[128], 1.0);
  EXPECT_EQ(curve[192], 0.5);
  // The falling half spans 128 entries, so entry 255 has t = 127/128 and 0.5 + 0.5·cos(π·127/128)
  // ≈ 0.00015; zero would come only at entry 256.
  EXPECT_NEAR(curve[255], 0.00015, 5e-6);
  EXPECT_GT(curve[255], 0.0) << "the falling half never reaches zero";
  for (int i = 1; i <= 128; ++i)
    ASSERT_GE(curve[i], curve[i - 1]) << i;
  for (int i = 129; i < CurvePoints; ++i)
    ASSERT_LE(curve[i], curve[i - 1]) << i;
}

TEST(BellCurve, ExponentZeroIsFlatWhateverTheSplit) {
  for (int split : {0, 1, 30, 128, 255, 256}) {
    EnvelopeCurve curve = Filled(-1);
    BuildBellCurve(curve, split, 0);
    // This includes entry 0 of a rising half, where the bell is 0: 0 to the power 0 counts as 1.
    for (int i = 0; i < CurvePoints; ++i)
      ASSERT_EQ(curve[i], 1.0) << "split " << split << " entry " << i;
  }
}

TEST(BellCurve, SplitAtEitherEndGivesOneHalfOnly) {
  EnvelopeCurve falling = Filled(-1);
  BuildBellCurve(falling, 0, 2);
  EXPECT_EQ(falling[0], 1.0);
  for (int i = 1; i < CurvePoints; ++i)
    ASSERT_LE(falling[i], falling[i - 1]) << i;

  EnvelopeCurve rising = Filled(-1);
  BuildBellCurve(rising, 256, 2);
  EXPECT_EQ(rising[0], 0.0);
  for (int i = 1; i < CurvePoints; ++i)
    ASSERT_GE(rising[i], rising[i - 1]) << i;
  // With the split at 256 the top lies one past the last entry, which gets only t = 255/256.
  EXPECT_LT(rising[255], 1.0);
}

TEST(BellCurve, ExponentNarrowsThePeak) {
  EnvelopeCurve wide, narrow;
  BuildBellCurve(wide, 30, 1);
  BuildBellCurve(narrow, 30, 3.84);
  // The exponent is applied to the finished bell value: at entry 100 about 0.78 becomes about
  // 0.39, while the top stays at 1.
  EXPECT_NEAR(narrow[100], std::pow(wide[100], 3.84), 1e-12);
  EXPECT_LT(narrow[100], wide[100]);
  EXPECT_EQ(narrow[30], 1.0);
}

TEST(PeakCurve, SteepIntoTheSplitAndFlatAwayFromIt) {
  EnvelopeCurve curve = Filled(-1);
  BuildPeakCurve(curve, 128, 1);
  EXPECT_EQ(curve[0], 0.0);
  // Halfway up, 1 − cos(π/4) ≈ 0.293, where the bell has 0.5.
  EXPECT_NEAR(curve[64], 1 - std::cos(M_PI / 4), 1e-4);
  EXPECT_NEAR(curve[192], 1 - std::sin(M_PI / 4), 1e-4);
  EXPECT_EQ(curve[128], 1.0);
  EXPECT_LT(curve[64], 0.5) << "below the bell of the same split";
}

TEST(AddBump, AddsARaisedCosineAroundTheCenter) {
  EnvelopeCurve curve = Filled(1);
  AddBump(curve, 40, 7, 0.2);
  for (int i = 0; i < CurvePoints; ++i) {
    // Width 7 around 40 covers entries 33 to 46: seven rising, then seven falling that begin at
    // the center itself.
    if (i >= 33 && i <= 46)
      continue;
    ASSERT_EQ(curve[i], 1.0) << "entry " << i << " lies outside the bump";
  }
  for (int j = 0; j < 7; ++j) {
    EXPECT_NEAR(curve[33 + j], 1 + 0.2 * IdealStep(j / 7.0), 1e-4) << "rising entry " << 33 + j;
    EXPECT_NEAR(curve[40 + j], 1 + 0.2 * (1 - IdealStep(j / 7.0)), 1e-4) << "falling entry " << 40 + j;
  }
  EXPECT_EQ(curve[33], 1.0);
  EXPECT_EQ(curve[40], 1.2);
}

TEST(ScaleBump, MultipliesAndKeepsStepsForEntriesBeforeTheCurve) {
  EnvelopeCurve curve = Filled(2);
  ScaleBump(curve, 2, 5, 0.5);
  // The rising half starts at entry −3 with t = 0: entry 0 is reached with t = 0.6.
  EXPECT_NEAR(curve[0], 2 * (1 + 0.5 * IdealStep(0.6)), 1e-4);
  EXPECT_NEAR(curve[1], 2 * (1 + 0.5 * IdealStep(0.8)), 1e-4);
  // The center has the full factor: 2·(1 + 0.5) = 3.
  EXPECT_EQ(curve[2], 3.0);
  EXPECT_NEAR(curve[6], 2 * (1 + 0.5 * (1 - IdealStep(0.8))), 1e-4);
  for (int i = 7; i < CurvePoints; ++i)
    ASSERT_EQ(curve[i], 2.0) << i;
}

TEST(Shaping, StaysInsideTheCurveAtItsEndsAndIgnoresEmptyWidths) {
  EnvelopeCurve curve = Filled(1);
  AddBump(curve, 256, 10, 1);
  ScaleBump(curve, 256, 10, 1);
  AddPlateau(curve, 0, 10, 1);
  EXPECT_EQ(curve[245], 1.0);
  // Entry 255 has t = 0.9, a step of about 0.976, so the bump makes it about 1.976 and the scaling
  // multiplies by that again.
  EXPECT_GT(curve[255], 1.9) << "the rising half ends at the last entry";
  EXPECT_EQ(curve[9], 2.0);
  EXPECT_EQ(curve[10], 1.0);

  EnvelopeCurve untouched = Filled(1);
  for (int width : {0, -3}) {
    AddBump(untouched, 100, width, 5);
    ScaleBump(untouched, 100, width, 5);
    AddPlateau(untouched, 100, width, 5);
  }
  EXPECT_EQ(untouched, Filled(1));
}

TEST(AddPlateau, RaisesOnlyTheEntriesInsideTheCurve) {
  EnvelopeCurve curve = Filled(0.25);
  // The plateau runs from 254 − 4 = 250 up to but not including 258, and is cut off after entry
  // 255.
  AddPlateau(curve, 254, 4, 1);
  for (int i = 0; i < 250; ++i)
    ASSERT_EQ(curve[i], 0.25) << i;
  for (int i = 250; i < CurvePoints; ++i)
    EXPECT_EQ(curve[i], 1.25) << i;
}

TEST(CurveAt, LimitsTheIndexToTheCurve) {
  EnvelopeCurve curve;
  // Each entry holds its own index, so the value returned tells which entry was read.
  for (int i = 0; i < CurvePoints; ++i)
    curve[i] = i;
  EXPECT_EQ(CurveAt(curve, -1), 0.0);
  EXPECT_EQ(CurveAt(curve, 17), 17.0);
  EXPECT_EQ(CurveAt(curve, 256), 255.0);
}

// A generator asks for a curve at every hit; the fast path hands back what it built before. Every
// split of both shapes at two exponents (more than the fast path keeps) is asked for twice, and each
// answer is the curve built afresh, bit for bit.
TEST(HitCurves, OnBothPathsEveryAnswerIsTheCurveBuiltAfresh) {
  for (const bool fast : {false, true}) {
    SCOPED_TRACE(fast ? "fast path" : "reference path");
    // One engine serves both rounds, so the second meets whatever the first left in it.
    Engine engine(KindGenerators());
    if (fast)
      UseFastPath(engine);
    else
      UseReferencePath(engine);
    for (int round = 0; round < 2; ++round) {
      for (const CurveShape shape : {CurveShape::Bell, CurveShape::Peak}) {
        for (const double exponent : {0.7, 3.0}) {
          // Splits slightly beyond both ends are included: they too must give what the builder
          // gives.
          for (int split = -2; split <= CurvePoints + 2; ++split) {
            EnvelopeCurve expected{}, asked{};
            if (shape == CurveShape::Bell)
              BuildBellCurve(expected, split, exponent);
            else
              BuildPeakCurve(expected, split, exponent);
            // Overwrites the zeros, so an entry the call fails to write cannot pass for a built 0.
            asked.fill(-1.0);
            BuildHitCurve(engine, shape, asked, split, exponent);
            ASSERT_EQ(std::memcmp(asked.data(), expected.data(), sizeof expected), 0)
                << "split " << split << ", exponent " << exponent << ", round " << round;
          }
        }
      }
    }
  }
}

}  // namespace
}  // namespace korvane
