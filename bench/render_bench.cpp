// Time to render, as a play after an edit, on the straightforward path and on the fast path: one
// generator element through the render driver, or one mix pass through an effect placed above a long
// element. One table: both times, their ratio, and resonator steps per second per core (the steps are
// counted on the straightforward path; the fast path takes the same steps). Add a case by adding a line
// to RenderCases (render_cases.h).
//
//   korvane_render_bench [--only TEXT] [--seconds S] [--fast-only]
//   korvane_render_bench --whole-process KORVANE [--only TEXT] [--repeat N]
//   korvane_render_bench --shared-machine KORVANE [--only TEXT]
//   korvane_render_bench [--only TEXT] --write-cases DIR     (the cases' parameter files, for runs by hand)
//
// KORVANE_THREADS sets the fast path's threads (default: as many as the machine and the work allow).
// Every section starts with the fast path's thresholds (engine/fast/fast_policy.h).
// The whole-process section (process_bench.cpp) runs the executable as a user does, on a parameter file
// of each case, against this program rendering the same file on the straightforward path in a process
// of its own; the shared-machine section starts many such renders at once.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "document/kinds.h"
#include "document/parameter_file.h"
#include "engine/fast/fast_policy.h"
#include "engine/fast/worker_pool.h"
#include "engine/render.h"
#include "engine/render_path.h"
#include "generators/generators.h"
#include "process_bench.h"
#include "render_cases.h"

namespace korvane {
namespace {

using Clock = std::chrono::steady_clock;

// The thresholds the fast path runs with, so that every table says what it was measured under.
void PrintPolicy() {
  std::printf("policy:");
  int column = 7;
  for (const PolicyValue& value : PolicyValues(FastPolicy)) {
    char field[96];
    const int length =
        std::snprintf(field, sizeof field, " %s=%lld", value.name, static_cast<long long>(value.value));
    if (column + length > 104) {
      std::printf("\n       ");
      column = 7;
    }
    std::fputs(field, stdout);
    column += length;
  }
  std::printf("\n");
}

struct Timing {
  double milliseconds = 0;  // the fastest of the renders
  uint64_t steps = 0;       // resonator steps of one render
};

class CaseRenderer {
 public:
  CaseRenderer(const RenderCase& c, bool fast) : case_(c) {
    if (!fast)
      UseReferencePath(engine_);
    // The sound element lies low on the canvas, so an effect above it is mixed after it.
    AddElement(document_, c.kind, 0, 200);
    ApplyKindDefaults(document_, 0);
    SoundElement& element = document_.elements[0];
    element.length = c.length;
    for (const auto& [index, value] : c.overrides)
      element.params[index] = value;
    if (c.effectKind) {
      AddElement(document_, c.effectKind, 0, 20);
      ApplyKindDefaults(document_, 1);
      document_.elements[1].length = 800;
    }
    RenderAndMix(document_, engine_);  // threads, tables and buffers made before timing starts
  }

  const SoundDocument& document() const { return document_; }

  // Renders until `budget` seconds have passed (at least once) and returns the fastest render: on a
  // shared machine the other jobs only ever add time.
  Timing Measure(double budget, int maximumRenders) {
    std::vector<double> times;
    const Clock::time_point begin = Clock::now();
    uint64_t steps = 0;
    do {
      if (case_.effectKind) {
        document_.mixStale = true;
      } else {
        document_.elements[0].needsRender = true;
      }
      const uint64_t before = engine_.resonatorSteps;
      const Clock::time_point start = Clock::now();
      RenderAndMix(document_, engine_);
      times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
      steps = engine_.resonatorSteps - before;
    } while (static_cast<int>(times.size()) < maximumRenders &&
             std::chrono::duration<double>(Clock::now() - begin).count() < budget);
    return {*std::min_element(times.begin(), times.end()), steps};
  }

  const Engine& engine() const { return engine_; }

