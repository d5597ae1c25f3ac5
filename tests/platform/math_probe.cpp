// What the sound asks of the C library's sin and cos and of its own Power, on this platform.
//
//   korvane_math_probe write FILE     the results of every input family, from this C library and from
//                                     Power, written to FILE
//   korvane_math_probe compare FILE   the same results computed here, compared with FILE (written on
//                                     another platform): one line per family, then the differences
//   korvane_math_probe trace [FIRST COUNT]
//                                     corpus entries (all, or COUNT from FIRST) rendered on one thread,
//                                     each call of Power, sin and cos recorded: per entry the
//                                     fingerprint of its WAV bytes (0: silent), the number of Power
//                                     calls, how many of them this C library's pow answers otherwise,
//                                     and a fingerprint of every call's inputs and result
//   korvane_math_probe calls INDEX    each call of corpus entry INDEX: caller, inputs and result
//   korvane_math_probe judge          (built with MPFR) every family, and every Power call of every
//                                     corpus entry, against the correctly rounded result
//   korvane_math_probe round          (built with MPFR) lines "pow|sin|cos X Y" (hex floats) on
//                                     standard input, each answered with its correctly rounded result
//
// The program is linked with --wrap for sin, cos, sincos, pow and Power, so that the calls inside the
// sound core come through the recorder. Exit status 0, or 1 when a comparison found a difference.
#include <unistd.h>

#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "document/parameter_file.h"
#include "document/sound_document.h"
#include "document/wav_export.h"
#include "engine/engine.h"
#include "engine/power.h"
#include "engine/render.h"
#include "engine/tables.h"
#include "generators/generators.h"
#include "support/composition_corpus.h"
#include "support/math_input_families.h"
#include "support/sound_hash.h"

#ifdef KORVANE_WITH_MPFR
#include <mpfr.h>
#endif

extern "C" {
double __real_pow(double, double);
double __real_sin(double);
double __real_cos(double);
void __real_sincos(double, double*, double*);
double __real__ZN7korvane5PowerEdd(double, double);  // korvane::Power
}

