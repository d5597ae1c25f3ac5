// The fast path: the reference path's samples, computed side by side. Grains, partials and sparkles
// are stepped in SIMD lanes and on the threads of a worker pool, the driver's passes, the reverb's
// echoes and the equaliser's frames are shared out in ranges, and every mix entry still receives its
// additions one after the other in their order, so every sample is the reference's to the last bit.
//
// An Engine on the fast path owns one FastPath. Only engine/render_path.cpp calls the forms below
// (render_path.h says what each computes); the generators' own side-by-side forms
// (generators/fast/) take the pool and the scratch memory from here.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <tuple>
#include <vector>

#include "document/sound_document.h"
#include "engine/engine.h"
#include "engine/equaliser.h"
#include "engine/fast/fast_options.h"
#include "engine/generator_table.h"
#include "engine/render_path.h"

namespace korvane {

class WorkerPool;
class PoolInTheMaking;
class GrainBatch;

struct FastPath {
  explicit FastPath(const FastPathOptions& options);
  ~FastPath();
  FastPath(const FastPath&) = delete;
  FastPath& operator=(const FastPath&) = delete;

  const FastPathOptions options;
  std::unique_ptr<WorkerPool> workers;  // made on first use
  // Made ahead, while the first generator that will likely need it queues its grains (at most once).
  std::unique_ptr<PoolInTheMaking> workersComing;
  bool workersAheadTried = false;
  int mayHaveThreads = -1;             // MayHaveThreads(), once asked
  std::unique_ptr<GrainBatch> grains;  // made for the first generator whose grains queue
  // Working memory, kept between renders, and the same for each worker of the pool: what a render
  // writes of it is all it reads, so it grows without being filled.
  ZeroedBuffer scratch;
  std::vector<ZeroedBuffer> workerScratch;
  // Hit curves built so far, by shape, split and the exponent's bits: the same three build the same
  // curve, whatever the document.
  std::map<std::tuple<CurveShape, int, uint64_t>, EnvelopeCurve> hitCurves;
};

// The pool's threads, made on first use or taken from where they were being made ahead.
WorkerPool& Workers(FastPath& fast);
// The kernels' instruction set on this processor.
LaneKernel KernelOf(const FastPath& fast);

// [SECTION] The fast forms of the seam's operations

// heavy: a pass of RangeCost::Heavy, which may start the threads where it is long enough.
void ForEachRangeSideBySide(FastPath& fast, int from, int to, const RangeWork& work, bool heavy = false);
double PeakSideBySide(FastPath& fast, const double* mix, int from, int to, double floor);

// The generator with its grains queued while it runs when queueGrains, all of them run before it
// returns.
void GenerateSideBySide(FastPath& fast, Engine& engine, const SoundElement& element,
                        GenerateFunction generate, bool queueGrains);
bool QueueGrainSideBySide(FastPath& fast, Engine& engine, int offset, double amplitude, int drivenSteps,
                          double quietLevel, int steps);
void FlushGrainsSideBySide(FastPath& fast, Engine& engine);

void BuildHitCurveRemembered(FastPath& fast, CurveShape shape, EnvelopeCurve& curve, int split,
                             double exponent);
void AddEchoesSideBySide(FastPath& fast, Engine& engine, int span, int taps);
void ForEachKeptFrameSideBySide(FastPath& fast, Engine& engine, const EqBinGains& gains,
                                const KeptFrameWork& work);

}  // namespace korvane
