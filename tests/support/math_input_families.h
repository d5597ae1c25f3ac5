// The inputs the sound feeds sin, cos and its powers, family by family, built by the same arithmetic as
// the sound's own: the tables' angles and exponents, every mix gain and band gain, and the curves' and
// the saturator's (base, exponent) pairs. The enumerable families are whole; the curves pair every base
// of every split with a spread of each exponent mapping, and every exponent with a few bases; the
// saturator's bases are drawn as a mix over its peak draws them.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/curves.h"
#include "engine/tables.h"
#include "support/composition_corpus.h"

namespace korvane::math_families {

enum class Function : uint8_t { Pow, Sin, Cos };

struct Input {
  double x, y;  // y is 0 for sin and cos
};

struct Family {
  std::string name;
  Function function;
  bool singleResult;  // the sound keeps the result rounded to float
  std::vector<Input> inputs;
};

// How far the sampled families reach.
struct Reach {
  int parametersPerMapping;  // exponents of each mapping paired with every curve base
  int basesPerExponent;      // curve bases paired with every exponent of every mapping
  int saturationDraws;
};

constexpr Reach WholeReach{24, 6, 2000000};
constexpr Reach TestReach{2, 1, 200000};

constexpr double SineTableStep = 9.58737992401123e-05;  // as the tables build them
constexpr double DftStep = 0.024543692606170234;

inline std::vector<double> SampledParameters(int count) {
  std::vector<double> values = {0, 200000, 100000, 1, 199999};
  values.resize(std::min<size_t>(values.size(), static_cast<size_t>(count)));
  corpus_detail::CorpusRandom random{0x70726f6265ull};
  while (static_cast<int>(values.size()) < count)
    values.push_back(random.Below(200001));
  return values;
}

// Every base that BuildBellCurve and BuildPeakCurve raise to their exponent, for every split.
inline std::vector<double> CurveBases() {
  std::vector<double> bases;
  for (int split = 0; split <= CurvePoints; ++split) {
    if (split != 0) {
      const double step = 1.0 / split;
      for (int i = 0; i < split && i < CurvePoints; ++i) {
        bases.push_back(RaisedCosineStep(i * step));
        bases.push_back(QuarterCosineRise(i * step));
      }
    }
    if (split < CurvePoints) {
      const double step = 1.0 / (CurvePoints - split);
      for (int i = split; i < CurvePoints; ++i) {
        bases.push_back(1 - RaisedCosineStep((i - split) * step));
        bases.push_back(1 - QuarterSine((i - split) * step));
      }
    }
  }
  std::sort(bases.begin(), bases.end());
  bases.erase(std::unique(bases.begin(), bases.end()), bases.end());
  return bases;
}

// The curves' exponent mappings, each of a parameter p.
inline std::vector<std::function<double(double)>> CurveExponentMappings() {
  return {
      [](double p) { return ParamLerp(0, 10, p); },          // Vol, Metal
      [](double p) { return ParamLerp(0, 11, p); },          // Metal's rattle
      [](double p) { return ParamFraction(5, p); },          // time exponent of the mode banks
      [](double p) { return ParamFraction(8, p); },          // Swing
      [](double p) { return ParamFraction(10, p); },         // Wood, Explosion
      [](double p) { return 0.1 + ParamFraction(7.9, p); },  // spectral exponent of the mode banks
  };
}

inline Family TableFamily(const char* name, Function function, int count, std::function<Input(int)> input) {
  Family family{name, function, true, {}};
  for (int i = 0; i < count; ++i)
    family.inputs.push_back(input(i));
  return family;
}

inline std::vector<Family> CurveFamilies(const Reach& reach) {
  const std::vector<double> bases = CurveBases();
  const auto mappings = CurveExponentMappings();
  Family byBase{"curves: every base", Function::Pow, false, {}};
  const std::vector<double> parameters = SampledParameters(reach.parametersPerMapping);
  for (double base : bases) {
    byBase.inputs.push_back({base, 1});
    byBase.inputs.push_back({base, 2});
    for (const auto& mapping : mappings)
      for (double p : parameters)
        byBase.inputs.push_back({base, mapping(p)});
  }
  Family byExponent{"curves: every exponent", Function::Pow, false, {}};
  corpus_detail::CorpusRandom pick{0x6261736573ull};
  std::vector<double> fewBases;
  for (int i = 0; i < reach.basesPerExponent; ++i)
    fewBases.push_back(bases[pick.Below(static_cast<int>(bases.size()))]);
  for (const auto& mapping : mappings)
    for (int p = 0; p <= 200000; ++p)
      for (double base : fewBases)
        byExponent.inputs.push_back({base, mapping(p)});
  return {byBase, byExponent};
}

// The saturator's pow: 1 − |y|/2 for a mix value y over its peak, to the drive's exponent. Its bases
// are any double in [0.5, 1].
inline Family SaturationFamily(const Reach& reach) {
  Family saturation{"saturation (sampled)", Function::Pow, false, {}};
  corpus_detail::CorpusRandom draw{0x7361747572ull};
  const std::function<double(double)> drives[] = {
      [](double p) { return ParamLerp(1, 40, p); },       // Vol
      [](double p) { return 1 + ParamFraction(39, p); },  // Magic
  };
  for (int i = 0; i < reach.saturationDraws; ++i) {
    const double y = static_cast<double>(draw.Next() >> 11) * 0x1p-53;
    saturation.inputs.push_back({1 - y / 2, drives[i & 1](draw.Below(200001))});
  }
  return saturation;
}

// The notch comb's pow: 1 − entry, any value in [0, 1], to 1 + 7·p13/200000.
inline Family NotchFamily(const Reach& reach) {
  Family notch{"notch (sampled)", Function::Pow, false, {}};
  corpus_detail::CorpusRandom draw{0x6e6f746368ull};
  for (int i = 0; i < reach.saturationDraws / 4; ++i) {
    const double entry = static_cast<double>(draw.Next() >> 11) * 0x1p-53;
    notch.inputs.push_back({1 - entry, 1 + ParamFraction(7, draw.Below(200001))});
  }
  return notch;
}

// The families of the sound's powers.
inline std::vector<Family> PowerFamilies(const Reach& reach) {
  std::vector<Family> families;
  families.push_back(TableFamily("pitch table", Function::Pow, PitchTableSize, [](int i) {
    return Input{2.0, i * 0.001};
  }));
  Family mixGain{"mix gain", Function::Pow, false, {}};
  for (int volume = 1; volume <= 200000; ++volume)
    mixGain.inputs.push_back({2.0, (volume * 0.001) * 0.005});
  families.push_back(std::move(mixGain));
  Family bandGain{"band gains", Function::Pow, false, {}};
  for (int p = 0; p <= 200000; ++p)
    bandGain.inputs.push_back({ParamLerp(0, 2, p), 3.6});
  families.push_back(std::move(bandGain));
  for (Family& curves : CurveFamilies(reach))
    families.push_back(std::move(curves));
  families.push_back(SaturationFamily(reach));
  families.push_back(NotchFamily(reach));
  return families;
}

// The families of sin and cos: the tables' fixed angles.
inline std::vector<Family> TrigonometricFamilies() {
  std::vector<Family> families;
  families.push_back(TableFamily("sine table", Function::Sin, SineTableSize, [](int i) {
    return Input{i * SineTableStep, 0};
  }));
  families.push_back(TableFamily("transform sines", Function::Sin, DftSize * DftSize, [](int i) {
    return Input{(i % DftSize) * DftStep * (i / DftSize), 0};
  }));
  families.push_back(TableFamily("transform cosines", Function::Cos, DftSize * DftSize, [](int i) {
    return Input{(i % DftSize) * DftStep * (i / DftSize), 0};
  }));
  return families;
}

}  // namespace korvane::math_families