namespace korvane {
namespace {

using math_families::Family;
using math_families::Function;
using math_families::Input;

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

// [SECTION] The recorder

struct Call {
  Function function;
  double x, y, result;
  const void* caller;
};

struct Recorder {
  bool on = false;
  bool keep = false;  // every call kept, not only counted and fingerprinted
  uint64_t powerCalls = 0;
  uint64_t powerUnlikeLibrary = 0;  // Power results that this C library's pow gives otherwise
  uint64_t fingerprint = 14695981039346656037ull;
  std::vector<Call> calls;
};

Recorder& TheRecorder() {
  static Recorder recorder;
  return recorder;
}

bool SameBits(double a, double b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

void Record(Function function, double x, double y, double result, const void* caller) {
  Recorder& recorder = TheRecorder();
  if (!recorder.on)
    return;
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

// korvane::Power, as the sound core's other files call it.
extern "C" double __wrap__ZN7korvane5PowerEdd(double x, double y) {
  const double result = __real__ZN7korvane5PowerEdd(x, y);
  korvane::Recorder& recorder = korvane::TheRecorder();
  if (recorder.on) {
    ++recorder.powerCalls;
    recorder.powerUnlikeLibrary += !korvane::SameBits(result, __real_pow(x, y));
    korvane::Record(korvane::Function::Pow, x, y, result, __builtin_return_address(0));
  }
  return result;
}

namespace korvane {
namespace {

// [SECTION] The families' results

// Each family with the results of the C library, and for the powers those of Power.
struct Evaluated {
  Family family;
  std::vector<double> library;
  std::vector<double> power;  // empty for sin and cos
};

std::vector<Evaluated> EvaluateFamilies() {
  std::vector<Family> families = math_families::TrigonometricFamilies();
  for (Family& family : math_families::PowerFamilies(math_families::WholeReach))
    families.push_back(std::move(family));
  std::vector<Evaluated> evaluated;
  for (Family& family : families) {
    Evaluated e{std::move(family), {}, {}};
    for (const Input& input : e.family.inputs) {
      switch (e.family.function) {
        case Function::Pow:
          e.library.push_back(__real_pow(input.x, input.y));
          e.power.push_back(__real__ZN7korvane5PowerEdd(input.x, input.y));
          break;
        case Function::Sin:
          e.library.push_back(__real_sin(input.x));
          break;
        default:
          e.library.push_back(__real_cos(input.x));
          break;
      }
    }
    evaluated.push_back(std::move(e));
  }
  return evaluated;
}

// Where the sound rounds to float, only the float matters.
bool SameForTheSound(const Family& family, double a, double b) {
  if (family.singleResult)
    return static_cast<float>(a) == static_cast<float>(b);
  return SameBits(a, b);
}

void Append(std::ofstream& out, const std::vector<double>& results) {
  out.write(reinterpret_cast<const char*>(results.data()),
            static_cast<std::streamsize>(results.size() * sizeof(double)));
}

int WriteFamilies(const char* path) {
  std::ofstream out(path, std::ios::binary);
  for (const Evaluated& e : EvaluateFamilies()) {
    Append(out, e.library);
    Append(out, e.power);
  }
  return out.good() ? 0 : 2;
}

struct Differences {
  std::vector<size_t> indexes;
  int forTheSound = 0;
};

Differences Compare(const Family& family, const std::vector<double>& here, const double* there) {
  Differences found;
  for (size_t i = 0; i < here.size(); ++i) {
    if (!SameBits(here[i], there[i])) {
      found.indexes.push_back(i);
      found.forTheSound += !SameForTheSound(family, here[i], there[i]);
    }
  }
  return found;
}

void PrintDifferences(const Family& family, const Differences& found, const std::vector<double>& here,
                      const double* there, const char* what) {
  for (size_t shown = 0; shown < found.indexes.size() && shown < 10; ++shown) {
    const size_t i = found.indexes[shown];
    const Input& input = family.inputs[i];
    std::printf("    %s %s(%a, %a): here %a, there %a%s\n", what, NameOf(family.function), input.x, input.y,
                here[i], there[i], SameForTheSound(family, here[i], there[i]) ? " (the same float)" : "");
  }
}

int CompareFamilies(const char* path) {
  std::ifstream in(path, std::ios::binary);
  const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<double> there(bytes.size() / sizeof(double));
  std::memcpy(there.data(), bytes.data(), there.size() * sizeof(double));
  size_t offset = 0;
  int status = 0;
  size_t trigonometric = 0, trigonometricAsFloat = 0, powers = 0, powerDiffers = 0;
  std::printf("%-24s %9s  %-24s  %-12s  %s\n", "family", "inputs", "C library differs", "Power differs",
              "Power unlike their C library");
  for (const Evaluated& e : EvaluateFamilies()) {
    const size_t count = e.library.size();
    if (offset + count + e.power.size() > there.size()) {
      std::printf("%s: %s holds too few results\n", e.family.name.c_str(), path);
      return 2;
    }
    const double* theirLibrary = there.data() + offset;
    const double* theirPower = theirLibrary + count;
    const Differences library = Compare(e.family, e.library, theirLibrary);
    char libraryColumn[64];
    std::snprintf(libraryColumn, sizeof libraryColumn, "%zu", library.indexes.size());
    if (e.family.singleResult)
      std::snprintf(libraryColumn, sizeof libraryColumn, "%zu (%d as float)", library.indexes.size(),
                    library.forTheSound);
    std::printf("%-24s %9zu  %-24s", e.family.name.c_str(), count, libraryColumn);
    if (e.family.function == Function::Pow) {
      powers += library.indexes.size();
    } else {
      trigonometric += library.indexes.size();
      trigonometricAsFloat += static_cast<size_t>(library.forTheSound);
    }
    Differences power, powerAgainstLibrary;
    if (!e.power.empty()) {
      power = Compare(e.family, e.power, theirPower);
      powerAgainstLibrary = Compare(e.family, e.power, theirLibrary);
      std::printf("  %-12zu  %zu", power.indexes.size(), powerAgainstLibrary.indexes.size());
      powerDiffers += power.indexes.size();
      if (!power.indexes.empty())
        status = 1;
    }
    std::printf("\n");
    PrintDifferences(e.family, library, e.library, theirLibrary, "C library");
    PrintDifferences(e.family, power, e.power, theirPower, "Power");
    offset += count + e.power.size();
  }
  std::printf(
      "totals: Power differs %zu; the C library's pow differs %zu, its sin and cos %zu (%zu as float)\n",
      powerDiffers, powers, trigonometric, trigonometricAsFloat);
  return status;
}

// [SECTION] The corpus, traced

struct TracedEntry {
  uint64_t wav;
};

std::string ScratchPath(const char* name) {
  const char* directory = std::getenv("TMPDIR");
  return std::string(directory ? directory : "/tmp") + "/korvane-math-probe-" + std::to_string(getpid()) +
         "-" + name;
}

// The entry rendered as the corpus test renders it, on a fresh engine. The shared tables are built
// before the first entry (their inputs are families of their own), so that every entry's trace is the
// same whichever entries a process renders. Returns the fingerprint of the exported WAV, 0 when the
// render is silent.
uint64_t TraceEntry(int index, bool keep) {
  const std::string krva = ScratchPath("entry.krva"), wav = ScratchPath("entry.wav");
  const std::vector<uint8_t> file = CorpusParameterFile(index);
  std::ofstream(krva, std::ios::binary)
      .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
  SharedTables();
  Recorder& recorder = TheRecorder();
  recorder = Recorder{};
  recorder.on = true;
  recorder.keep = keep;
  uint64_t fingerprint = 0;
  {
    Engine engine(KindGenerators());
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
        fingerprint = Fnv1a64(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
      }
    }
  }
  recorder.on = false;
  std::remove(krva.c_str());
  std::remove(wav.c_str());
  return fingerprint;
}

int TraceCorpus(int first, int count) {
  for (int index = first; index < std::min(first + count, CorpusSize); ++index) {
    const uint64_t wav = TraceEntry(index, false);
    const Recorder& recorder = TheRecorder();
    std::printf("%d %016" PRIx64 " %" PRIu64 " %" PRIu64 " %016" PRIx64 "\n", index, wav, recorder.powerCalls,
                recorder.powerUnlikeLibrary, recorder.fingerprint);
    std::fflush(stdout);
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

void JudgeResults(const Family& family, const std::vector<double>& results, const char* what) {
  std::vector<double> exact;
  for (const Input& input : family.inputs)
    exact.push_back(CorrectlyRounded(family.function, input.x, input.y));
  const Differences wrong = Compare(family, results, exact.data());
  std::printf("%-24s %-10s %9zu inputs %6zu not correctly rounded", family.name.c_str(), what, results.size(),
              wrong.indexes.size());
  if (family.singleResult)
    std::printf(" (%d as float)", wrong.forTheSound);
  std::printf("\n");
  PrintDifferences(family, wrong, results, exact.data(), what);
}

int Judge() {
  for (const Evaluated& e : EvaluateFamilies()) {
    JudgeResults(e.family, e.library, "C library");
    if (!e.power.empty())
      JudgeResults(e.family, e.power, "Power");
  }
  std::fflush(stdout);
  std::map<const void*, std::pair<uint64_t, uint64_t>> byCaller;  // Power calls, not correctly rounded
  for (int index = 0; index < CorpusSize; ++index) {
    TraceEntry(index, true);
    for (const Call& call : TheRecorder().calls) {
      if (call.function != Function::Pow)
        continue;
      auto& counts = byCaller[call.caller];
      ++counts.first;
      counts.second += !SameBits(call.result, CorrectlyRounded(call.function, call.x, call.y));
    }
  }
  for (const auto& [caller, counts] : byCaller)
    std::printf("corpus: Power called from %p: %" PRIu64 " calls, %" PRIu64 " not correctly rounded\n",
                caller, counts.first, counts.second);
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
               "usage: korvane_math_probe write FILE | compare FILE | trace [FIRST COUNT] | calls INDEX"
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
    return TraceCorpus(0, CorpusSize);
  if (command == "trace" && argc == 4)
    return TraceCorpus(std::atoi(argv[2]), std::atoi(argv[3]));
  if (command == "calls" && argc == 3)
    return PrintCalls(std::atoi(argv[2]));
#ifdef KORVANE_WITH_MPFR
  if (command == "judge" && argc == 2)
    return Judge();
  if (command == "round" && argc == 2)
    return RoundLines();
#endif
  return Usage();
}
