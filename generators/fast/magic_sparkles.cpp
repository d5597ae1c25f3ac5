// Magic's sparkles side by side. The pool's threads ring the sparkles, each into its own memory, while
// this thread rings the orb into the mix; then the mix entries are shared out in ranges, and every
// entry receives the sparkles' samples in the order the sparkles were drawn, after the orb's. Before
// the threads are started, this thread rings the orb and the first sparkles, and the threads only
// the rest.
#include <algorithm>
#include <atomic>
#include <vector>

#include "engine/fast/fast_path.h"
#include "engine/fast/fast_policy.h"
#include "engine/fast/worker_pool.h"
#include "generators/fast/side_by_side.h"
#include "generators/magic.h"

namespace korvane {

namespace {

constexpr int SparkleRangeLength = FastPolicy.sparkleRangeLength;
// This thread rings about two hundred million sparkle samples a second, and a fresh process takes a
// millisecond or two to start its threads: the sparkles ring on this thread until they have rung this
// many samples, and only those after share the threads.
constexpr int64_t SparkleStepsBeforeThreads = FastPolicy.sparkleStepsBeforeThreads;

struct RungSparkle {
  int worker;  // whose memory holds the samples
  int first;   // where they start there
  int count;
};

// One element's orb and sparkles, the sparkles drawn first; `first` counts those already in the mix.
class SparklesSideBySide {
 public:
  SparklesSideBySide(Engine& engine, const MagicPlan& plan, int32_t seed)
      : engine_(engine), plan_(plan), fast_(*engine.fast), mix_(engine.mixBuffer.data()) {
    orb_ = DrawMagicOrb(engine, plan);
    if (plan.sparklesOn) {
      sparkles_.reserve(static_cast<size_t>(std::max(plan.sparkleCount, 0)));
      DrawMagicSparkles(engine, plan, seed,
                        [&](const MagicSparkle& sparkle) { sparkles_.push_back(sparkle); });
    }
    count_ = static_cast<int>(sparkles_.size());
    rung_.resize(sparkles_.size());
  }

  void Ring() {
    // Threads started before ring every sparkle while this thread rings the orb.
    if (fast_.workers && fast_.workers->ThreadCount() > 1) {
      RingOnWorkers(*fast_.workers, true);
      return;
    }
    // Else the orb rings first, then the first sparkles straight into the mix, in the order they were
    // drawn, as the reference rings them all; all of them where the pool has one thread.
    RingMagicOrb(engine_, plan_, orb_);
    engine_.grain = orb_.resonator;
    while (first_ < count_ && (rungHere_ < SparkleStepsBeforeThreads || fast_.workers))
      RingHere();
    if (first_ == count_)
      return;
    WorkerPool& workers = Workers(fast_);
    if (workers.ThreadCount() == 1) {
      while (first_ < count_)
        RingHere();
      return;
    }
    RingOnWorkers(workers, false);
  }

 private:
  // The next sparkle straight into the mix, stepped in locals: the mix's stores could otherwise be
  // taken to change the sparkle.
  void RingHere() {
    const MagicSparkle& sparkle = sparkles_[static_cast<size_t>(first_++)];
    Resonator resonator = sparkle.resonator;
    double* const out = mix_ + sparkle.start;
    const int count = StepMagicSparkle(resonator, sparkle.start, sparkle.amplitude, plan_.writeEnd,
                                       [out](int t, double value) { out[t] += value; });
    engine_.resonatorSteps += count;
    rungHere_ += count;
    engine_.grain = resonator;
  }

  // The sparkles from `first` on … on the workers: each rings sparkles into memory of its own; then
  // the mix entries are shared out in ranges, and each entry takes their samples in the sparkles' order.
  void RingOnWorkers(WorkerPool& workers, bool orbMeanwhile) {
    if (fast_.workerScratch.size() < static_cast<size_t>(workers.ThreadCount()))
      fast_.workerScratch.resize(static_cast<size_t>(workers.ThreadCount()));
    nextSparkle_.store(first_);
    const auto ring = [this](int worker) { RingIntoMemory(worker); };
    if (orbMeanwhile) {
      workers.Start(ring);
      RingMagicOrb(engine_, plan_, orb_);
      workers.Wait();
    } else {
      workers.RunOnAll(ring);
    }
    engine_.resonatorSteps += steps_.load();
    engine_.grain = first_ < count_ ? lastRung_ : orb_.resonator;
    if (first_ == count_)
      return;
    ShareRanges(workers, 0, plan_.writeEnd, SparkleRangeLength,
                [this](int, int begin, int end) { AddRung(begin, end); });
  }

  void RingIntoMemory(int worker) {
    ZeroedBuffer& samples = fast_.workerScratch[static_cast<size_t>(worker)];
    size_t used = 0;
    uint64_t taken = 0;
    for (int i = nextSparkle_.fetch_add(1); i < count_; i = nextSparkle_.fetch_add(1)) {
      MagicSparkle sparkle = sparkles_[static_cast<size_t>(i)];
      const size_t longest = static_cast<size_t>(std::max(plan_.writeEnd - sparkle.start, 0));
      if (samples.size() < used + longest)
        samples.resize(std::max(used + longest, 2 * samples.size()));
      double* out = samples.data() + used;
      const int count = StepMagicSparkle(sparkle.resonator, sparkle.start, sparkle.amplitude, plan_.writeEnd,
                                         [out](int t, double value) { out[t] = value; });
      rung_[static_cast<size_t>(i)] = {worker, static_cast<int>(used), count};
      used += static_cast<size_t>(count);
      taken += static_cast<uint64_t>(count);
      if (i + 1 == count_)
        lastRung_ = sparkle.resonator;
    }
    steps_.fetch_add(taken, std::memory_order_relaxed);
  }

  // The rung sparkles' samples for entries begin … end − 1, sparkle after sparkle.
  void AddRung(int begin, int end) const {
    for (int i = first_; i < count_; ++i) {
      const RungSparkle& samples = rung_[static_cast<size_t>(i)];
      const int start = sparkles_[static_cast<size_t>(i)].start;
      const int from = std::max(begin, start);
      const int to = std::min(end, start + samples.count);
      const double* rungSamples =
          fast_.workerScratch[static_cast<size_t>(samples.worker)].data() + samples.first;
      for (int j = from; j < to; ++j)
        mix_[j] += rungSamples[j - start];
    }
  }

  Engine& engine_;
  const MagicPlan& plan_;
  FastPath& fast_;
  double* const mix_;
  MagicOrb orb_;
  std::vector<MagicSparkle> sparkles_;
  int count_ = 0;
  int first_ = 0;  // the sparkles before it are in the mix
  int64_t rungHere_ = 0;
  std::vector<RungSparkle> rung_;
  std::atomic<int> nextSparkle_{0};
  std::atomic<uint64_t> steps_{0};
  Resonator lastRung_{};
};

void RingOrbAndSparklesSideBySide(Engine& engine, const MagicPlan& plan, int32_t seed) {
  SparklesSideBySide(engine, plan, seed).Ring();
}

}  // namespace

void GenerateMagicSideBySide(Engine& engine, const SoundElement& element) {
  GenerateMagicWith(engine, element, RingOrbAndSparklesSideBySide);
}

}  // namespace korvane
