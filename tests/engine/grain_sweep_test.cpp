// The grain queue and its sweeps on their own: grains shaped as the generators make them, run through
// every kernel on pools of one, two, three, five, eight and fifteen threads (grains in time order are
// swept by owners only on four workers or more), with queues that fill many times over, add into the
// mix exactly what running them one after the other adds, bit for bit, and count the same steps. Runs
// of nothing leave the mix as it was.
#include "engine/fast/grain_batch.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "engine/fast/worker_pool.h"
#include "engine/resonator.h"
#include "engine/tables.h"

namespace korvane {
namespace {

constexpr int MixLength = 70000;

// How a set of grains lies in the mix and how long its grains ring.
struct GrainSet {
  const char* name;
  int count;
  int firstOffset;
  int offsetSpan;    // offsets are drawn from firstOffset … firstOffset + offsetSpan − 1
  bool inTimeOrder;  // offsets rise through the queue, as the hits of Wood, Electric and Fire do
  double damping;    // 0.98 dies within a few hundred samples, 0.9999 rings through whole windows
  int writeEnd;      // no grain rings past it
};

const GrainSet GrainSets[] = {
    {"Nothing", 0, 0, 1, false, 0.98, MixLength},
    {"One", 1, 500, 1, false, 0.98, MixLength},
    {"FewerThanOneWorkersLanes", 5, 0, 3000, false, 0.98, MixLength},
    {"HitsInTimeOrder", 3000, 0, 60000, true, 0.98, MixLength},
    {"Scattered", 4000, 0, 60000, false, 0.985, MixLength},
    {"RingingThroughWindows", 30, 0, 20000, false, 0.9999, 40000},
    {"AllOnOneEntry", 1500, 100, 1, false, 0.98, MixLength},
    {"AtTheWriteEnd", 800, 9990, 10, false, 0.98, 10000},
};

// A small generator of its own, so the grains are the same on every machine.
struct TestRandom {
  uint64_t state;
  double Unit() {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<double>(state >> 11) * (1.0 / 9007199254740992.0);
  }
  int Below(int n) { return static_cast<int>(Unit() * n); }
};

// Grains as StartGrain leaves them and RunGrain queues them.
std::vector<QueuedGrain> MakeGrains(const GrainSet& set) {
  TestRandom random{0x5eed + static_cast<uint64_t>(set.count)};
  std::vector<QueuedGrain> grains;
  for (int i = 0; i < set.count; ++i) {
    const double frequency = 80 + 7000 * random.Unit();
    const double step = frequency * RadiansPerSampleOfOneHertz;
    Resonator r;
    ResonatorStart(r, 0, 0, 100, step * step, 0.1, set.damping);
    r.polarity = random.Unit() < 0.5 ? -1.0 : 1.0;
    const int offset = set.inTimeOrder ? set.firstOffset + i * set.offsetSpan / set.count
                                       : set.firstOffset + random.Below(set.offsetSpan);
    const double amplitude = 0.5 + random.Unit();
    const double quietLevel = random.Unit() < 0.5 ? 0.5 : 1.0;
    const int drivenSteps = 10 + random.Below(90);
    grains.push_back({r.position, r.velocity, r.excitation, r.stiffness, r.damping, r.polarity, amplitude,
                      quietLevel, offset, set.writeEnd - offset, drivenSteps});
  }
  return grains;
}

// The grains one after the other, as RunGrain runs them on the reference path.
uint64_t RunOneByOne(const std::vector<QueuedGrain>& grains, std::vector<double>& mix) {
  uint64_t steps = 0;
  for (const QueuedGrain& grain : grains) {
    Resonator r;
    ResonatorStart(r, grain.position, grain.velocity, grain.excitation, grain.stiffness, 0.1, grain.damping);
    r.polarity = grain.polarity;
    steps += static_cast<uint64_t>(RingGrain(r, mix.data() + grain.offset, grain.steps, grain.drivenSteps,
                                             grain.amplitude, grain.quietLevel));
  }
  return steps;
}

// The grains queued as the fast path queues them with a pool at hand: a flush starts on the pool's
// threads whenever the policy says so, and a full queue is started before the grain is queued again.
uint64_t RunQueued(GrainBatch& batch, const std::vector<QueuedGrain>& grains, std::vector<double>& mix,
                   WorkerPool& pool, LaneKernel kernel) {
  const PoolFacts made{PoolState::Made, true, pool.ThreadCount() == 1};
  for (const QueuedGrain& grain : grains) {
    if (batch.Queue(grain)) {
      if (AfterQueueingGrain(batch.Facts(), made, MixLength, FastPolicy).then ==
          AfterQueueing::StartOnThreads)
        batch.StartFlush(mix.data(), pool, kernel);
      continue;
    }
    batch.StartFlush(mix.data(), pool, kernel);
    EXPECT_TRUE(batch.Queue(grain));
  }
  return batch.Flush(mix.data(), pool, kernel);
}

struct SweepPath {
  int threads;
  LaneKernel kernel;
  int capacity;
  size_t boundaryStateBytes = GrainBatch::DefaultBoundaryStateBytes;
};

const SweepPath SweepPaths[] = {
    {1, LaneKernel::Scalar, GrainBatch::DefaultCapacity},
    {1, LaneKernel::Automatic, 97},
    {2, LaneKernel::Narrow, GrainBatch::DefaultCapacity},
    {3, LaneKernel::Wide, GrainBatch::DefaultCapacity},
    {3, LaneKernel::Automatic, 97},
    {5, LaneKernel::Automatic, GrainBatch::DefaultCapacity},
    {8, LaneKernel::Scalar, 211},
    {8, LaneKernel::Automatic, GrainBatch::DefaultCapacity},
    // The owners with no room for the states at window boundaries, and with room for some blocks'
    // states only: grains entering a window are then stepped there again from their start.
    {8, LaneKernel::Automatic, GrainBatch::DefaultCapacity, 0},
    {15, LaneKernel::Wide, GrainBatch::DefaultCapacity, 1 << 20},
    {15, LaneKernel::Narrow, 211},
    {15, LaneKernel::Automatic, GrainBatch::DefaultCapacity},
};

size_t FirstDifference(const std::vector<double>& a, const std::vector<double>& b) {
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::memcmp(&a[i], &b[i], sizeof(double)) != 0)
      return i;
  }
  return a.size();
}

