// Reads the PNG files that resources/draw writes: 8-bit RGB, no interlace, every row unfiltered, the
// image data in stored deflate blocks. Anything else is refused; no input can make it read or write
// outside its buffers.
#pragma once

#include <cstddef>
#include <cstdint>

#include "editor/surface.h"

namespace korvane {

constexpr int MaxImageSide = 4096;

// False, leaving image untouched, for anything but such a file.
bool DecodePng(const uint8_t* bytes, size_t size, Surface& image);

}  // namespace korvane
