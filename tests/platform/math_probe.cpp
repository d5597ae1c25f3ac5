// What the sound asks of the C library's sin, cos and pow, on this platform.
//
//   korvane_math_probe write FILE     the results of every input family below, written to FILE
//   korvane_math_probe compare FILE   the same results computed here, compared with FILE (written on
//                                     another platform): one line per family, then each difference
//   korvane_math_probe trace          every corpus entry rendered on one thread while each sin, cos and
//                                     pow the sound calls is recorded: per entry the number of calls,
//                                     a fingerprint of their inputs and results, and of the WAV bytes
//   korvane_math_probe calls INDEX    each call of corpus entry INDEX: caller, inputs and result
//   korvane_math_probe judge          (built with MPFR) each family against the correctly rounded
//                                     result, and every call of every corpus entry likewise
//   korvane_math_probe round          (built with MPFR) lines "pow|sin|cos X Y" (hex floats) on
//                                     standard input, each answered with its correctly rounded result
//
// The program is linked with --wrap for sin, cos, sincos and pow, so that the calls inside the sound
// core come through the recorder. Exit status 0, or 1 when a comparison found a difference.
#include <unistd.h>

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "document/parameter_file.h"
#include "document/sound_document.h"
#include "document/wav_export.h"
#include "engine/engine.h"
#include "engine/render.h"
#include "engine/tables.h"
#include "support/composition_corpus.h"
#include "support/sound_hash.h"

#ifdef KORVANE_WITH_MPFR
#include <mpfr.h>
#endif

extern "C" {
double __real_pow(double, double);
double __real_sin(double);
double __real_cos(double);
void __real_sincos(double, double*, double*);
}

namespace korvane {
namespace {

// [SECTION] The recorder

enum class Function : uint8_t { Pow, Sin, Cos };

const char* NameOf(Function function) {
  switch (function) {
    case Function::Pow:
      return "pow";
    case Function::Sin:
      return "sin";
    default:
      return "cos";
  }
}

struct Call {
  Function function;
  double x, y, result;
  const void* caller;
};

struct Recorder {
  bool on = false;
  bool keep = false;  // every call kept, not only counted and fingerprinted
  uint64_t count = 0;
  uint64_t fingerprint = 14695981039346656037ull;
  std::vector<Call> calls;
};

Recorder& TheRecorder() {
  static Recorder recorder;
  return recorder;
}

void Record(Function function, double x, double y, double result, const void* caller) {
  Recorder& recorder = TheRecorder();
  if (!recorder.on)
    return;
  ++recorder.count;
  const double fields[] = {static_cast<double>(function), x, y, result};
  for (double field : fields) {
    uint64_t bits;
    std::memcpy(&bits, &field, sizeof bits);
    for (int byte = 0; byte < 8; ++byte) {
      recorder.fingerprint ^= (bits >> (8 * byte)) & 0xff;
      recorder.fingerprint *= 1099511628211ull;
    }
  }
  if (recorder.keep)
    recorder.calls.push_back({function, x, y, result, caller});
}

}  // namespace
}  // namespace korvane

extern "C" {
double __wrap_pow(double x, double y) {
  const double result = __real_pow(x, y);
  korvane::Record(korvane::Function::Pow, x, y, result, __builtin_return_address(0));
  return result;
}
double __wrap_sin(double x) {
  const double result = __real_sin(x);
  korvane::Record(korvane::Function::Sin, x, 0, result, __builtin_return_address(0));
  return result;
}
double __wrap_cos(double x) {
  const double result = __real_cos(x);
  korvane::Record(korvane::Function::Cos, x, 0, result, __builtin_return_address(0));
  return result;
}
void __wrap_sincos(double x, double* sine, double* cosine) {
  __real_sincos(x, sine, cosine);
  korvane::Record(korvane::Function::Sin, x, 0, *sine, __builtin_return_address(0));
  korvane::Record(korvane::Function::Cos, x, 0, *cosine, __builtin_return_address(0));
}
}

