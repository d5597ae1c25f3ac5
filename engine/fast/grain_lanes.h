// The instruction-set kernels of the fast render path and the plain records they exchange. Every kernel
// is built for wide (AVX2, four doubles a register, lanes_wide.cpp), narrow (SSE2, two,
// lanes_narrow.cpp) and scalar lanes (lanes_scalar.cpp; the equaliser there takes the reference's own
// transform); the driver picks one at run time. This header holds no inline code, so nothing compiled for
// AVX2 can be shared with code that runs on a processor without it.
#pragma once

#include <cstdint>

#include "engine/fast/processor.h"

namespace korvane {

// A grain as StartGrain left it, with what RunGrain was asked for; its polarity is ±1. A grain that
// rings past the end of a window is rewritten in place into its own continuation: the state it
// reached, starting at the next entry, with the steps it has left.
struct QueuedGrain {
  double position;
  double velocity;
  double excitation;
  double stiffness;
  double damping;
  double polarity;
  double amplitude;
  double quietLevel;
  int32_t offset;       // mix entry of the next sample
  int32_t steps;        // entries left before the write end
  int32_t drivenSteps;  // driven steps left
};

// The samples one grain adds within one window, as its lane's ring holds them: the sample for mix
// entry begin + k lies at column[(firstRow + k) mod the worker's ring rows].
struct GrainRun {
  const double* column;
  int32_t firstRow;
  int32_t begin;
  int32_t end;
  int32_t continues;  // the grain rings on into the next window
};

// The mix is swept in windows of at most this many entries, so no grain is stepped further than a
// window between two additions, however long it rings.
constexpr int MaxGrainWindowLength = 8192;
// Every lane writes its samples into a ring of rows that only its own worker reads, at most this
// many rows deep. A ring of two windows lets every lane run a grain that rings through whole windows.
constexpr int MaxGrainRingRows = 32768;
static_assert(MaxGrainRingRows >= 2 * MaxGrainWindowLength, "lanes can ring through whole windows");
// Columns start one cache line apart modulo 4 KiB, so the lanes' stores of one row fall into different
// cache sets instead of all into one.
constexpr int GrainColumnStride = MaxGrainRingRows + 8;
constexpr int MaxGrainLanes = 12;
constexpr int MaxOpenSegments = 16;
// The mix entries of a window are added to in ranges; the segments of a window pass every range in
// the order they were claimed, so each entry receives the grains in queue order. A segment may add into
// one range while the segment claimed before it adds into a later one.
constexpr int MaxGrainRangesPerWindow = 128;

// A run of consecutive grains of a window's list, stepped and added by one worker.
struct GrainSegment {
  const int32_t* list;  // the window's grains (indexes into the queue), in queue order
  GrainRun* runs;       // one per list position
  int32_t window;
  int32_t windowEnd;  // first mix entry past the window
  int32_t first;      // list positions first … first + count − 1
  int32_t count;
  int32_t number;      // its place in the order of the window's claims
  int32_t loaded;      // grains loaded into lanes so far
  int32_t unfinished;  // grains not yet run to their end in the window
  int32_t added;       // grains already added in earlier rounds, while the ring ran short
  int32_t oldestRow;   // the first ring row still holding samples of it that are not yet added
  int32_t nextRange;   // the next range its last round adds into
};

// One worker's segments not yet added, oldest first.
struct OpenSegments {
  GrainSegment entries[MaxOpenSegments];
  int head;
  int size;
  GrainSegment& operator[](int i) { return entries[(head + i) % MaxOpenSegments]; }
};

enum class AddMode {
  Available,  // add what the other segments allow now
  Wait,       // the oldest segment is complete: wait until at least one range of it is added
  Partial,    // the oldest segment is still loading and all it loaded has run: add that much into
              // every range (waiting for each), keeping the ranges' turns, so its rows are free again
};

enum class Claim {
  Made,
  NotYet,  // the current window's list is used up and the next one cannot be made yet
  Done,    // every window's list is used up
};

// What one worker does in one flush: it claims segments, window after window, steps their grains in
// its lanes and hands finished segments to `addSegments`, which adds them into the mix as the other
// segments allow.
struct LaneFeed {
  QueuedGrain* grains;
  // Grains entering the window from the state they reached before it, named in the lists by the
  // complement of their index; and whether the grains stay as they are when they ring on past it.
  QueuedGrain* entering;
  bool keepGrains;
  int ringRows;       // rows of the ring, a power of two of at least two windows
  int segmentGrains;  // the most grains a segment asks for
  // What the worker's grains ran so far in this flush: segments ask for as many grains as fill about
  // a quarter of the ring at that length.
  int64_t grainsRun;
  int64_t stepsRun;
  // Claims the next segment of at most segment.count grains.
  Claim (*claimSegment)(void* context, GrainSegment& segment);
  // Told when every grain of a segment has run.
  void (*segmentStepped)(void* context, const GrainSegment& segment);
  // Removes the segments it finished adding.
  void (*addSegments)(void* context, OpenSegments& open, AddMode mode);
  // With nothing to step and nothing to add: waits until a claim may succeed again.
  void (*waitForWindow)(void* context);
  void* context;
  double* columns;  // MaxGrainLanes columns, GrainColumnStride apart
  uint64_t steps;   // result: resonator steps taken
};

int RunGrainLanesWide(LaneFeed& feed);    // twelve lanes: three AVX2 registers of four
int RunGrainLanesNarrow(LaneFeed& feed);  // eight lanes: four SSE2 registers of two
int RunGrainLanesScalar(LaneFeed& feed);  // four lanes in plain arithmetic
int GrainLaneCountWide();
int GrainLaneCountNarrow();
int GrainLaneCountScalar();

// Where a grain stood as it rang past a boundary: its state on reaching that entry, which is the state a
// window starting there takes it up from.
struct GrainBoundaryState {
  double position;
  double velocity;
  int32_t index;  // the grain's place in the advance
  int32_t entry;  // the boundary
};

// Steps grains[0 … count − 1] up to mix entry `target`, none past its own steps, and rewrites each into
// its continuation there, as a window's end does; a grain that went quiet on the way is left at the
// entry after its last sample with no steps left. Their samples are not kept.
//
// With a boundary length, it also keeps the state of every grain at each boundary (the entries
// boundaryBase + k · boundaryLength) that lies after the grain's start and before where it stops, as
// long as it still rings there: in `kept`, in the order the lanes reach them.
struct GrainAdvance {
  QueuedGrain* grains;
  int count;
  int target;
  double* columns;                     // the worker's lane columns, addressed by the steps but never written
  int ringRows;                        // a power of two, at most MaxGrainRingRows
  int boundaryLength = 0;              // 0: no states kept
  int boundaryBase = 0;                // at most every grain's offset
  GrainBoundaryState* kept = nullptr;  // room for every boundary each grain could reach
  int keptCount = 0;                   // result
};
int AdvanceGrainLanesWide(GrainAdvance& advance);
int AdvanceGrainLanesNarrow(GrainAdvance& advance);
int AdvanceGrainLanesScalar(GrainAdvance& advance);

// Adds runs[first … last − 1], one after the other, into mix entries begin … end − 1.
struct RunAddition {
  const GrainRun* runs;
  int first;
  int last;
  double* mix;
  int begin;
  int end;
  int ringRows;   // of the worker that stepped the runs
  bool fetchMix;  // the mix lines come from another worker's cache, and PREFETCHW exists
};
bool ProcessorFetchesForWriting();
void AddGrainRunsWide(const RunAddition& addition);
void AddGrainRunsNarrow(const RunAddition& addition);
void AddGrainRunsScalar(const RunAddition& addition);

// The equaliser's transforms of one frame, on tables transposed so that neighbouring bins (forward)
// or neighbouring samples (inverse) lie side by side. Every sum runs over its index in ascending order,
// with the products and additions of the straightforward transform.
struct SpectrumFrame {
  const float* cosineByColumn;  // [a][b] = DftCos[b][a]
  const float* sineByColumn;    // [a][b] = DftSin[b][a]
  const double* frame;          // 256 samples
  const double* binGains;       // 256 gains: bin i and its partner 255 − i share one
  double* kept;                 // inverse samples firstKept … lastKept
  int firstKept;
  int lastKept;
};
void TransformFrameWide(const SpectrumFrame& frame);
void TransformFrameNarrow(const SpectrumFrame& frame);

// The reverb's echoes into the mix entries begin … end − 1: for each echo of the list in turn, every
// entry i it reaches gains dry[i − offset] · gain. An echo reaches the entries offset … offset + span − 1.
struct TapAddition {
  const double* dry;
  double* mix;
  const int* offsets;
  const double* gains;
  int taps;
  int span;
  int begin;
  int end;
};
void AddTapsWide(const TapAddition& addition);
void AddTapsNarrow(const TapAddition& addition);
void AddTapsScalar(const TapAddition& addition);

}  // namespace korvane
