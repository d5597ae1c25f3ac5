#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <memory>
#include <vector>

#include "engine/random.h"
#include "engine/tables.h"
#include "support/sound_hash.h"

namespace korvane {
namespace {

TEST(RandomGenerator, SequenceFromSeedZeroIsTheLinearCongruentialOne) {
  RandomState random;
  SeedRandom(random, 0);
  // state = state · 214013 + 2531011, result = bits 16 … 30.
  const int expected[] = {38, 7719, 21238, 2437, 8855, 11797, 8365, 32285};
  for (int value : expected)
    EXPECT_EQ(NextRandom(random), value);
}

TEST(RandomGenerator, NegativeSeedIsItsBitPattern) {
  RandomState a, b;
  SeedRandom(a, -1);
  b.state = 0xffffffffu;
  for (int i = 0; i < 5; ++i)
    EXPECT_EQ(NextRandom(a), NextRandom(b));
}

TEST(RandomGenerator, DrawsStayInTheirRangesAtTheExtremeDraw) {
  // Find a state whose next draw is 32767 and one whose next draw is 16384.
  RandomState random;
  auto seedFor = [](int wanted) {
    for (uint32_t low = 0; low < 65536; ++low) {
      RandomState probe;
      probe.state = 0;
      const uint32_t target = (static_cast<uint32_t>(wanted) << 16) | low;
      // Invert one step: state = (target − 2531011) · inverse(214013) mod 2^32.
      const uint32_t inverse = 0xCE8E8CEBu;  // 214013 · inverse ≡ 1 (mod 2^32)
      probe.state = (target - 2531011u) * inverse;
      RandomState check = probe;
      if (NextRandom(check) == wanted)
        return probe;
    }
    return RandomState{};
  };
  random = seedFor(32767);
  RandomState copy = random;
  EXPECT_EQ(NextRandom(copy), 32767);
  copy = random;
  EXPECT_EQ(RandomInt(copy, 400), 399) << "the constant lies below 1/32767, so the top draw gives n − 1";
  copy = random;
  EXPECT_EQ(RandomInt(copy, 0), 0);
  copy = random;
  EXPECT_LE(RandomUpTo(copy, 5.0), 5.0);
  random = seedFor(16384);
  copy = random;
  EXPECT_EQ(RandomSign(copy), -1.0);
}

TEST(ShapeFunctions, WorkedValues) {
  EXPECT_EQ(TableSin(0), 0.0);
  EXPECT_EQ(TableSin(M_PI / 2), 1.0) << "reads entry 16383, 1.0 in single precision";
  EXPECT_GT(TableSin(M_PI), 9e-5);
  EXPECT_LT(TableSin(M_PI), 1e-4);
  EXPECT_NEAR(TableSin(-0.001), -0.00096, 1e-5);
  EXPECT_EQ(QuarterSine(1), 1.0);
  EXPECT_EQ(QuarterSine(2), 0.0);
  EXPECT_EQ(QuarterCosineRise(0), 0.0);
  EXPECT_EQ(RaisedCosineStep(0), 0.0);
  EXPECT_EQ(RaisedCosineStep(0.5), 0.5);
  EXPECT_NEAR(RaisedCosineStep(0.4999999), 0.5, 1e-4);
  EXPECT_EQ(RaisedCosineStep(1), 1.0);
  for (double t = 0; t <= 1; t += 0.001)
    EXPECT_GE(RaisedCosineStep(t), 0.0);
  EXPECT_EQ(SignOf(-0.0), 1.0);
  EXPECT_EQ(SignOf(-1e-300), -1.0);
  EXPECT_EQ(ParamLerp(0, 10, 100000), 5.0);
}

TEST(ShapeFunctions, TableValuesTakePartInDoubleArithmetic) {
  // 1 − x is exact in double for every table entry; rounded to single precision it is not, and the
  // curves built from these steps would lose their low bits.
  const auto& sine = SharedTables().sine;
  for (double t : {0.35, 0.4, 0.45, 0.49}) {
    const float cosine = sine[static_cast<int>(t * 32768 + 16383)];
    EXPECT_EQ(1.0 - 2 * RaisedCosineStep(t), static_cast<double>(cosine)) << t;
  }
  for (double t : {0.5, 0.7, 0.9, 0.99}) {
    const float cosine = sine[static_cast<int>(t * 16384 + 16383)];
    EXPECT_EQ(1.0 - QuarterCosineRise(t), static_cast<double>(cosine)) << t;
  }
}

TEST(ParameterScale, ProductsTruncateAsTheDoubleNearestFiveMillionthsGives) {
  EXPECT_EQ(static_cast<int>(2000 - ParamFraction(1980, 170000)), 316);
  EXPECT_EQ(static_cast<int>(2000 - ParamFraction(1800, 170000)), 469);
}

TEST(Tables, BuiltEntries) {
  const Tables& tables = SharedTables();
  EXPECT_EQ(tables.sine[0], 0.0f);
  EXPECT_EQ(tables.sine[16383], 1.0f);
  EXPECT_EQ(tables.pitch[0], 1.0f);
  EXPECT_NEAR(tables.pitch[13000], 8192.0f, 0.01f);
  EXPECT_NEAR(tables.pitch[3700], 13.0f, 0.01f);
  EXPECT_EQ(SharedDftTables().dftCos[0][0], 1.0f);
  EXPECT_EQ(SharedDftTables().dftSin[64][1], static_cast<float>(std::sin(1 * 0.024543692606170234 * 64)));
  EXPECT_EQ(tables.sign[0], -1.0);
  EXPECT_EQ(tables.sign[1], 1.0);
}

// Every entry as the C library's sin and cos and Power gave it on the reference build. Other libraries
// differ in some doubles' last bit, never yet in a float: a library that does changes every sound.
template <typename Rows>
std::vector<float> Flattened(const Rows& rows) {
  std::vector<float> entries;
  for (const auto& row : rows)
    entries.insert(entries.end(), row.begin(), row.end());
  return entries;
}

// The program's sine and pitch tables are the ones the C library's sin and Power compute, float for
// float.
TEST(Tables, TheProgramsTablesAreTheComputedOnes) {
  auto sine = std::make_unique<std::array<float, SineTableSize>>();
  ComputeSineTable(*sine);
  auto pitch = std::make_unique<std::array<float, PitchTableSize>>();
  ComputePitchTable(*pitch);
  const Tables& tables = SharedTables();
  for (int i = 0; i < SineTableSize; ++i)
    ASSERT_EQ(std::bit_cast<uint32_t>(tables.sine[i]), std::bit_cast<uint32_t>((*sine)[i])) << "sine " << i;
  for (int i = 0; i < PitchTableSize; ++i)
    ASSERT_EQ(std::bit_cast<uint32_t>(tables.pitch[i]), std::bit_cast<uint32_t>((*pitch)[i]))
        << "pitch " << i;
}

// A column built on its own is the transform tables' column, float for float.
TEST(Tables, EveryTransformColumnIsTheTablesColumn) {
  const DftTables& tables = SharedDftTables();
  std::array<float, DftSize> sines, cosines;
  for (int n = 0; n < DftSize; ++n) {
    BuildDftColumn(n, sines.data(), cosines.data());
    for (int k = 0; k < DftSize; ++k) {
      ASSERT_EQ(std::bit_cast<uint32_t>(sines[k]), std::bit_cast<uint32_t>(tables.dftSin[k][n]))
          << n << ", " << k;
      ASSERT_EQ(std::bit_cast<uint32_t>(cosines[k]), std::bit_cast<uint32_t>(tables.dftCos[k][n]))
          << n << ", " << k;
    }
  }
}

TEST(Tables, EveryEntryIsThePinnedFloat) {
  const Tables& tables = SharedTables();
  const struct {
    const char* table;
    uint64_t fingerprint, pinned;
  } cases[] = {
      {"sine", Fnv1a64(tables.sine.data(), tables.sine.size()), 0xa1e9533e1f99974eull},
      {"pitch", Fnv1a64(tables.pitch.data(), tables.pitch.size()), 0x56c60879513f49f6ull},
      {"transform sines", Fnv1a64(Flattened(SharedDftTables().dftSin)), 0xc561882bed673d38ull},
      {"transform cosines", Fnv1a64(Flattened(SharedDftTables().dftCos)), 0xcde4da41e1f8732aull},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.fingerprint, c.pinned) << c.table << ": 0x" << std::hex << c.fingerprint;
}

}  // namespace
}  // namespace korvane
