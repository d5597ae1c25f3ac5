#include "engine/fast/grain_batch.h"

#include <span>

#include "engine/fast/lone_sweep.h"
#include "engine/fast/rules.h"
#include "engine/fast/shared_windows_sweep.h"
#include "engine/fast/worker_pool.h"
#include "engine/resonator.h"

namespace korvane {

namespace {

// Where the lanes' memory could not be had: the grains one after the other, as RunGrain steps them.
uint64_t RunStraight(const QueuedGrains& queued, double* mix) {
  uint64_t steps = 0;
  for (const QueuedGrain& grain : std::span(queued.grains, static_cast<size_t>(queued.count))) {
    Resonator r;
    ResonatorStart(r, grain.position, grain.velocity, grain.excitation, grain.stiffness, 0, grain.damping);
    r.excitation = grain.excitation;
    r.polarity = grain.polarity;
    steps += static_cast<uint64_t>(
        RingGrain(r, mix + grain.offset, grain.steps, grain.drivenSteps, grain.amplitude, grain.quietLevel));
  }
  return steps;
}

}  // namespace

GrainBatch::GrainBatch(int capacity, size_t boundaryStateBytes)
    : queue_(capacity), owners_(boundaryStateBytes) {}

GrainBatch::~GrainBatch() {
  FinishStarted();
}

bool GrainBatch::Queue(const QueuedGrain& grain) {
  QueuedGrain* place = Reserve();
  if (!place)
    return false;
  *place = grain;
  Commit();
  return true;
}

QueueFacts GrainBatch::Facts() const {
  return QueueFacts{queue_.Queued(),
                    queue_.TypicalSteps(),
                    stepsRunAlone_,
                    queue_.LastStart(),
                    runningOn_ && !runningOn_->StartedDone(),
                    startedOnPool_};
}

void GrainBatch::FinishStarted() {
  if (!runningOn_)
    return;
  runningOn_->Wait();
  steps_ += running_->Steps();
  running_.reset();
  runningOn_ = nullptr;
}

void GrainBatch::StartFlush(double* mix, WorkerPool& workers, LaneKernel kernel) {
  FinishStarted();
  if (queue_.Queued() == 0)
    return;
  // Without threads of its own the pool runs the queue now, and the generator fills it again after.
  RunQueue(mix, &workers, kernel, workers.ThreadCount() > 1);
}

uint64_t GrainBatch::Flush(double* mix, WorkerPool& workers, LaneKernel kernel) {
  FinishStarted();
  if (queue_.Queued() > 0)
    RunQueue(mix, &workers, kernel, false);
  const uint64_t steps = steps_;
  steps_ = 0;
  return steps;
}

uint64_t GrainBatch::FlushAlone(double* mix, LaneKernel kernel) {
  KORVANE_RULE(!runningOn_);
  if (queue_.Queued() > 0) {
    stepsRunAlone_ += queue_.TypicalSteps();
    RunQueue(mix, nullptr, kernel, false);
  }
  const uint64_t steps = steps_;
  steps_ = 0;
  return steps;
}

void GrainBatch::Abandon() {
  FinishStarted();
  queue_.Drop();
  steps_ = 0;
  enabled = false;
}

// The sweep the policy chooses, where its memory can be had: the shared windows stand in for owners
// without theirs.
std::unique_ptr<GrainSweep> GrainBatch::SweepOf(const SweepInput& input) {
  const bool inTimeOrder = input.workers > 1 && QueuedInTimeOrder(input.grains, input.count, FastPolicy);
  switch (SweepFor(input.workers, inTimeOrder, FastPolicy)) {
    case SweepKind::Lone:
      return MakeLoneSweep(lists_, columns_.Of(0), input);
    case SweepKind::Owners:
      if (owners_.Prepare(input.workers, input.count))
        return MakeOwnersSweep(owners_, columns_, input);
      [[fallthrough]];
    case SweepKind::SharedWindows:
      break;
  }
  return MakeSharedWindowsSweep(lists_, columns_, input);
}

// On the pool's own threads the queue runs while the caller goes on (and the generator fills the other
// queue); otherwise every worker, the caller first among them, runs it now. A caller alone runs the
// lone sweep itself.
void GrainBatch::RunQueue(double* mix, WorkerPool* workers, LaneKernel kernel, bool onPoolThreads) {
  const QueuedGrains queued = queue_.Take(onPoolThreads);
  const int threads = workers ? workers->ThreadCount() : 1;
  const int participants = onPoolThreads ? threads - 1 : threads;
  if (!lists_.Prepare(queued.count) || !columns_.Prepare(participants)) {
    steps_ += RunStraight(queued, mix);
    return;
  }
  const SweepInput input{queued.grains, queued.count, queued.extent,
                         mix,           participants, ResolveLaneKernel(kernel)};
  if (participants == 1 && !onPoolThreads) {
    steps_ += RunLoneSweep(lists_, columns_.Of(0), input);
    return;
  }
  running_ = SweepOf(input);
  GrainSweep* sweep = running_.get();
  if (onPoolThreads) {
    startedOnPool_ = true;
    runningOn_ = workers;
    workers->Start([sweep](int worker) { sweep->Work(worker); });
    return;
  }
  workers->RunOnAll([sweep](int worker) { sweep->Work(worker); });
  steps_ += sweep->Steps();
  running_.reset();
}

}  // namespace korvane
