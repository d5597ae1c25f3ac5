// What the editor's drawing costs: a whole redraw of the frame and its presentation, the canvas's
// composition, and a palette icon carried over the canvas one pointer movement at a time (each drawn and
// presented, as when the movements come one by one) or 1500 movements handed over as one batch (drawn
// once at its end, as the desktop's loop hands over the movements that wait).
#include <benchmark/benchmark.h>

#include <string>

#include "editor/canvas.h"
#include "editor/frame.h"
#include "editor/session.h"
#include "generators/generators.h"

namespace korvane {
namespace {

// The window is left out: the frame is composed and presented in memory only.
struct NoText final : TextRenderer {
  void DrawText(Surface&, int, int, const std::string&, Colour, int) override {}
};

// A session on an 880 × 640 window with two elements, the current one a Swing with 13 sliders: the
// palette still takes a drag.
class BenchSession {
 public:
  BenchSession() {
    SpriteSheets sheets;
    std::string failure;
    if (!LoadSpriteSheets(sheets, failure))
      std::abort();
    SessionStart start;
    start.layout = ComputeLayout(1024, 768);
    StartSession(session, {nullptr, &clock, nullptr, nullptr, &text}, start, std::move(sheets));
    AddAt(Metal, 300, 140);
    AddAt(Swing, 160, 100);
    MarkChanged(session, ChangedCanvas | ChangedFrame | ChangedScreen);
    DrawChangedParts(session);
  }

  EditorSession session{KindGenerators()};

 private:
  void AddAt(int kind, int canvasX, int canvasY) {
    AddElement(session.document, kind, canvasX, canvasY);
    ApplyKindDefaults(session.document, session.document.count - 1);
  }

  ClockPort clock;
  NoText text;
};

constexpr int IconX = 40 + 20 + 40 * Wood + 14, IconY = 40 + 12;  // the middle of Wood's icon

void WholeRedraw(benchmark::State& state) {
  BenchSession bench;
  for (auto _ : state) {
    RedrawFrame(bench.session);
    PresentFrame(bench.session);
    benchmark::DoNotOptimize(bench.session.view.screen.pixels.data());
  }
}
BENCHMARK(WholeRedraw)->Unit(benchmark::kMicrosecond);

void ComposeTheCanvas(benchmark::State& state) {
  BenchSession bench;
  for (auto _ : state) {
    ComposeCanvas(bench.session);
    benchmark::DoNotOptimize(bench.session.view.canvasBuffer.pixels.data());
  }
}
BENCHMARK(ComposeTheCanvas)->Unit(benchmark::kMicrosecond);

// The icon is carried in a loop over the canvas, and let go over the panel, where nothing is added.
void CarryAnIcon(EditorSession& session, int movements, bool batched) {
  EditorPress(session, IconX, IconY, LeftButton);
  if (batched)
    BeginEventBatch(session);
  for (int i = 1; i <= movements; ++i)
    EditorMove(session, 100 + i % 600, 150 + i % 100);
  if (batched)
    EndEventBatch(session);
  EditorRelease(session, 100, 500, LeftButton);
}

void DragMovements(benchmark::State& state, bool batched) {
  BenchSession bench;
  const int movements = static_cast<int>(state.range(0));
  for (auto _ : state)
    CarryAnIcon(bench.session, movements, batched);
  state.SetItemsProcessed(state.iterations() * movements);
}
BENCHMARK_CAPTURE(DragMovements, OneByOne, false)->Arg(1500)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(DragMovements, InOneBatch, true)->Arg(1500)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace korvane
