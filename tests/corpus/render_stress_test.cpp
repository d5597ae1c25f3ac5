// Random compositions on random thread counts beside threads that keep every processor busy: every
// render finishes, and gives the bytes of the same composition on one thread. A watchdog ends the
// program, naming the composition and the thread count, when a render does not finish in its time.
//
// The suite runs a short pass. The long pass is the same test with more renders and hogs:
//   KORVANE_STRESS_RENDERS=5000 KORVANE_STRESS_HOGS=15 tests/test_corpus --gtest_filter='RenderStress.*'
// (scripts/stress-renders runs it beside stress-ng).
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

#include "document/parameter_file.h"
#include "engine/engine.h"
#include "engine/render.h"
#include "engine/render_path.h"
#include "generators/generators.h"
#include "support/composition_corpus.h"
#include "support/sound_hash.h"

namespace korvane {
namespace {

int Setting(const char* name, int fallback) {
  const char* text = std::getenv(name);
  return text && std::atoi(text) > 0 ? std::atoi(text) : fallback;
}

// Threads that only spin, as another program's work would keep the processors busy.
class ProcessorHogs {
 public:
  explicit ProcessorHogs(int count) {
    for (int i = 0; i < count; ++i)
      threads_.emplace_back([this] {
        volatile uint64_t sink = 0;
        while (!stop_.load(std::memory_order_relaxed))
          for (int k = 0; k < 4096; ++k)
            sink = sink + static_cast<uint64_t>(k);
      });
  }
  ~ProcessorHogs() {
    stop_ = true;
    for (std::thread& thread : threads_)
      thread.join();
  }

 private:
  std::atomic<bool> stop_{false};
  std::vector<std::thread> threads_;
};

// Ends the program when a render it was told of has not finished within the limit.
class Watchdog {
 public:
  explicit Watchdog(std::chrono::seconds limit) : limit_(limit), thread_([this] { Watch(); }) {}
  ~Watchdog() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stopping_ = true;
    }
    changed_.notify_all();
    thread_.join();
  }

  void Started(int index, int threads) {
    std::lock_guard<std::mutex> lock(mutex_);
    index_ = index;
    threads_ = threads;
    ++renders_;
    changed_.notify_all();
  }

 private:
  void Watch() {
    std::unique_lock<std::mutex> lock(mutex_);
    while (!stopping_) {
      const uint64_t seen = renders_;
      if (!changed_.wait_for(lock, limit_, [&] { return stopping_ || renders_ != seen; })) {
        std::fprintf(stderr, "render of composition %d on %d threads has not finished in %lld s\n", index_,
                     threads_, static_cast<long long>(limit_.count()));
        std::fflush(stderr);
        std::abort();
      }
    }
  }

  const std::chrono::seconds limit_;
  std::mutex mutex_;
  std::condition_variable changed_;
  uint64_t renders_ = 0;
  int index_ = -1;
  int threads_ = 0;
  bool stopping_ = false;
  std::thread thread_;
};

uint64_t RenderedFingerprint(Engine& engine, int index) {
  SoundDocument document;
  const std::vector<uint8_t> bytes = CorpusParameterFile(index);
  if (LoadParameterBytes(document, bytes.data(), bytes.size(), LoadMode::Replace) != LoadResult::Loaded)
    return ~0ull;
  document.soloMode = false;
  document.mixStale = true;
  RenderAndMix(document, engine);
  return Fnv1a64(engine.pcmBuffer.data(), OutputCapacity);
}

TEST(RenderStress, RandomCompositionsOnRandomThreadCountsBesideBusyProcessors) {
  const int renders = Setting("KORVANE_STRESS_RENDERS", 60);
  const int hogs = Setting("KORVANE_STRESS_HOGS", 2);
  const uint64_t seed = static_cast<uint64_t>(Setting("KORVANE_STRESS_SEED", 1));
  std::mt19937_64 random(seed);
  ProcessorHogs busy(hogs);
  Watchdog watchdog(std::chrono::seconds(Setting("KORVANE_STRESS_LIMIT_SECONDS", 240)));

  Engine alone(KindGenerators());
  FastPathOptions one;
  one.threads = 1;
  UseFastPath(alone, one);
  // An engine per thread count, kept from render to render as a program keeps its own; now and then a
  // fresh one, which starts its threads anew.
  std::map<int, std::unique_ptr<Engine>> engines;
  int differing = 0;
  for (int render = 0; render < renders; ++render) {
    // Past the corpus's own entries, skipping its heavy ones: each takes a second or more.
    int index = CorpusSize + static_cast<int>(random() % 1000000);
    if (index % 41 == 0)
      ++index;
    const int threads = 2 + static_cast<int>(random() % 15);
    std::unique_ptr<Engine>& engine = engines[threads];
    if (!engine || random() % 8 == 0) {
      engine = std::make_unique<Engine>(KindGenerators());
      FastPathOptions options;
      options.threads = threads;
      UseFastPath(*engine, options);
    }
    watchdog.Started(index, 1);
    const uint64_t expected = RenderedFingerprint(alone, index);
    watchdog.Started(index, threads);
    const uint64_t actual = RenderedFingerprint(*engine, index);
    if (actual != expected) {
      ++differing;
      ADD_FAILURE() << "composition " << index << " on " << threads << " threads";
    }
    if (renders >= 1000 && (render + 1) % 500 == 0)
      std::fprintf(stderr, "%d renders\n", render + 1);
  }
  EXPECT_EQ(differing, 0);
}

}  // namespace
}  // namespace korvane
