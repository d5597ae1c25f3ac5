#include "engine/engine.h"

namespace korvane {

Engine::Engine()
    : tables(SharedTables()),
      mixBuffer(MixBufferLength, 0.0),
      pcmBuffer(PcmBufferLength, 0),
      effectBuffer(EffectBufferLength, 0.0) {}

}  // namespace korvane
