// The engine's working state: the three buffers, the shared random generator, the grain's resonator
// and the curves of the generator that runs. One render at a time uses it.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/curves.h"
#include "engine/generator_table.h"
#include "engine/grain_batch.h"
#include "engine/random.h"
#include "engine/resonator.h"
#include "engine/tables.h"
#include "engine/worker_pool.h"

namespace korvane {

constexpr int MixBufferLength = ElementBufferLength + 6200;
constexpr int PcmBufferLength = ElementBufferLength + 200;  // the first OutputCapacity are the output
constexpr int EffectBufferLength = ElementBufferLength;

// The editor's side of a render: the "Mixing" label before the first long computation, and the new
// waveform behind the canvas after every re-mix.
class RenderNotices {
 public:
  virtual ~RenderNotices() = default;
  virtual void ShowMixingIndicator() {}
  virtual void ShowMixWaveform(const int16_t* /*output*/) {}
};

struct Engine {
  explicit Engine(const GeneratorTable& generators);
  Engine(GeneratorTable&&) = delete;  // the engine keeps a reference: the table must outlive it

  const Tables& tables;
  const GeneratorTable& generators;  // the generator of every kind
  std::vector<double> mixBuffer;     // MixBufferLength: one generator's raw output, then the running mix
  std::vector<int16_t> pcmBuffer;    // PcmBufferLength: the final output
  std::vector<double> effectBuffer;  // EffectBufferLength: scratch of Rv, Eq and Metal
  std::vector<double> tapTable;      // echo gains of the reverb, as many as it asks for
  std::vector<int> tapOffsets;       // where each echo of the reverb starts, in the order they are added

  RandomState random;
  Resonator grain;  // the resonator of the grain being run
  EnvelopeCurve timeCurve{};
  EnvelopeCurve spectralCurve{};
  EnvelopeCurve comb{};

  // Set by the render driver for the element being rendered.
  int renderLength = 0;  // samples the generator is asked for, at most OutputCapacity
  int workLength = 0;    // max(renderLength + 2000, 6000): cleared, scanned and stored
  int writeEnd = 0;      // renderLength + 2000: generators add into entries below it

  // When set, every re-mix also writes the OutputCapacity samples of the knee before their truncation
  // to 16 bits here, for outputs deeper than 16 bits. The caller owns the buffer.
  double* unroundedOutput = nullptr;

  RenderNotices* notices = nullptr;
  bool mixingShown = false;

  // Resonator steps taken since the engine was made: the unit of work of every generator, read by
  // the benchmarks.
  uint64_t resonatorSteps = 0;

  // The fast path: the same samples, computed side by side. Off, every grain runs one after the other
  // as the generators read; the tests hold the two paths against each other.
  bool fastRender = true;
  LaneKernel fastKernel = LaneKernel::Automatic;   // the instruction set of its kernels
  std::unique_ptr<WorkerPool> workers;             // made on first use, one per processor
  std::unique_ptr<GrainBatch> grainBatch;          // made on the first fast render
  std::vector<double> fastScratch;                 // the fast path's working memory, kept between renders
  std::vector<std::vector<double>> workerScratch;  // the same, one per worker of the pool
};

// The fast path's threads, made on first use.
WorkerPool& FastWorkers(Engine& engine);

// On the fast path a grain may be queued instead of run at once: a generator that then reads or writes
// the mix buffer itself flushes the queue first, so the additions keep their order. A no-op otherwise.
void FlushGrains(Engine& engine);

}  // namespace korvane
