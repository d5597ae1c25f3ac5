// The sound a command reads from a file: a parameter file as `korvane render` writes it by default
// (trimmed, 16-bit, 44100 Hz mono), or an audio file as libsndfile decodes it.
#pragma once

#include <string>

#include "formats/audio_signal.h"

namespace korvane {

bool IsParameterFileName(const std::string& path);  // ends in "krva", in any case

// False with a one-line reason when the file cannot be read; `stem` is where outputs beside it go.
bool ReadSoundSource(const std::string& path, bool trim, AudioSignal& signal, std::string& stem,
                     std::string& reason);

}  // namespace korvane
