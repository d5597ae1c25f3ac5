// PNG files of 8-bit RGB pixels, written with stored (uncompressed) deflate blocks so that the reader
// built into the editor stays a few dozen lines.
#pragma once

#include <cstdint>
#include <vector>

#include "paint.h"

namespace artwork {

std::vector<uint8_t> EncodePng(const Image& image);

}  // namespace artwork
