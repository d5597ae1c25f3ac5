#include "engine/fast/grain_queue.h"

#include <algorithm>

#include "engine/fast/fast_policy.h"

namespace korvane {

GrainQueue::GrainQueue(int capacity) : capacity_(std::clamp(capacity, 1, MaxCapacity)) {}

QueuedGrain* GrainQueue::Reserve() {
  const int count = counts_[filling_];
  if (count >= capacity_ || !Reserved(filling_))
    return nullptr;
  QueuedGrain* queue = QueueOf(filling_);
  // The queue's lines were last read by the workers of an earlier flush: asking for them some records
  // ahead, for writing, overlaps their transfers instead of waiting for each in turn.
  if (count + FastPolicy.queuedAhead < capacity_)
    __builtin_prefetch(queue + count + FastPolicy.queuedAhead, 1);
  return queue + count;
}

void GrainQueue::Commit() {
  int& count = counts_[filling_];
  const QueuedGrain& grain = QueueOf(filling_)[count];
  QueuedExtent& extent = extents_[filling_];
  if (count == 0) {
    extent = {grain.offset, 0};
    typicalSteps_[filling_] = 0;
  }
  typicalSteps_[filling_] += std::min(grain.steps, FastPolicy.typicalGrainSteps);
  extent.lowest = std::min(extent.lowest, grain.offset);
  extent.highest = std::max(extent.highest, grain.offset + grain.steps);
  ++count;
}

QueuedGrains GrainQueue::Take(bool fillOther) {
  const int queue = filling_;
  const QueuedGrains taken{QueueOf(queue), counts_[queue], extents_[queue], typicalSteps_[queue]};
  counts_[queue] = 0;
  if (fillOther)
    filling_ ^= 1;
  return taken;
}

// The queue's whole capacity, reserved at its first grain; tried again at the next grain when it could
// not be had.
bool GrainQueue::Reserved(int queue) {
  if (!queues_[queue])
    queues_[queue].reset(AllocateLarge<QueuedGrain>(static_cast<size_t>(capacity_)));
  return queues_[queue] != nullptr;
}

}  // namespace korvane