 private:
  const RenderCase& case_;
  SoundDocument document_;
  Engine engine_{KindGenerators()};
};

// The parameter file of every case, for the sections that run whole processes.
std::vector<CaseFile> WriteCaseFiles(const std::string& directory, const char* only) {
  std::vector<CaseFile> files;
  for (const RenderCase& c : RenderCases) {
    if (only && !std::strstr(c.name, only))
      continue;
    std::string name = c.name;
    std::replace(name.begin(), name.end(), '/', '-');
    const std::string path = directory + "/" + name + ".krva";
    CaseRenderer renderer(c, false);
    if (WriteParameterFile(renderer.document(), path) != SaveResult::Written) {
      std::fprintf(stderr, "korvane_render_bench: cannot write %s\n", path.c_str());
      return {};
    }
    files.push_back({c.name, path, c.effectKind == 0 && c.length == 800});
  }
  return files;
}

int Run(int argc, char** argv) {
  const char* only = nullptr;
  double seconds = 1.0;
  bool fastOnly = false;
  const char* wholeProcess = nullptr;
  const char* sharedMachine = nullptr;
  int repeat = 10;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--only") == 0 && i + 1 < argc) {
      only = argv[++i];
    } else if (std::strcmp(argv[i], "--seconds") == 0 && i + 1 < argc) {
      seconds = std::atof(argv[++i]);
    } else if (std::strcmp(argv[i], "--fast-only") == 0) {
      fastOnly = true;
    } else if (std::strcmp(argv[i], "--whole-process") == 0 && i + 1 < argc) {
      wholeProcess = argv[++i];
    } else if (std::strcmp(argv[i], "--shared-machine") == 0 && i + 1 < argc) {
      sharedMachine = argv[++i];
    } else if (std::strcmp(argv[i], "--repeat") == 0 && i + 1 < argc) {
      repeat = std::max(1, std::atoi(argv[++i]));
    } else if (std::strcmp(argv[i], "--write-cases") == 0 && i + 1 < argc) {
      return WriteCaseFiles(argv[++i], only).empty() ? 1 : 0;
    } else if (std::strcmp(argv[i], "--render-reference") == 0 && i + 1 < argc) {
      return RenderOnReferencePath(argv[++i]);
    } else {
      std::fprintf(stderr,
                   "usage: korvane_render_bench [--only TEXT] [--seconds S] [--fast-only]\n"
                   "       korvane_render_bench --whole-process KORVANE [--only TEXT] [--repeat N]\n"
                   "       korvane_render_bench --shared-machine KORVANE [--only TEXT]\n");
      return 1;
    }
  }
  PrintPolicy();
  if (wholeProcess || sharedMachine) {
    const std::string directory = MakeScratchDirectory();
    const std::vector<CaseFile> files = WriteCaseFiles(directory, only);
    if (files.empty())
      return 1;
    if (wholeProcess)
      RunWholeProcessSection(wholeProcess, argv[0], files, repeat);
    if (sharedMachine)
      RunSharedMachineSection(sharedMachine, files);
    RemoveScratchDirectory(directory);
    return 0;
  }

  const int threads = DefaultThreadCount();
  const LaneKernel kernel = ResolveLaneKernel(LaneKernel::Automatic);
  std::printf("fast path: %d thread%s, %s kernel; times are the fastest render in about %.1f s\n", threads,
              threads == 1 ? "" : "s", kernel == LaneKernel::Wide ? "AVX2" : "SSE2", seconds);
  std::printf("%-22s %12s %10s %8s %14s %12s %12s\n", "case", "reference ms", "fast ms", "ratio",
              "steps/render", "ref Ms/s", "fast Ms/s/core");
  for (const RenderCase& c : RenderCases) {
    if (only && !std::strstr(c.name, only))
      continue;
    CaseRenderer renderer(c, true);
    const Timing fast = renderer.Measure(seconds, 200);
    if (fastOnly) {
      std::printf("%-22s %12s %10.3f %8s %14llu\n", c.name, "-", fast.milliseconds, "-",
                  static_cast<unsigned long long>(fast.steps));
      continue;
    }
    Timing reference;
    {
      CaseRenderer referenceRenderer(c, false);
      reference = referenceRenderer.Measure(seconds, 50);
    }
    const double ratio = reference.milliseconds / fast.milliseconds;
    if (reference.steps == 0) {
      std::printf("%-22s %12.2f %10.3f %7.1fx %14s %12s %12s\n", c.name, reference.milliseconds,
                  fast.milliseconds, ratio, "-", "-", "-");
    } else {
      const double referenceRate = reference.steps / (reference.milliseconds * 1e3);
      const double fastRate = reference.steps / (fast.milliseconds * 1e3) / threads;
      std::printf("%-22s %12.2f %10.3f %7.1fx %14llu %12.1f %12.1f%s\n", c.name, reference.milliseconds,
                  fast.milliseconds, ratio, static_cast<unsigned long long>(reference.steps), referenceRate,
                  fastRate, fast.steps == reference.steps ? "" : "  (fast path counted other steps)");
    }
    std::fflush(stdout);
  }
  return 0;
}

}  // namespace
}  // namespace korvane

int main(int argc, char** argv) {
  return korvane::Run(argc, argv);
}
