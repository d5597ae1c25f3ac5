// The artwork compiled into the program: the sheets as PNG files, the about picture's dots as raw bytes.
#pragma once

#include <cstddef>
#include <cstdint>

namespace korvane {

struct EmbeddedResource {
  const char* name;  // file name under resources/, e.g. "glyph_atlas.png"
  const uint8_t* bytes;
  size_t size;
};

// Null when the build holds no resource of that name.
const EmbeddedResource* FindEmbeddedResource(const char* name);

}  // namespace korvane
