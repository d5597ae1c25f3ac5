// When a sound's grains go to threads and which sweep takes a flush of them: small functions of what
// the queue and the pool are now, over the policy record, so that each rule reads, and is tested, on
// its own. They decide only how fast the samples come, never what they are.
#pragma once

#include <cstdint>

#include "engine/fast/fast_policy.h"

namespace korvane {

// The queue being filled, as the grain just queued leaves it.
struct QueueFacts {
  int queued = 0;                 // grains waiting
  int64_t typicalSteps = 0;       // their steps, each counted up to policy.typicalGrainSteps
  int64_t stepsRunAlone = 0;      // typical steps of the sound's grains already run a stretch at a time
  int reached = 1;                // the start of the last grain queued: how far the generator has come
  bool flushRunning = false;      // a flush started on the pool's threads has not finished
  bool flushedOnThreads = false;  // a flush of this batch has run on the pool's threads before
};

enum class PoolState {
  NotMade,
  Coming,  // being made on a thread of its own
  Ready,   // made ahead, not yet taken
  Made,
};

struct PoolFacts {
  PoolState state = PoolState::NotMade;
  bool madeAheadBefore = false;  // making it ahead has been tried (it is tried once)
  bool aloneForSure = false;     // the render has, or will have, the caller's thread alone
};

// Whether the sound being queued will likely be worth threads, judged while the first queue fills,
// early enough for the threads to be made while the generator goes on: the steps queued (or run
// alone) so far, spread over the entries the grains have reached, projected over the whole render.
inline bool ThreadsLikely(const QueueFacts& queue, int renderLength, const FastPathPolicy& policy) {
  const int64_t steps = queue.typicalSteps + queue.stepsRunAlone;
  if (queue.flushedOnThreads || queue.queued == 0 || steps < policy.stepsWorthThreads / 8)
    return false;
  // Generators go through the sound from its start: the last grain's start is how far they are.
  const int64_t reached = queue.reached > 1 ? queue.reached : 1;
  return steps > policy.stepsWorthThreads || steps * renderLength > policy.stepsWorthThreads * reached;
}

enum class AfterQueueing {
  GoOn,             // queue the next grain
  RunStretchAlone,  // run what is queued on the caller's thread, now
  StartOnThreads,   // hand what is queued to the pool's threads (where the pool turns out to have any)
};

struct QueueingStep {
  bool makeThreadsAhead;  // start making the pool on a thread of its own first
  AfterQueueing then;
};

// What follows a grain's queueing. The threads take about a millisecond to start: they are made ahead
// once the sound will likely be worth them. Alone, the caller runs the queue a stretch at a time, and
// so it does while no threads are coming for a sound that will likely not be worth them. With threads
// a flush starts once enough grains wait, the last flush is done and the work is worth threads (a
// flush has run on them before, threads made ahead are at hand, or the steps waiting are many); the
// flushes then follow the generator closely, each taking what was queued while the one before ran.
inline QueueingStep AfterQueueingGrain(const QueueFacts& queue, const PoolFacts& pool, int renderLength,
                                       const FastPathPolicy& policy) {
  const bool stretchQueued = queue.queued >= policy.eagerFlushGrains;
  const bool mayMakeAhead = pool.state == PoolState::NotMade && !pool.madeAheadBefore && !pool.aloneForSure;
  if (!stretchQueued && !mayMakeAhead)
    return {false, AfterQueueing::GoOn};
  const bool likely = ThreadsLikely(queue, renderLength, policy);
  const bool makeAhead = mayMakeAhead && likely;
  const bool coming = makeAhead || pool.state == PoolState::Coming || pool.state == PoolState::Ready;
  if (!stretchQueued)
    return {makeAhead, AfterQueueing::GoOn};
  if (!coming && (pool.aloneForSure || (pool.state == PoolState::NotMade && !likely)))
    return {false, AfterQueueing::RunStretchAlone};
  const bool worthThreads = queue.flushedOnThreads || pool.state == PoolState::Ready ||
                            queue.typicalSteps > policy.stepsWorthThreads;
  if (!queue.flushRunning && worthThreads && !pool.aloneForSure)
    return {makeAhead, AfterQueueing::StartOnThreads};
  return {makeAhead, AfterQueueing::GoOn};
}

// At the generator's end, whether what is still queued runs on the caller's thread: nothing has been
// started, no pool exists, and what waits would take one thread only a moment.
inline bool LastGrainsAlone(const QueueFacts& queue, const PoolFacts& pool, const FastPathPolicy& policy) {
  return pool.state != PoolState::Made && !queue.flushRunning && !queue.flushedOnThreads &&
         (queue.queued == 0 || queue.typicalSteps <= policy.stepsWorthThreads);
}

enum class SweepKind {
  Lone,           // one worker, window after window, no turns and no atomics
  SharedWindows,  // the workers share each window's grains, range by range in turn
  Owners,         // each worker owns whole windows
};

// The owners step every grain twice (once to find its end and keep its state at the window boundaries
// it rings past, once in its windows) but never wait for each other. The shared windows step each grain
// once, but every range of a window passes from worker to worker in turn, and one worker the system has
// paused holds up all the others. Scattered grains fill many windows, and their owners were as fast as
// the shared windows on three workers and faster on more; grains in time order, see
// ownersOrderedWorkers.
inline SweepKind SweepFor(int workers, bool inTimeOrder, const FastPathPolicy& policy) {
  if (workers <= 1)
    return SweepKind::Lone;
  if (!inTimeOrder || workers >= policy.ownersOrderedWorkers)
    return SweepKind::Owners;
  return SweepKind::SharedWindows;
}

}  // namespace korvane
