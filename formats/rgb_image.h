// A picture of 8-bit RGB pixels, rows top to bottom, for the plots.
#pragma once

#include <cstdint>
#include <vector>

namespace korvane {

struct Rgb {
  uint8_t r = 0, g = 0, b = 0;
  bool operator==(const Rgb&) const = default;
};
static_assert(sizeof(Rgb) == 3, "a row of pixels is handed to libpng as its RGB bytes");

struct RgbImage {
  RgbImage(int w, int h, Rgb fill) : width(w), height(h), pixels(static_cast<std::size_t>(w) * h, fill) {}

  int width;
  int height;
  std::vector<Rgb> pixels;

  Rgb At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
  // Pixels outside the picture are left alone.
  void Set(int x, int y, Rgb colour) {
    if (x >= 0 && x < width && y >= 0 && y < height)
      pixels[static_cast<std::size_t>(y) * width + x] = colour;
  }
  void FillBox(int x, int y, int w, int h, Rgb colour) {
    for (int row = y; row < y + h; ++row) {
      for (int column = x; column < x + w; ++column)
        Set(column, row, colour);
    }
  }
};

}  // namespace korvane
