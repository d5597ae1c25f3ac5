// Writes a rendered parameter file as the render options ask: the editor's own WAV writer for the
// editor's export, libsndfile through the one writer for everything else.
#pragma once

#include <string>

#include "cli/render_options.h"
#include "cli/rendered_sound.h"
#include "files/output_file.h"

namespace korvane {

// Reports every failure as one line naming `input` or `target`; returns the exit status. The target is
// written through the one writer with `written`'s rules (no input of the command is written over).
int WriteRenderedSound(const std::string& input, const RenderedSound& sound, const RenderOptions& options,
                       const std::string& target, const OutputOptions& writing);

}  // namespace korvane
