// The application's icon in the sizes the desktop's icon theme holds.
#pragma once

#include <cstdint>
#include <vector>

#include "paint.h"

namespace artwork {

struct IconImage {
  Image colour;
  std::vector<double> opacity;  // 0 … 1 per pixel, row by row
};

IconImage DrawApplicationIcon(int size);

// An RGBA PNG, compressed by libpng. False when libpng refused.
bool EncodeIconPng(const IconImage& icon, std::vector<uint8_t>& png);

}  // namespace artwork
