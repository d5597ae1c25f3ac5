// Sample-rate conversion through libsoxr at its very high quality: band-limited, linear phase, the
// output aligned with the input.
#pragma once

#include <string>

#include "formats/audio_signal.h"

namespace korvane {

// The input at outputRate: round(frames · outputRate / rate) frames, every channel alike. The same rate
// gives the input unchanged. False with a reason when libsoxr fails.
bool ResampleSignal(const AudioSignal& input, int outputRate, AudioSignal& output, std::string& error);

}  // namespace korvane
