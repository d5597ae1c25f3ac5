// The sound a command reads from a parameter file, as `korvane render` writes it by default (trimmed,
// 16-bit, 44100 Hz mono). Audio files are read block by block where they are measured or drawn
// (formats/sound_analysis.h, formats/sound_plot.h), never held whole.
#pragma once

#include <string>

#include "formats/audio_signal.h"

namespace korvane {

bool IsParameterFileName(const std::string& path);  // ends in "krva", in any case

// The render of a parameter file; false with a one-line reason when the file cannot be read. `stem` is
// where outputs beside it go.
bool RenderSoundSource(const std::string& path, bool trim, AudioSignal& signal, std::string& stem,
                       std::string& reason);

}  // namespace korvane
