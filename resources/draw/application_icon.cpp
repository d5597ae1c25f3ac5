// The application's icon for the desktop: the window icon's rounded square and white streak, drawn
// afresh at each size on a transparent ground.
#include "application_icon.h"

#include <png.h>

#include <cstdlib>

namespace artwork {

namespace {

constexpr double DesignSize = 16;  // the window icon's grid: every size is that drawing scaled

// The icon's square, in design units; everything outside it is transparent.
Shape Square(double unit) {
  return RoundedBox(0.5 * unit, 0.5 * unit, 15.5 * unit, 15.5 * unit, 3.5 * unit);
}

}  // namespace

IconImage DrawApplicationIcon(int size) {
  const double unit = size / DesignSize;
  IconImage icon;
  icon.colour = Image(size, size, Grey(0));
  Paint(icon.colour, Square(unit), Linear(Hex(0xF4822F), Hex(0xC0202E), 0, 0, size, size));
  const Shape streak =
      Minus(Circle(12.5 * unit, 15 * unit, 12.5 * unit), Circle(15 * unit, 17.5 * unit, 12 * unit));
  Paint(icon.colour,
        Intersect(streak, RoundedBox(1.5 * unit, 1.5 * unit, 14.5 * unit, 14.5 * unit, 3 * unit)),
        Linear(Hex(0xFFE0B0), Grey(255), 2 * unit, 14 * unit, 14 * unit, 2 * unit));

  // Painted on black, an edge pixel holds its colour times its coverage: dividing by the coverage
  // gives the colour itself, which the opacity then lays over any ground.
  icon.opacity.resize(static_cast<size_t>(size) * size);
  const Shape square = Square(unit);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      const double covered = Coverage(square, x, y);
      icon.opacity[static_cast<size_t>(y) * size + x] = covered;
      if (covered > 0)
        icon.colour.At(x, y) = Scale(icon.colour.At(x, y), 1 / covered);
    }
  }
  return icon;
}

bool EncodeIconPng(const IconImage& icon, std::vector<uint8_t>& png) {
  const int width = icon.colour.width, height = icon.colour.height;
  std::vector<uint8_t> pixels;
  pixels.reserve(static_cast<size_t>(width) * height * 4);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const uint32_t rgb = icon.colour.Packed(x, y);
      const double opacity = icon.opacity[static_cast<size_t>(y) * width + x];
      pixels.insert(pixels.end(), {static_cast<uint8_t>(rgb >> 16), static_cast<uint8_t>(rgb >> 8),
                                   static_cast<uint8_t>(rgb), static_cast<uint8_t>(opacity * 255 + 0.5)});
    }
  }
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  image.format = PNG_FORMAT_RGBA;
  png_alloc_size_t size = 0;
  if (!png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), 0, nullptr))
    return false;
  png.resize(size);
  const bool written = png_image_write_to_memory(&image, png.data(), &size, 0, pixels.data(), 0, nullptr);
  png.resize(size);
  png_image_free(&image);
  return written;
}

}  // namespace artwork
