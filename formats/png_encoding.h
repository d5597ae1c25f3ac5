// PNG files of RGB pictures, made with libpng in memory.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "formats/rgb_image.h"

namespace korvane {

// False with libpng's reason when it fails.
bool EncodePng(const RgbImage& image, std::vector<uint8_t>& bytes, std::string& error);

}  // namespace korvane
