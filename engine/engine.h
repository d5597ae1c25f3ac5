// The engine's working state: the three buffers, the shared random generator, the grain's resonator
// and the curves of the generator that runs. One render at a time uses it.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "engine/curves.h"
#include "engine/generator_table.h"
#include "engine/random.h"
#include "engine/resonator.h"
#include "engine/tables.h"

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

// The fast path's own state (engine/fast/fast_path.h): only the fast path reads it.
struct FastPath;

// Memory that reads as zeros from the start without being written: a large buffer comes from the
// system's zeroed pages, which cost nothing until a render first uses them. Elements made by
// resizing are left as the memory holds them, zeros included.
template <typename T>
struct ZeroedAllocator {
  using value_type = T;
  ZeroedAllocator() = default;
  template <typename U>
  ZeroedAllocator(const ZeroedAllocator<U>&) {}
  T* allocate(std::size_t count) {
    if (void* memory = std::calloc(count, sizeof(T)))
      return static_cast<T*>(memory);
    throw std::bad_alloc();
  }
  void deallocate(T* memory, std::size_t) { std::free(memory); }
  template <typename U>
  void construct(U* place) {
    ::new (static_cast<void*>(place)) U;
  }
  template <typename U, typename... Arguments>
  void construct(U* place, Arguments&&... arguments) {
    ::new (static_cast<void*>(place)) U(std::forward<Arguments>(arguments)...);
  }
  template <typename U>
  bool operator==(const ZeroedAllocator<U>&) const {
    return true;
  }
};
using ZeroedBuffer = std::vector<double, ZeroedAllocator<double>>;

struct Engine {
  // On the fast path with its defaults (engine/render_path.h switches it).
  explicit Engine(const GeneratorTable& generators);
  Engine(GeneratorTable&&) = delete;  // the engine keeps a reference: the table must outlive it
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  const Tables& tables;
  const GeneratorTable& generators;  // the generator of every kind
  std::vector<double> mixBuffer;     // MixBufferLength: one generator's raw output, then the running mix
  std::vector<int16_t> pcmBuffer;    // PcmBufferLength: the final output
  ZeroedBuffer effectBuffer;         // EffectBufferLength: scratch of Rv, Eq and Metal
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

  // Null on the reference path: every operation of render_path.h then runs in the procedures' own
  // order.
  std::unique_ptr<FastPath> fast;
};

}  // namespace korvane
