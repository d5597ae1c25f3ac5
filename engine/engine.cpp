#include "engine/engine.h"

#include "engine/fast/fast_path.h"
#include "engine/fast/pages.h"

namespace korvane {

namespace {

// A buffer that every render writes whole: its pages are made ready at once before the zeros go in.
template <typename T>
void MakeWrittenBuffer(std::vector<T>& buffer, int length) {
  buffer.reserve(static_cast<size_t>(length));
  PrepareForWriting(buffer.data(), static_cast<size_t>(length) * sizeof(T));
  buffer.resize(static_cast<size_t>(length), T{});
}

}  // namespace

Engine::Engine(const GeneratorTable& generatorTable)
    : tables(SharedTables()),
      generators(generatorTable),
      effectBuffer(EffectBufferLength),
      fast(std::make_unique<FastPath>(FastPathOptions{})) {
  MakeWrittenBuffer(mixBuffer, MixBufferLength);
  MakeWrittenBuffer(pcmBuffer, PcmBufferLength);
}

Engine::~Engine() = default;

}  // namespace korvane
