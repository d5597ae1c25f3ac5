#include "cli/batch_render.h"

#include <algorithm>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace korvane {

namespace {

// Renders finished ahead of the one being written, per renderer: each holds a whole output (about
// 0.9 MB), so a long list of files never holds them all.
constexpr int ResultsAheadPerRenderer = 2;

class BatchQueue {
 public:
  BatchQueue(int files, int ahead) : results_(static_cast<size_t>(files)), ahead_(ahead) {}

  // The next file to render, or −1 when all are taken; waits while too many results wait unwritten.
  int Take() {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [&] { return next_ >= Files() || next_ < written_ + ahead_; });
    return next_ < Files() ? next_++ : -1;
  }

  void Finish(int index, std::unique_ptr<FileRender> render) {
    std::lock_guard<std::mutex> lock(mutex_);
    results_[static_cast<size_t>(index)] = std::move(render);
    changed_.notify_all();
  }

  // The result of file `index` once it is done; the caller writes it and then calls Written.
  const FileRender& Await(int index) {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [&] { return results_[static_cast<size_t>(index)] != nullptr; });
    return *results_[static_cast<size_t>(index)];
  }

  void Written(int index) {
    std::unique_ptr<FileRender> done;
    std::lock_guard<std::mutex> lock(mutex_);
    done = std::move(results_[static_cast<size_t>(index)]);
    ++written_;
    changed_.notify_all();
  }

 private:
  int Files() const { return static_cast<int>(results_.size()); }

  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::unique_ptr<FileRender>> results_;
  const int ahead_;
  int next_ = 0;
  int written_ = 0;
};

}  // namespace

void RenderSideBySide(const std::vector<std::string>& inputs, int renderers, int threadsEach, bool unrounded,
                      const std::function<void(int index, const FileRender& render)>& write) {
  const int files = static_cast<int>(inputs.size());
  renderers = std::clamp(renderers, 1, std::max(files, 1));
  BatchQueue queue(files, renderers * ResultsAheadPerRenderer);
  std::vector<std::thread> threads;
  for (int renderer = 0; renderer < renderers; ++renderer) {
    threads.emplace_back([&] {
      for (int index = queue.Take(); index >= 0; index = queue.Take()) {
        auto render = std::make_unique<FileRender>();
        render->loaded =
            RenderParameterFile(inputs[static_cast<size_t>(index)], render->sound, render->reason,
                                {.threads = threadsEach, .unrounded = unrounded});
        queue.Finish(index, std::move(render));
      }
    });
  }
  for (int index = 0; index < files; ++index) {
    write(index, queue.Await(index));
    queue.Written(index);
  }
  for (std::thread& thread : threads)
    thread.join();
}

}  // namespace korvane
