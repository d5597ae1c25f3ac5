// Writes a rendered parameter file as the render options ask: the editor's own WAV writer for the
// editor's export, libsndfile through the one writer for everything else.
#pragma once

#include <string>

#include "cli/render_options.h"
#include "cli/rendered_sound.h"

namespace korvane {

// Reports every failure as one line naming `input` or `target`; returns the exit status.
int WriteRenderedSound(const std::string& input, const RenderedSound& sound, const RenderOptions& options,
                       const std::string& target);

}  // namespace korvane
