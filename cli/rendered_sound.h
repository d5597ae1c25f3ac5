// A parameter file played as the editor plays it before an export: a fresh document and engine, every
// element that is not muted, solo off.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace korvane {

struct RenderedSound {
  std::string stem;               // the file's path without its extension: outputs go beside it
  std::vector<int16_t> output;    // OutputCapacity samples: what the editor plays and exports
  std::vector<double> unrounded;  // the same before their rounding to 16 bits, where asked for; else empty
};

struct RenderRequest {
  // > 0 gives the render that many threads; 0 lets the machine and the work decide. The samples are the
  // same either way.
  int threads = 0;
  bool unrounded = true;  // the samples before their rounding are kept as well
  // The process ends soon after this render, and its engine is left to the exit, which ends the
  // engine's threads and frees its memory at once instead of after taking them apart (a few
  // milliseconds for a heavy sound).
  bool keptUntilExit = false;
};

// False, with a one-line reason, when the file cannot be loaded or the system refuses what its render
// needs (memory).
bool RenderParameterFile(const std::string& path, RenderedSound& sound, std::string& reason,
                         const RenderRequest& request = {});

}  // namespace korvane