class GrainSweep : public testing::TestWithParam<GrainSet> {};

TEST_P(GrainSweep, AddsWhatRunningTheGrainsOneByOneAdds) {
  const std::vector<QueuedGrain> grains = MakeGrains(GetParam());
  // A mix that already holds sound: the grains add to it, they do not replace it.
  std::vector<double> before(MixLength);
  for (int i = 0; i < MixLength; ++i)
    before[static_cast<size_t>(i)] = (i % 97) * 0.25 - 12;
  std::vector<double> expected = before;
  const uint64_t expectedSteps = RunOneByOne(grains, expected);

  for (const SweepPath& path : SweepPaths) {
    SCOPED_TRACE(testing::Message() << path.threads << " threads, kernel " << static_cast<int>(path.kernel)
                                    << ", queues of " << path.capacity << ", boundary states in "
                                    << path.boundaryStateBytes << " bytes");
    WorkerPool pool(path.threads);
    GrainBatch batch(path.capacity, path.boundaryStateBytes);
    // The same batch twice: what one sweep leaves behind must not reach the next.
    for (int round = 0; round < 2; ++round) {
      std::vector<double> mix = before;
      EXPECT_EQ(RunQueued(batch, grains, mix, pool, path.kernel), expectedSteps);
      EXPECT_TRUE(batch.Empty());
      const size_t difference = FirstDifference(mix, expected);
      EXPECT_EQ(difference, mix.size()) << "round " << round << ": the mix differs first at " << difference;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Sets, GrainSweep, testing::ValuesIn(GrainSets),
                         [](const testing::TestParamInfo<GrainSet>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace korvane
