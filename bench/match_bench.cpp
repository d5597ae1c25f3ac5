// The match benchmark: how long a match of a given budget takes, and how well the work it counts
// follows the processor time it spends. The budget is counted work, so `--seconds 30` should take
// about 30 s of wall time on four free processors; this program says how near that comes here.
//
//   korvane_match_bench [--seconds S] [--threads N]
//
// Each case matches the render of a preset (the same recordings on every machine): wall and processor
// seconds, the work the search counted, their ratio, renders per processor-second, and the distance.
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "document/parameter_file.h"
#include "match/composition.h"
#include "match/match.h"
#include "presets/preset_library.h"

namespace korvane {
namespace {

double ProcessorSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
}

std::vector<double> RenderOfPreset(const std::string& name) {
  const Preset* preset = FindPreset(BuiltInPresets(), name);
  SoundDocument document;
  if (!preset || LoadParameterBytes(document, preset->bytes.data(), preset->bytes.size(),
                                    LoadMode::Replace) != LoadResult::Loaded)
    return {};
  CompositionRenderer renderer;
  renderer.Evaluate(CompositionOf(document), SoundFeatures{});
  return std::vector<double>(renderer.Output().begin(), renderer.Output().end());
}

int Run(double seconds, int threads) {
  std::printf("budget %.1f s on %d threads\n", seconds, threads);
  std::printf("%-18s %8s %8s %8s %7s %10s %9s\n", "recording", "wall s", "cpu s", "work s", "cpu/work",
              "renders/s", "distance");
  for (const char* name : {"punch", "sword-light", "magic-missile", "explosion-near"}) {
    const std::vector<double> recording = RenderOfPreset(name);
    if (recording.empty()) {
      std::fprintf(stderr, "no preset %s\n", name);
      return 1;
    }
    MatchOptions options;
    options.seconds = seconds;
    options.threads = threads;
    MatchResult result;
    const double cpuBefore = ProcessorSeconds();
    const auto began = std::chrono::steady_clock::now();
    MatchRecording(recording, options, result);
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    const double cpu = ProcessorSeconds() - cpuBefore;
    std::printf("%-18s %8.1f %8.1f %8.1f %7.2f %10.0f %9.3f\n", name, wall, cpu, result.work,
                cpu / result.work, result.evaluations / cpu, result.distance);
  }
  return 0;
}

}  // namespace
}  // namespace korvane

int main(int argc, char** argv) {
  double seconds = 10;
  int threads = 4;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--seconds") == 0)
      seconds = std::atof(argv[i + 1]);
    else if (std::strcmp(argv[i], "--threads") == 0)
      threads = std::atoi(argv[i + 1]);
  }
  return korvane::Run(seconds, threads);
}
