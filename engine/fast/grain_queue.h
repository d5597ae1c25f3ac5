// The grain queue: grains as StartGrain left them, written one after another while the generator runs.
// Two queues, so that the generator fills one while the pool's threads run the other; each is reserved
// at its capacity on whole pages, of which only those its grains are written to are ever touched, and
// keeps what the flush policy asks of it (how many grains wait, their typical steps, how far the
// generator has come) as it fills.
#pragma once

#include <cstdint>

#include "engine/fast/grain_lanes.h"
#include "engine/fast/pages.h"

namespace korvane {

// Where a queue's grains lie: the entry the earliest starts at and the entry after the last any
// reaches.
struct QueuedExtent {
  int lowest;
  int highest;
};

// The grains of one flush, taken out of the queue.
struct QueuedGrains {
  QueuedGrain* grains;
  int count;
  QueuedExtent extent;
  int64_t typicalSteps;
};

class GrainQueue {
 public:
  static constexpr int MaxCapacity = 1 << 22;
  explicit GrainQueue(int capacity);

  // The place for the next grain, nullptr when the queue is full (or its memory cannot be had); once the
  // grain is written there, Commit. Written field by field into the queue itself: a copy through a
  // record on the stack costs more than the generator's own work for a grain.
  QueuedGrain* Reserve();
  void Commit();

  int Queued() const { return counts_[filling_]; }
  int64_t TypicalSteps() const { return typicalSteps_[filling_]; }
  // The start of the last grain queued, or 0.
  int LastStart() const {
    return counts_[filling_] > 0 ? QueueOf(filling_)[counts_[filling_] - 1].offset : 0;
  }

  // Hands the queued grains over and empties the queue. With `fillOther` the generator fills the other
  // queue from now on while these run; otherwise they must have run before the next Reserve.
  QueuedGrains Take(bool fillOther);
  void Drop() { counts_[0] = counts_[1] = 0; }

 private:
  QueuedGrain* QueueOf(int queue) const { return queues_[queue].get(); }
  bool Reserved(int queue);

  const int capacity_;
  LargeArray<QueuedGrain> queues_[2];
  int counts_[2] = {0, 0};
  QueuedExtent extents_[2] = {{0, 0}, {0, 0}};
  int64_t typicalSteps_[2] = {0, 0};  // each grain's steps counted up to the policy's typical length
  int filling_ = 0;
};

}  // namespace korvane
