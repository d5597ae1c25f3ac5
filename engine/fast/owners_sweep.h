// The sweep of owners, for grains scattered over the sound and for grains in time order on many
// workers. Every grain is first stepped once to find where it goes quiet, keeping its state at each
// window boundary it rings past; then each worker takes whole windows of the mix for its own, those
// with the most steps first, and steps, in queue order, every grain that reaches its window (one from
// an earlier window entering from the state kept at the window's first entry, which is bit-exact since
// stepping is deterministic) and adds it there. No worker waits for another's additions, at the price
// of stepping each grain twice.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/fast/grain_sweep.h"

namespace korvane {

// The owners' windows cut the mix into at most this many.
constexpr int MostOwnedWindows = MixBufferLength / FastPolicy.ownedWindowLength + 2;

// What the owners learnt of a block of the queue while stepping it to its ends: which worker kept its
// checkpoints, where they begin, and the entry its earliest grain starts at.
struct OwnedBlock {
  int32_t worker;
  int32_t base;  // the first of its checkpoints in the worker's store; −1: none kept, for want of memory
  int32_t lowestStart;
};

// A worker's memory for the windows it owns: copies of their grains, where each one's samples lie,
// and the states of grains ringing past window boundaries.
struct OwnerMemory {
  LargeArray<QueuedGrain> entering;  // copies of the grains from earlier windows, stepped to this one
  LargeArray<int32_t> list;          // the window's grains in queue order
  LargeArray<GrainRun> runs;
  // The checkpoints of the blocks this worker stepped to their ends, block after block, and in each
  // block window boundary after window boundary, in queue order. Grown as they come, kept from flush
  // to flush.
  GrainBoundaryState* checkpoints = nullptr;
  size_t checkpointCount = 0;
  size_t checkpointCapacity = 0;
  // Per window: the steps of the grains this worker stepped to their ends, all workers' steps, and
  // the order the windows are taken in.
  int64_t windowSteps[MostOwnedWindows];
  int64_t windowTotals[MostOwnedWindows];
  int32_t windowOrder[MostOwnedWindows];

  OwnerMemory() = default;
  OwnerMemory(const OwnerMemory&) = delete;
  OwnerMemory& operator=(const OwnerMemory&) = delete;
  ~OwnerMemory() { std::free(checkpoints); }

  // Room for `more` checkpoints, at most `most` in all; false, with the store as it was, when there is
  // no room or no memory can be had.
  bool RoomFor(size_t more, size_t most);
};

// The owners' memory: per grain of the queue its end, per block of it where its states and starts lie,
// and per worker the lists of a part of a window. Kept from flush to flush.
struct OwnersMemory {
  explicit OwnersMemory(size_t boundaryStateBytes = FastPolicy.boundaryStateBytes)
      : boundaryStates(boundaryStateBytes / sizeof(GrainBoundaryState)) {}
  const size_t boundaryStates;  // per worker
  int capacity = 0;             // grains the arrays below hold
  LargeArray<int32_t> grainEnds;
  // Per block of the queue: which worker stepped it to its ends, and per window where that worker
  // keeps the states of the block's grains entering it.
  LargeArray<OwnedBlock> blocks;
  LargeArray<int32_t> blockCheckpoints;
  // Per block the windows its grains start in, and the queue's indexes grouped by them.
  LargeArray<uint16_t> blockStarts;
  LargeArray<int32_t> startOrder;
  std::vector<std::unique_ptr<OwnerMemory>> owners;

  // False, with the memory as it was, when it cannot be had.
  bool Prepare(int workers, int count);
};

// For two workers or more; memory and columns prepared for the input's grains and workers.
std::unique_ptr<GrainSweep> MakeOwnersSweep(OwnersMemory& memory, const LaneColumns& columns,
                                            const SweepInput& input);

}  // namespace korvane
