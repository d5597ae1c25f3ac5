// Every threshold of the fast path in one record: when threads start, which sweep takes a flush of
// grains, how long its windows, ranges and rings are, how the queue grows and how long a waiting thread
// spins. None of them changes a sample; they only decide how fast the same samples come.
// korvane_render_bench prints them beside its figures.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace korvane {

struct FastPathPolicy {
  // [SECTION] When threads start
  // One thread steps about a thousand million grain samples a second: a queue of fewer steps than this
  // takes it a few milliseconds, less than starting the threads (and the memory each one touches) costs
  // a render in a process of its own.
  int64_t stepsWorthThreads = 8'000'000;
  // A grain's steps reach to the write end, but most go quiet long before, after seven to nine hundred
  // steps in the generators' default sounds: each is counted up to this many.
  int typicalGrainSteps = 1024;
  // Below this many queued grains a flush costs more in waking workers than it saves; it is also the
  // stretch a caller without threads runs at a time.
  int eagerFlushGrains = 4096;
  // A heavy pass of the driver (a power per entry, 45 – 100 ns with PowersOf) over fewer entries takes
  // one thread less than the millisecond or two that starting the threads takes in a fresh process.
  int heavyEntriesWorthThreads = 32768;
  // Metal's partials: one thread rings about four hundred million partial samples a second.
  int64_t partialStepsWorthThreads = 1'000'000;
  // Magic's sparkles ring on the caller's thread until they have rung this many samples (about 2 ms).
  int64_t sparkleStepsBeforeThreads = 400'000;
  // The additions into each mix entry go one after the other, so beyond this many workers the sound
  // does not come faster, while every worker keeps its own lane memory.
  int mostThreads = 32;

  // [SECTION] Which sweep takes a flush of grains
  // A block of queued grains (one in every eight of this many) whose starts span less than
  // orderedBlockSpan entries is in time order: the hits of Wood, Electric and Fire.
  int orderedBlockLength = 96;
  int orderedBlockSpan = 4096;
  // Grains in time order are swept by owners from this many workers on, and by shared windows below:
  // on two workers the shared windows were up to half as fast again, on four the two sweeps were
  // even, on seven and more the owners were 1.2 to 2.5 times as fast (with the owners' windows of 256
  // entries for such grains then). Scattered grains are swept by owners on two workers or more.
  int ownersOrderedWorkers = 4;

  // [SECTION] The lone worker
  // Adds each segment soon after stepping it; a small ring keeps both in its own cache.
  int loneWindowLength = 2048;
  int loneRingRows = 4096;
  int loneSegmentLanes = 2;  // grains per lane in a segment

  // [SECTION] The shared windows
  // A window's entries are added to in ranges, each passing from segment to segment in turn. A
  // worker's ring (96 bytes a row) holds two windows.
  int sharedWindowLength = 2048;
  int sharedWindowRangeLength = 128;
  int sharedRingRows = 4096;
  int sharedSegmentLanes = 8;

  // [SECTION] The owners
  // Windows short enough that every worker finds several to take. A ring holds two windows (192 KiB):
  // a render in a process of its own faults every page of it in, in every worker.
  int ownedWindowLength = 1024;
  int ownedRingRows = 2048;
  int grainsPerEndsClaim = 256;  // grains stepped to their ends at a claim
  // The most grains an owner lists of a window at once: its copies of the entering grains stay in its
  // own cache, and a heavy window does not touch megabytes of fresh memory in every worker.
  int ownedListLength = 4096;
  // Each worker keeps the states of grains ringing past window boundaries in at most this much memory;
  // beyond it, a grain entering a window is stepped there again from its start.
  size_t boundaryStateBytes = size_t{32} << 20;
  // About what loading a grain into a window and adding its samples costs besides its steps.
  int stepsPerEntering = 32;

  // [SECTION] The grain queue
  int grainQueueCapacity = 65536;  // grains
  int queuedAhead = 24;            // records: the queue's lines are fetched this far ahead of its end

  // [SECTION] The driver's passes, the effects and the generators' own work
  int passRangeLength = 4096;  // entries of a driver's pass one worker takes at a time
  int echoRangeLength = 2048;  // the range and a stretch of the dry copy stay in L1
  int framesPerClaim = 4;      // equaliser frames
  int mostRememberedCurves = 512;
  int sparkleRangeLength = 2048;
  int partialWindowLength = 16384;  // samples every partial rings before the window is added
  int partialRangeLength = 512;     // mix entries one worker adds the window's partials into at once

  // [SECTION] Waiting
  // Pauses of some 20 … 40 ns each: a waiting thread spins at most this many before it sleeps, and at
  // least the fewest; a wait that ends while spinning doubles the thread's next spin, one that has to
  // sleep halves it.
  int mostSpins = 16384;
  int fewestSpins = 16;
};

// The policy every fast path runs with.
inline constexpr FastPathPolicy FastPolicy{};

struct PolicyValue {
  const char* name;
  int64_t value;
};
// Every field of the record, by name, in the order above.
std::vector<PolicyValue> PolicyValues(const FastPathPolicy& policy);

}  // namespace korvane
