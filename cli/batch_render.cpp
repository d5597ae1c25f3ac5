#include "cli/batch_render.h"

#include <algorithm>
#include <atomic>
#include <new>
#include <semaphore>
#include <system_error>
#include <thread>

namespace korvane {

namespace {

// Outputs being replaced at once: each holds a temporary file until its rename, and the clean-up at
// a signal keeps the names of sixteen at most.
constexpr int WritesAtOnce = 8;

}  // namespace

void RenderSideBySide(const std::vector<std::string>& inputs, int renderers, int threadsEach, bool unrounded,
                      const std::function<void(int index, const FileRender& render)>& write) {
  const int files = static_cast<int>(inputs.size());
  renderers = std::clamp(renderers, 1, std::max(files, 1));
  std::atomic<int> next{0};
  std::counting_semaphore<WritesAtOnce> writing(WritesAtOnce);
  const auto renderAll = [&] {
    for (int index = next.fetch_add(1); index < files; index = next.fetch_add(1)) {
      FileRender render;
      render.loaded = RenderParameterFile(inputs[static_cast<size_t>(index)], render.sound, render.reason,
                                          {.threads = threadsEach, .unrounded = unrounded});
      writing.acquire();
      write(index, render);
      writing.release();
    }
  };
  // Renderers the system will not make leave the files to those it made, this thread among them.
  std::vector<std::thread> threads;
  try {
    threads.reserve(static_cast<size_t>(renderers - 1));
    for (int renderer = 1; renderer < renderers; ++renderer)
      threads.emplace_back(renderAll);
  } catch (const std::system_error&) {
  } catch (const std::bad_alloc&) {
  }
  renderAll();
  for (std::thread& thread : threads)
    thread.join();
}

}  // namespace korvane
