// The instruction-set kernels of the fast render path and the plain records they exchange. Every kernel
// exists three times: wide (AVX2, four doubles a register), narrow (SSE2, two) and scalar; the driver
// picks one at run time. This header holds no inline code, so nothing compiled for AVX2 can be shared
// with code that runs on a processor without it.
#pragma once

#include <cstdint>

namespace korvane {

enum class LaneKernel { Automatic, Wide, Narrow, Scalar };

bool ProcessorHasWideLanes();
// Automatic becomes the widest kernel the processor runs; a forced Wide on a processor without AVX2
// becomes Narrow.
LaneKernel ResolveLaneKernel(LaneKernel kernel);

// A grain as StartGrain left it, with what RunGrain was asked for; its polarity is ±1. A grain that rings past the end of
// a window is rewritten in place into its own continuation: the state it reached, starting at the next
// entry, with the steps it has left.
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

// The samples one grain adds within one window: samples[0 …] go to mix entries begin … end − 1.
struct GrainRun {
  const double* samples;
  int32_t begin;
  int32_t end;
  int32_t continues;  // the grain rings on into the next window
};

// The mix is swept in windows of this many entries, so no grain keeps more than this many samples
// between two additions, however long it rings.
constexpr int GrainWindowLength = 4096;
// A worker takes no new grains once its lanes have stepped this many rows; what it took still runs
// to its end in the window, so a lane column never needs more than RowBudget + 2 · GrainWindowLength
// rows (a worker never holds more claimed grains waiting than it has lanes).
constexpr int GrainRowBudget = 4096;
constexpr int GrainColumnHeight = GrainRowBudget + 2 * GrainWindowLength;
// Columns start one cache line apart modulo 4 KiB, so the lanes' stores of one row fall into different
// cache sets instead of all into one.
constexpr int GrainColumnStride = GrainColumnHeight + 8;
constexpr int MaxGrainLanes = 12;
constexpr int GrainsPerClaim = 4;

// One worker's share of one batch of a window's grain list.
struct LaneFeed {
  QueuedGrain* grains;
  const int32_t* list;  // the window's grains (indexes into grains), in queue order
  GrainRun* runs;       // one per list position
  int windowEnd;        // first mix entry past the window
  // Hands out the next list positions: returns how many (0 when the list is used up), the first in *first.
  int (*claim)(void* context, int* first);
  void* claimContext;
  double* columns;  // MaxGrainLanes columns, GrainColumnStride apart
  // Results.
  uint64_t steps;
  int32_t lowestBegin;
  int32_t highestEnd;
};

int RunGrainLanesWide(LaneFeed& feed);    // twelve lanes: three AVX2 registers of four
int RunGrainLanesNarrow(LaneFeed& feed);  // eight lanes: four SSE2 registers of two
int RunGrainLanesScalar(LaneFeed& feed);  // four lanes in plain arithmetic

// Adds runs[first … last − 1], one after the other, into mix entries begin … end − 1.
struct RunAddition {
  const GrainRun* runs;
  int first;
  int last;
  double* mix;
  int begin;
  int end;
};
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

}  // namespace korvane
