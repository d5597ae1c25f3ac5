#include "engine/engine.h"

#include "engine/fast/fast_path.h"

namespace korvane {

Engine::Engine(const GeneratorTable& generatorTable)
    : tables(SharedTables()),
      generators(generatorTable),
      mixBuffer(MixBufferLength, 0.0),
      pcmBuffer(PcmBufferLength, 0),
      effectBuffer(EffectBufferLength),
      fast(std::make_unique<FastPath>(FastPathOptions{})) {}

Engine::~Engine() = default;

}  // namespace korvane