namespace korvane {
namespace {

// [SECTION] The input families
//
// Each family is a list of inputs the sound feeds one function, built by the same arithmetic as the
// sound's own. The enumerable ones are whole; the curves' (base, exponent) pairs are every base of every
// split against a spread of each exponent mapping, and every exponent against a few bases.

struct Input {
  double x, y;
};

struct Family {
  std::string name;
  Function function;
  bool singleResult;  // the sound keeps the result rounded to float
  std::vector<Input> inputs;
};

constexpr double SineTableStep = 9.58737992401123e-05;
constexpr double DftStep = 0.024543692606170234;

std::vector<double> SampledParameters(int count) {
  std::vector<double> values = {0, 1, 100000, 199999, 200000};
  corpus_detail::CorpusRandom random{0x70726f6265ull};
  while (static_cast<int>(values.size()) < count)
    values.push_back(random.Below(200001));
  return values;
}

// Every base that BuildBellCurve and BuildPeakCurve raise to their exponent, for every split.
std::vector<double> CurveBases() {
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

// The curves' exponent mappings, each at parameter p.
std::vector<std::function<double(double)>> CurveExponentMappings() {
  return {
      [](double p) { return ParamLerp(0, 10, p); },          // Vol, Metal
      [](double p) { return ParamLerp(0, 11, p); },          // Metal's rattle
      [](double p) { return ParamFraction(5, p); },          // time exponent of the mode banks
      [](double p) { return ParamFraction(8, p); },          // Swing
      [](double p) { return ParamFraction(10, p); },         // Wood, Explosion
      [](double p) { return 0.1 + ParamFraction(7.9, p); },  // spectral exponent of the mode banks
  };
}

std::vector<Family> BuildFamilies() {
  std::vector<Family> families;
  Family sine{"sine table", Function::Sin, true, {}};
  for (int i = 0; i < SineTableSize; ++i)
    sine.inputs.push_back({i * SineTableStep, 0});
  families.push_back(std::move(sine));

  Family pitch{"pitch table", Function::Pow, true, {}};
  for (int i = 0; i < PitchTableSize; ++i)
    pitch.inputs.push_back({2.0, i * 0.001});
  families.push_back(std::move(pitch));

  Family dftSin{"transform sines", Function::Sin, true, {}};
  Family dftCos{"transform cosines", Function::Cos, true, {}};
  for (int k = 0; k < DftSize; ++k) {
    for (int n = 0; n < DftSize; ++n) {
      dftSin.inputs.push_back({n * DftStep * k, 0});
      dftCos.inputs.push_back({n * DftStep * k, 0});
    }
  }
  families.push_back(std::move(dftSin));
  families.push_back(std::move(dftCos));

  Family mixGain{"mix gain", Function::Pow, false, {}};
  for (int volume = 1; volume <= 200000; ++volume)
    mixGain.inputs.push_back({2.0, (volume * 0.001) * 0.005});
  families.push_back(std::move(mixGain));

  Family bandGain{"band gains", Function::Pow, false, {}};
  for (int p = 0; p <= 200000; ++p)
    bandGain.inputs.push_back({ParamLerp(0, 2, p), 3.6});
  families.push_back(std::move(bandGain));

  const std::vector<double> bases = CurveBases();
  const auto mappings = CurveExponentMappings();
  Family curvesByBase{"curves: every base", Function::Pow, false, {}};
  const std::vector<double> fewParameters = SampledParameters(24);
  for (double base : bases) {
    curvesByBase.inputs.push_back({base, 1});
    curvesByBase.inputs.push_back({base, 2});
    for (const auto& mapping : mappings)
      for (double p : fewParameters)
        curvesByBase.inputs.push_back({base, mapping(p)});
  }
  families.push_back(std::move(curvesByBase));

  Family curvesByExponent{"curves: every exponent", Function::Pow, false, {}};
  corpus_detail::CorpusRandom pick{0x6261736573ull};
  std::vector<double> fewBases;
  for (int i = 0; i < 6; ++i)
    fewBases.push_back(bases[pick.Below(static_cast<int>(bases.size()))]);
  for (const auto& mapping : mappings)
    for (int p = 0; p <= 200000; ++p)
      for (double base : fewBases)
        curvesByExponent.inputs.push_back({base, mapping(p)});
  families.push_back(std::move(curvesByExponent));

  // The saturator's pow: 1 − |y|/2 for a mix value y over its peak, to the drive's exponent. The bases
  // are drawn as the mix draws them: any double in [0.5, 1].
  Family saturation{"saturation (sampled)", Function::Pow, false, {}};
  corpus_detail::CorpusRandom draw{0x7361747572ull};
  const std::vector<std::function<double(double)>> drives = {
      [](double p) { return ParamLerp(1, 40, p); },       // Vol
      [](double p) { return 1 + ParamFraction(39, p); },  // Magic
  };
  for (int i = 0; i < 2000000; ++i) {
    const double y = static_cast<double>(draw.Next() >> 11) * 0x1p-53;
    saturation.inputs.push_back({1 - y / 2, drives[i & 1](draw.Below(200001))});
  }
  families.push_back(std::move(saturation));
  return families;
}

double Evaluate(Function function, const Input& input) {
  switch (function) {
    case Function::Pow:
      return std::pow(input.x, input.y);
    case Function::Sin:
      return std::sin(input.x);
    default:
      return std::cos(input.x);
  }
}

std::vector<double> Results(const Family& family) {
  std::vector<double> results;
  results.reserve(family.inputs.size());
  for (const Input& input : family.inputs)
    results.push_back(Evaluate(family.function, input));
  return results;
}

bool SameBits(double a, double b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

// Where the sound rounds to float, only the float matters.
bool SameForTheSound(const Family& family, double a, double b) {
  if (family.singleResult)
    return static_cast<float>(a) == static_cast<float>(b);
  return SameBits(a, b);
}

int WriteFamilies(const char* path) {
  std::ofstream out(path, std::ios::binary);
  for (const Family& family : BuildFamilies()) {
    const std::vector<double> results = Results(family);
    out.write(reinterpret_cast<const char*>(results.data()),
              static_cast<std::streamsize>(results.size() * sizeof(double)));
  }
  return out.good() ? 0 : 2;
}

void PrintDifference(const Family& family, size_t index, double here, double there) {
  const Input& input = family.inputs[index];
  std::printf("  %s %a %a: here %a, there %a%s\n", NameOf(family.function), input.x, input.y, here, there,
              SameForTheSound(family, here, there) ? " (the same as float)" : "");
}

int CompareFamilies(const char* path) {
  std::ifstream in(path, std::ios::binary);
  const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  size_t offset = 0;
  int status = 0;
  for (const Family& family : BuildFamilies()) {
    const std::vector<double> results = Results(family);
    if (offset + results.size() * sizeof(double) > bytes.size()) {
      std::printf("%s: %s holds too few results\n", family.name.c_str(), path);
      return 2;
    }
    std::vector<size_t> differing;
    int audible = 0;
    for (size_t i = 0; i < results.size(); ++i) {
      double there;
      std::memcpy(&there, bytes.data() + offset + i * sizeof(double), sizeof there);
      if (!SameBits(results[i], there)) {
        differing.push_back(i);
        audible += !SameForTheSound(family, results[i], there);
      }
    }
    std::printf("%-24s %9zu inputs %6zu differ", family.name.c_str(), results.size(), differing.size());
    if (family.singleResult)
      std::printf(" (%d as float)", audible);
    std::printf("\n");
    for (size_t shown = 0; shown < differing.size() && shown < 20; ++shown) {
      double there;
      std::memcpy(&there, bytes.data() + offset + differing[shown] * sizeof(double), sizeof there);
      PrintDifference(family, differing[shown], results[differing[shown]], there);
    }
    if (!differing.empty())
      status = 1;
    offset += results.size() * sizeof(double);
  }
  return status;
}

// [SECTION] The corpus, traced

struct TracedEntry {
  uint64_t calls, fingerprint, wav;
};

std::string ScratchPath(const char* name) {
  const char* directory = std::getenv("TMPDIR");
  return std::string(directory ? directory : "/tmp") + "/korvane-math-probe-" + std::to_string(getpid()) +
         "-" + name;
}

TracedEntry TraceEntry(int index, bool keep) {
  const std::string krva = ScratchPath("entry.krva"), wav = ScratchPath("entry.wav");
  const std::vector<uint8_t> file = CorpusParameterFile(index);
  std::ofstream(krva, std::ios::binary)
      .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
  // A fresh engine per entry: its tables' calls come first in every entry's trace.
  Recorder& recorder = TheRecorder();
  recorder = Recorder{};
  recorder.on = true;
  recorder.keep = keep;
  TracedEntry traced{};
  {
    Engine engine;
    SoundDocument document;
    if (LoadParameterFile(document, krva, LoadMode::Replace) == LoadResult::Loaded) {
      document.soloMode = false;
      document.mixStale = true;
      RenderAndMix(document, engine);
      std::remove(wav.c_str());
      if (WriteWav(wav, BuildWavHeader(), engine.pcmBuffer.data()) == ExportResult::Written) {
        std::ifstream written(wav, std::ios::binary);
        const std::vector<char> bytes((std::istreambuf_iterator<char>(written)),
                                      std::istreambuf_iterator<char>());
        traced.wav = Fnv1a64(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
      }
    }
  }
  recorder.on = false;
  traced.calls = recorder.count;
  traced.fingerprint = recorder.fingerprint;
  std::remove(krva.c_str());
  std::remove(wav.c_str());
  return traced;
}

int TraceCorpus() {
  for (int index = 0; index < CorpusSize; ++index) {
    const TracedEntry traced = TraceEntry(index, false);
    std::printf("%d %" PRIu64 " %016" PRIx64 " %016" PRIx64 "\n", index, traced.calls, traced.fingerprint,
                traced.wav);
  }
  return 0;
}

int PrintCalls(int index) {
  TraceEntry(index, true);
  for (const Call& call : TheRecorder().calls)
    std::printf("%p %s %a %a %a\n", call.caller, NameOf(call.function), call.x, call.y, call.result);
  return 0;
}

// [SECTION] The correctly rounded results

#ifdef KORVANE_WITH_MPFR
// The double nearest to the exact value. Every input and result of the sound lies in the normal range.
double CorrectlyRounded(Function function, double x, double y) {
  mpfr_t a, b, r;
  mpfr_inits2(53, a, b, r, static_cast<mpfr_ptr>(nullptr));
  mpfr_set_d(a, x, MPFR_RNDN);
  mpfr_set_d(b, y, MPFR_RNDN);
  switch (function) {
    case Function::Pow:
      mpfr_pow(r, a, b, MPFR_RNDN);
      break;
    case Function::Sin:
      mpfr_sin(r, a, MPFR_RNDN);
      break;
    default:
      mpfr_cos(r, a, MPFR_RNDN);
      break;
  }
  const double result = mpfr_get_d(r, MPFR_RNDN);
  mpfr_clears(a, b, r, static_cast<mpfr_ptr>(nullptr));
  return result;
}

int JudgeFamilies() {
  for (const Family& family : BuildFamilies()) {
    const std::vector<double> results = Results(family);
    std::vector<size_t> wrong;
    int audible = 0;
    for (size_t i = 0; i < results.size(); ++i) {
      const double exact = CorrectlyRounded(family.function, family.inputs[i].x, family.inputs[i].y);
      if (!SameBits(results[i], exact)) {
        wrong.push_back(i);
        audible += !SameForTheSound(family, results[i], exact);
      }
    }
    std::printf("%-24s %9zu inputs %6zu not correctly rounded", family.name.c_str(), results.size(),
                wrong.size());
    if (family.singleResult)
      std::printf(" (%d as float)", audible);
    std::printf("\n");
    for (size_t shown = 0; shown < wrong.size() && shown < 10; ++shown) {
      const Input& input = family.inputs[wrong[shown]];
      std::printf("  %s %a %a: here %a, correctly rounded %a\n", NameOf(family.function), input.x, input.y,
                  results[wrong[shown]], CorrectlyRounded(family.function, input.x, input.y));
    }
  }
  return 0;
}

int JudgeCorpus() {
  std::map<const void*, std::pair<uint64_t, uint64_t>> byCaller;  // calls, not correctly rounded
  for (int index = 0; index < CorpusSize; ++index) {
    TraceEntry(index, true);
    for (const Call& call : TheRecorder().calls) {
      auto& counts = byCaller[call.caller];
      ++counts.first;
      const double exact = CorrectlyRounded(call.function, call.x, call.y);
      if (!SameBits(call.result, exact)) {
        ++counts.second;
        std::printf("entry %d: %p %s %a %a: here %a, correctly rounded %a\n", index, call.caller,
                    NameOf(call.function), call.x, call.y, call.result, exact);
      }
    }
  }
  for (const auto& [caller, counts] : byCaller)
    std::printf("caller %p: %" PRIu64 " calls, %" PRIu64 " not correctly rounded\n", caller, counts.first,
                counts.second);
  return 0;
}

int RoundLines() {
  char name[8];
  double x, y;
  while (std::scanf("%7s %la %la", name, &x, &y) == 3) {
    const Function function = std::strcmp(name, "pow") == 0   ? Function::Pow
                              : std::strcmp(name, "sin") == 0 ? Function::Sin
                                                              : Function::Cos;
    std::printf("%s %a %a %a\n", name, x, y, CorrectlyRounded(function, x, y));
  }
  return 0;
}
#endif

int Usage() {
  std::fprintf(stderr,
               "usage: korvane_math_probe write FILE | compare FILE | trace | calls INDEX"
#ifdef KORVANE_WITH_MPFR
               " | judge | round"
#endif
               "\n");
  return 1;
}

}  // namespace
}  // namespace korvane

int main(int argc, char** argv) {
  using namespace korvane;
  // One worker: the recorder is not shared between threads, and the calls then come in one order.
  setenv("KORVANE_THREADS", "1", 1);
  const std::string command = argc > 1 ? argv[1] : "";
  if (command == "write" && argc == 3)
    return WriteFamilies(argv[2]);
  if (command == "compare" && argc == 3)
    return CompareFamilies(argv[2]);
  if (command == "trace" && argc == 2)
    return TraceCorpus();
  if (command == "calls" && argc == 3)
    return PrintCalls(std::atoi(argv[2]));
#ifdef KORVANE_WITH_MPFR
  if (command == "judge" && argc == 2) {
    JudgeFamilies();
    return JudgeCorpus();
  }
  if (command == "round" && argc == 2)
    return RoundLines();
#endif
  return Usage();
}
