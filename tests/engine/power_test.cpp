// Power gives the reference build's x^y on every platform: the results it gives for every input family
// the sound feeds it are pinned, as are the inputs where other C libraries round otherwise and where the
// reference itself is not correctly rounded. FusedMultiplyAdd rounds once, as a fused operation does.
#include "engine/power.h"
#include "engine/fast/fast_options.h"
#include "engine/power_lanes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "support/math_input_families.h"
#include "support/sound_hash.h"

namespace korvane {
namespace {

// [SECTION] a · b + c rounded once, in integers

// A finite double as sign · magnitude · 2^exponent, the magnitude an integer below 2^53.
struct Exact {
  bool negative = false;
  unsigned __int128 magnitude = 0;
  int exponent = 0;
};

Exact ExactOf(double x) {
  Exact exact;
  exact.negative = std::signbit(x);
  if (x == 0)
    return exact;
  int exponent = 0;
  const double fraction = std::frexp(std::fabs(x), &exponent);
  exact.magnitude = static_cast<uint64_t>(std::ldexp(fraction, 53));
  exact.exponent = exponent - 53;
  return exact;
}

int HighestBit(unsigned __int128 value) {
  int bit = -1;
  for (; value != 0; value >>= 1)
    ++bit;
  return bit;
}

// Moves the top bit to bit 125: two bits of room above for the sum's carry.
void Normalise(Exact& exact) {
  if (exact.magnitude == 0)
    return;
  const int shift = 125 - HighestBit(exact.magnitude);
  exact.magnitude <<= shift;
  exact.exponent -= shift;
}

// The exact a · b + c rounded to the nearest double, ties to even, for finite operands whose result is
// a normal double or zero (the operands Power meets). The product is exact in 106 bits; the smaller
// addend, aligned below the larger, keeps the bits it sheds as one sticky bit, which is exact enough:
// either it loses nothing (an alignment by fewer than 20 places) or the sum keeps more than 70 bits
// below the 53 that are kept.
double MultiplyAddRoundedOnce(double a, double b, double c) {
  const Exact x = ExactOf(a), y = ExactOf(b);
  Exact product{x.negative != y.negative, x.magnitude * y.magnitude, x.exponent + y.exponent};
  Exact addend = ExactOf(c);
  if (product.magnitude == 0 && addend.magnitude == 0)
    return product.negative && addend.negative ? -0.0 : 0.0;
  Normalise(product);
  Normalise(addend);
  Exact larger = product, smaller = addend;
  if (addend.magnitude != 0 &&
      (product.magnitude == 0 || addend.exponent > product.exponent ||
       (addend.exponent == product.exponent && addend.magnitude > product.magnitude)))
    std::swap(larger, smaller);
  const int distance = larger.exponent - smaller.exponent;
  unsigned __int128 aligned = 0;
  if (smaller.magnitude != 0) {
    if (distance >= 127) {
      aligned = 1;
    } else {
      const unsigned __int128 shed =
          smaller.magnitude & ((static_cast<unsigned __int128>(1) << distance) - 1);
      aligned = (smaller.magnitude >> distance) | (shed != 0 ? 1 : 0);
    }
  }
  const unsigned __int128 sum =
      larger.negative == smaller.negative ? larger.magnitude + aligned : larger.magnitude - aligned;
  if (sum == 0)
    return 0.0;
  const int drop = HighestBit(sum) - 52;
  unsigned __int128 kept = sum >> drop;
  const unsigned __int128 rest = sum & ((static_cast<unsigned __int128>(1) << drop) - 1);
  const unsigned __int128 half = static_cast<unsigned __int128>(1) << (drop - 1);
  if (rest > half || (rest == half && (kept & 1) != 0))
    ++kept;
  const double magnitude =
      std::ldexp(static_cast<double>(static_cast<uint64_t>(kept)), larger.exponent + drop);
  return larger.negative ? -magnitude : magnitude;
}

// The results of the reference build's pow (glibc 2.36 on x86-64 with FMA), which Power gives.
TEST(Power, EveryFamilyTheSoundFeedsItGivesThePinnedResults) {
  const struct {
    const char* family;
    uint64_t fingerprint;
  } pinned[] = {
      {"pitch table", 0x40429c38397ddcd7ull},
      {"mix gain", 0x33f9006d99600ab4ull},
      {"band gains", 0x1345c53a8f7774d3ull},
      {"curves: every base", 0x14b7554e4a0facb7ull},
      {"curves: every exponent", 0x16ed29516f8900d2ull},
      {"saturation (sampled)", 0x8dc3ce6fd0655b54ull},
      {"notch (sampled)", 0x7cea8e36d33a0492ull},
  };
  const std::vector<math_families::Family> families = math_families::PowerFamilies(math_families::TestReach);
  ASSERT_EQ(families.size(), std::size(pinned));
  for (size_t f = 0; f < families.size(); ++f) {
    EXPECT_EQ(families[f].name, pinned[f].family);
    std::vector<double> results;
    for (const math_families::Input& input : families[f].inputs)
      results.push_back(Power(input.x, input.y));
    const uint64_t fingerprint = Fnv1a64(results);
    EXPECT_EQ(fingerprint, pinned[f].fingerprint) << families[f].name << ": 0x" << std::hex << fingerprint;
  }
}

// Bits as the reference gives them, also where musl and glibc without FMA give the neighbour, and where
// the neighbour would be the correctly rounded result.
TEST(Power, GivesTheReferenceBitsWhereOtherLibrariesDiffer) {
  const struct {
    const char* what;
    double x, y, expected;
  } cases[] = {
      {"mix gain, the neighbour elsewhere", 0x1p+1, 0x1.605681ecd4aa1p-5, 0x1.07bf30ec98fbbp+0},
      {"band gain, the neighbour elsewhere", 0x1.f8f47304039adp-5, 0x1.ccccccccccccdp+1,
       0x1.7124c45f0ea67p-15},
      {"curve, the neighbour elsewhere", 0x1.3bcp-15, 0x1.1e67a0f9096bcp+3, 0x1.5f43b2fb2e81dp-132},
      {"curve near 1, the neighbour elsewhere", 0x1.c8bcbf8p-2, 0x1.f212d77318fc6p-9, 0x1.fe6e7d64f0afbp-1},
      {"mix gain, not correctly rounded", 0x1p+1, 0x1.906cca2db61bbp-7, 0x1.022d76e731695p+0},
      {"band gain, not correctly rounded", 0x1.f212d77318fc6p-10, 0x1.ccccccccccccdp+1,
       0x1.5f5a2f87287ebp-33},
      {"saturation, not correctly rounded", 0x1.d88e1d713947fp-1, 0x1.89465e8922531p+1, 0x1.9037593022c6bp-1},
      {"exact power of two", 2, 10, 1024},
      {"exact square root", 9, 0.5, 3},
      {"negative base, odd exponent", -2, 3, -8},
      {"negative base, even exponent", -2, 4, 16},
      {"exponent below 2^-65", 3, 0x1p-70, 1},
      {"result in the subnormal range", 2, -1074, 0x1p-1074},
      {"integer exponent, subnormal result", 0x1.8p-1, 2500, 0x0.00015342d132cp-1022},
      {"result rounded into the subnormal range", 0x1.8p-1, 0x1.360999999999ap+11, 0x0.017f57b4f445bp-1022},
      {"subnormal base", 0x1p-1070, 0.5, 0x1p-535},
      {"overflow", 10, 308.5, HUGE_VAL},
      {"underflow", 2, -1080, 0},
      {"negative overflow", -10, 309, -HUGE_VAL},
  };
  for (const auto& c : cases) {
    const double result = Power(c.x, c.y);
    EXPECT_EQ(BitsOf(result), BitsOf(c.expected)) << c.what << ": " << std::hexfloat << result;
  }
}

TEST(Power, SpecialValuesAsCsPowGivesThem) {
  const double inf = HUGE_VAL, nan = std::numeric_limits<double>::quiet_NaN();
  const struct {
    double x, y, expected;
  } cases[] = {
      {nan, 0, 1},  {1, nan, 1},      {-1, inf, 1},     {-1, -inf, 1},    {0.5, inf, 0},   {2, inf, inf},
      {2, -inf, 0}, {0.5, -inf, inf}, {0, -1, inf},     {-0.0, -1, -inf}, {-0.0, 3, -0.0}, {-0.0, 2, 0},
      {inf, -1, 0}, {-inf, 3, -inf},  {-inf, -3, -0.0}, {inf, 0.5, inf},  {0, 0.5, 0},
  };
  for (const auto& c : cases) {
    const double result = Power(c.x, c.y);
    EXPECT_EQ(BitsOf(result), BitsOf(c.expected)) << c.x << " ^ " << c.y << " = " << result;
  }
  EXPECT_TRUE(std::isnan(Power(nan, 1)));
  EXPECT_TRUE(std::isnan(Power(2, nan)));
  EXPECT_TRUE(std::isnan(Power(-2, 0.5)));
}

// Where this platform's pow is the reference one (as on x86-64 glibc with FMA), every input agrees,
// throughout the whole range of doubles.
TEST(Power, AgreesBitForBitWithTheReferencePow) {
  // Volatile, so that the compiler does not compute this pow itself, correctly rounded.
  volatile double two = 2, exponent = 0x1.605681ecd4aa1p-5;
  if (std::pow(two, exponent) != 0x1.07bf30ec98fbbp+0)
    GTEST_SKIP() << "this C library's pow rounds otherwise than the reference";
  corpus_detail::CorpusRandom random{0x706f776572ull};
  int differing = 0;
  for (int i = 0; i < 1000000; ++i) {
    double x, y;
    const uint64_t a = random.Next(), b = random.Next();
    switch (i % 3) {
      case 0:  // any bits at all: specials, negatives, subnormals, huge values
        std::memcpy(&x, &a, sizeof x);
        std::memcpy(&y, &b, sizeof y);
        break;
      case 1:  // a base in [2^-20, 2^20], an exponent in ±40
        x = std::ldexp(0.5 + static_cast<double>(a >> 11) * 0x1p-54, static_cast<int>(b % 41) - 20);
        y = (static_cast<double>(b >> 11) * 0x1p-53 - 0.5) * 80;
        break;
      default:  // the sound's bases in [0, 1] and exponents in [0, 40]
        x = static_cast<double>(a >> 11) * 0x1p-53;
        y = static_cast<double>(b >> 11) * 0x1p-53 * 40;
        break;
    }
    const double expected = std::pow(x, y), result = Power(x, y);
    if (BitsOf(result) != BitsOf(expected) && !(std::isnan(result) && std::isnan(expected))) {
      if (++differing <= 5)
        ADD_FAILURE() << std::hexfloat << x << " ^ " << y << ": " << result << ", the reference " << expected;
    }
  }
  EXPECT_EQ(differing, 0);
}

// PowersOf gives Power's bits for each value, in each of its builds (the fused one with the
// processor's own fused multiply-add against Power's emulated one) and whichever path a group of
// values takes: the sound's families, groups where one value needs a special case (zero, negative,
// subnormal, infinite or NaN bases, results that overflow or vanish), every count up to past two
// groups, in place, and any bits at all.
enum class PowersBuild { Narrow, Wide, Fused };

class PowersOfBuild : public ::testing::TestWithParam<PowersBuild> {};

TEST_P(PowersOfBuild, GivesPowersBitsForEachValue) {
  const PowersBuild build = GetParam();
  if (build == PowersBuild::Wide && !ProcessorHasWideLanes())
    GTEST_SKIP() << "this processor has no AVX2";
  if (build == PowersBuild::Fused && !ProcessorHasFusedMultiplyAdd())
    GTEST_SKIP() << "this processor has no FMA";
  const auto powersOf = build == PowersBuild::Fused  ? PowersOfFused
                        : build == PowersBuild::Wide ? PowersOfWide
                                                     : PowersOfNarrow;
  const auto expectSame = [powersOf](const std::vector<double>& bases, double y, const std::string& what) {
    std::vector<double> out(bases.size()), inPlace = bases;
    powersOf(bases.data(), y, out.data(), static_cast<int>(bases.size()));
    powersOf(inPlace.data(), y, inPlace.data(), static_cast<int>(inPlace.size()));
    int differing = 0;
    for (size_t i = 0; i < bases.size(); ++i) {
      const uint64_t expected = BitsOf(Power(bases[i], y));
      if ((BitsOf(out[i]) != expected || BitsOf(inPlace[i]) != expected) && ++differing <= 3)
        ADD_FAILURE() << what << ", value " << i << ": " << std::hexfloat << bases[i] << " ^ " << y << " = "
                      << out[i] << " and in place " << inPlace[i] << ", Power " << Power(bases[i], y);
    }
    EXPECT_EQ(differing, 0) << what;
  };
  // The families, each run of values that share an exponent taken as one call.
  for (const math_families::Family& family : math_families::PowerFamilies(math_families::TestReach)) {
    std::vector<double> bases;
    for (size_t i = 0; i < family.inputs.size(); ++i) {
      bases.push_back(family.inputs[i].x);
      if (i + 1 == family.inputs.size() || family.inputs[i + 1].y != family.inputs[i].y) {
        expectSame(bases, family.inputs[i].y, family.name);
        bases.clear();
      }
    }
  }
  const double inf = HUGE_VAL, nan = std::numeric_limits<double>::quiet_NaN();
  const double odd[] = {0,
                        -0.0,
                        -0.5,
                        -2,
                        0x1p-1070,
                        inf,
                        -inf,
                        nan,
                        1,
                        0x1.0000000000001p+0,
                        0x1.fffffffffffffp-1,
                        0x1p-1022,
                        0x1.fffffffffffffp+1023};
  const double exponents[] = {2.5, -3, 40, 1e-5, -0x1p-60, 1e-30, 0x1p-70, 0x1p70, 1500, -1500, 0, inf, nan};
  corpus_detail::CorpusRandom random{0x706f7773ull};
  for (double y : exponents) {
    for (double special : odd) {
      for (int count = 0; count <= 17; ++count) {
        std::vector<double> bases;
        for (int i = 0; i < count; ++i)
          bases.push_back(static_cast<double>(random.Next() >> 11) * 0x1p-53 * 4);
        if (count > 0)
          bases[random.Between(0, count - 1)] = special;
        expectSame(bases, y, "a special value among " + std::to_string(count));
      }
    }
  }
  // Any bits at all, in calls of 64.
  for (int call = 0; call < 2000; ++call) {
    std::vector<double> bases(64);
    for (double& base : bases) {
      const uint64_t bits = random.Next();
      std::memcpy(&base, &bits, sizeof base);
    }
    const double y = (static_cast<double>(random.Next() >> 11) * 0x1p-53 - 0.5) * 80;
    expectSame(bases, y, "random bits");
  }
}

INSTANTIATE_TEST_SUITE_P(Builds, PowersOfBuild,
                         ::testing::Values(PowersBuild::Narrow, PowersBuild::Wide, PowersBuild::Fused),
                         [](const ::testing::TestParamInfo<PowersBuild>& info) {
                           return info.param == PowersBuild::Fused  ? "Fused"
                                  : info.param == PowersBuild::Wide ? "Wide"
                                                                    : "Narrow";
                         });

TEST(FusedMultiplyAdd, RoundsOnceAsTheFusedOperationDoes) {
  const struct {
    const char* what;
    double a, b, c;
  } cases[] = {
      {"the exact error of a product", 0x1.fffffffffffffp-1, 0x1.0000000000001p+0, -0x1p+0},
      {"a product's error with its rounded product", 0x1.5555555555555p-2, 3, -1},
      {"a tie broken by the low part", 0x1.0000000000001p+0, 0x1.8p-53, 1},
      {"a sum exactly halfway", 0x1p-53, 1, 1},
      {"a sum just above halfway", 0x1.0000000000001p-53, 1, 1},
      {"cancellation to a tiny remainder", 0x1.6a09e667f3bcdp+0, 0x1.6a09e667f3bcdp+0, -2},
      {"the smaller addend dominated", 0x1p-100, 0x1p-100, 1},
      {"exact zero", 3, 0.5, -1.5},
      {"opposite signs, large and small", -0x1.23456789abcdefp+10, 0x1.fedcba987654p-3, 0x1.8p+7},
      // A tie of the sum that only the product's tiny error breaks, upwards, downwards, and below zero:
      // the low parts' sum must be rounded towards that error.
      {"a tie broken upwards far below", 0x1.0000000000001p+0, 0x1.fffffffffffffp-54, 1},
      {"a tie broken downwards far below", 0x1.0000000000001p+0, 0x1.ffffffffffffep-54, 1},
      {"a negative tie broken far below", -0x1.0000000000001p+0, 0x1.fffffffffffffp-54, -1},
  };
  for (const auto& c : cases) {
    const double result = FusedMultiplyAdd(c.a, c.b, c.c);
    EXPECT_EQ(BitsOf(result), BitsOf(MultiplyAddRoundedOnce(c.a, c.b, c.c)))
        << c.what << ": " << std::hexfloat << result;
    // And in every lane of Power's lanes, the others holding the other cases.
    for (int lane = 0; lane < Lanes; ++lane) {
      Doubles a, b, addend;
      for (int p = 0; p < Lanes; ++p) {
        const auto& other = cases[(&c - cases + p - lane + std::size(cases)) % std::size(cases)];
        a[p] = other.a, b[p] = other.b, addend[p] = other.c;
      }
      const Doubles lanes = ExactMultiplyAdd(a, b, addend);
      EXPECT_EQ(BitsOf(lanes[lane]), BitsOf(result)) << c.what << ", lane " << lane;
    }
  }
  // Operands as Power meets them: moderate magnitudes, every sign, sums that cancel.
  corpus_detail::CorpusRandom random{0x666d61ull};
  int differing = 0, differingLanes = 0;
  Doubles as, bs, cs, expectedLanes;
  for (int i = 0; i < 1000000; ++i) {
    const double a =
        std::ldexp(static_cast<double>(random.Next() >> 11) * 0x1p-53 - 0.5, random.Between(-60, 60));
    const double b =
        std::ldexp(static_cast<double>(random.Next() >> 11) * 0x1p-53 - 0.5, random.Between(-60, 60));
    const double c = i % 2 ? -(a * b) * (1 + random.Between(-3, 3) * 0x1p-52)
                           : std::ldexp(static_cast<double>(random.Next() >> 11) * 0x1p-53 - 0.5,
                                        random.Between(-120, 60));
    const double expected = MultiplyAddRoundedOnce(a, b, c);
    differing += BitsOf(FusedMultiplyAdd(a, b, c)) != BitsOf(expected);
    const int lane = i % Lanes;
    as[lane] = a, bs[lane] = b, cs[lane] = c, expectedLanes[lane] = expected;
    if (lane == Lanes - 1) {
      const Doubles lanes = ExactMultiplyAdd(as, bs, cs);
      for (int p = 0; p < Lanes; ++p)
        differingLanes += BitsOf(lanes[p]) != BitsOf(expectedLanes[p]);
    }
  }
  EXPECT_EQ(differing, 0);
  EXPECT_EQ(differingLanes, 0);
}

}  // namespace
}  // namespace korvane
