// Play on change: the time from a slider's release to the moment the sound is handed to the device
// (its first sample), for every case of the benchmarks' table, on 1, 4 and 15 threads. The editor
// session is the real one, driven through its input as the shell drives it; the release re-renders
// what the slider changed (the generator's element, or for an effect case the mix through the
// effect) and plays it.
//
//   korvane_play_bench [--only TEXT] [--releases N] [--threads LIST]   (LIST: e.g. 1,4,15)
//
// Each cell is the median of N releases (default 5), each to another value, after one play that made
// the threads, tables and buffers.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "editor/commands.h"
#include "editor/layout.h"
#include "editor/panel.h"
#include "editor/session.h"
#include "engine/fast/fast_options.h"
#include "engine/render_path.h"
#include "generators/generators.h"
#include "render_cases.h"

namespace korvane {
namespace {

using Clock = std::chrono::steady_clock;

struct TimedDevice final : PlaybackDevice {
  void StartPlayback() override { started = Clock::now(); }
  void StopPlayback() override {}
  Clock::time_point started;
};

struct NoText final : TextRenderer {
  void DrawText(Surface&, int, int, const std::string&, Colour, int) override {}
};

// The slider column whose release the case times: a parameter of the generator's own sound (column 2),
// or of the effect.
constexpr int TimedColumn = 2;

class PlayCase {
 public:
  PlayCase(const RenderCase& c, int threads) : session_(std::make_unique<EditorSession>(KindGenerators())) {
    SpriteSheets sheets;
    std::string failure;
    if (!LoadSpriteSheets(sheets, failure)) {
      std::fprintf(stderr, "korvane_play_bench: %s\n", failure.c_str());
      std::exit(2);
    }
    const EditorPorts ports{nullptr, nullptr, &device_, nullptr, &text_};
    SessionStart start;
    start.layout = ComputeLayout(1024, 768);
    StartSession(*session_, ports, start, std::move(sheets));
    FastPathOptions options;
    options.threads = threads;
    UseFastPath(session_->engine, options);

    SoundDocument& document = session_->document;
    AddElement(document, c.kind, 0, 200);
    ApplyKindDefaults(document, 0);
    document.elements[0].length = c.length;
    for (const auto& [index, value] : c.overrides)
      document.elements[0].params[index] = value;
    if (c.effectKind) {
      AddElement(document, c.effectKind, 0, 20);
      ApplyKindDefaults(document, 1);
      document.elements[1].length = 800;
    }
    for (int i = 0; i < document.count; ++i)
      document.elements[i].selected = false;
    document.CurrentElement = document.count - 1;
    DrawParameterPanel(*session_);
    StartHistory(*session_);
    PlayAll(*session_);
  }

  // One drag of the slider by 3 rows, toward the middle of its range, and its release; the
  // milliseconds from the release to the play, −1 when nothing played.
  double Release() {
    EditorSession& session = *session_;
    const SoundElement& element = session.document.elements[session.document.CurrentElement];
    const int rows = element.params[TimedColumn] > 100000 ? 3 : -3;
    const Rect track = PlaceOf(session, {Control::SliderTrack, TimedColumn}).reach;
    const int x = track.x + track.width / 2;
    const int row = std::clamp(SliderBodyRows - element.params[TimedColumn] / 1000, 0, SliderBodyRows - 1);
    const int y = session.view.layout.panelTop + SliderBodyTop + row;
    EditorPress(session, x, y, LeftButton);
    EditorMove(session, x, y + rows);
    device_.started = {};
    const Clock::time_point released = Clock::now();
    EditorRelease(session, x, y + rows, LeftButton);
    if (device_.started == Clock::time_point{})
      return -1;  // nothing played
    return std::chrono::duration<double, std::milli>(device_.started - released).count();
  }

 private:
  TimedDevice device_;
  NoText text_;
  std::unique_ptr<EditorSession> session_;
};

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

std::vector<int> ParseThreads(const char* text) {
  std::vector<int> threads;
  for (const char* p = text; *p;) {
    threads.push_back(std::max(1, std::atoi(p)));
    p = std::strchr(p, ',');
    if (!p)
      break;
    ++p;
  }
  return threads;
}

}  // namespace
}  // namespace korvane

int main(int argc, char** argv) {
  using namespace korvane;
  const char* only = nullptr;
  int releases = 5;
  std::vector<int> threads = {1, 4, 15};
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--only") == 0 && i + 1 < argc) {
      only = argv[++i];
    } else if (std::strcmp(argv[i], "--releases") == 0 && i + 1 < argc) {
      releases = std::max(1, std::atoi(argv[++i]));
    } else if (std::strcmp(argv[i], "--threads") == 0 && i + 1 < argc) {
      threads = ParseThreads(argv[++i]);
    } else {
      std::fprintf(stderr, "usage: korvane_play_bench [--only TEXT] [--releases N] [--threads LIST]\n");
      return 1;
    }
  }
  std::printf("release to first sample, ms: the median of %d slider releases per cell\n", releases);
  std::printf("%-24s", "case");
  for (int count : threads)
    std::printf(" %7d thr", count);
  std::printf("\n");
  for (const RenderCase& c : RenderCases) {
    if (only && !std::strstr(c.name, only))
      continue;
    std::printf("%-24s", c.name);
    std::fflush(stdout);
    for (int count : threads) {
      PlayCase timed(c, count);
      std::vector<double> times;
      for (int r = 0; r < releases; ++r)
        times.push_back(timed.Release());
      std::printf(" %11.1f", Median(times));
      std::fflush(stdout);
    }
    std::printf("\n");
  }
  return 0;
}
