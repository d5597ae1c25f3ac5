// A small anti-aliased painter for the artwork: shapes are point tests, each pixel is covered by 8 × 8
// sub-samples, and a shade gives the colour and opacity at every pixel centre.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace artwork {

struct Colour {
  double r = 0, g = 0, b = 0;  // 0 … 255
};

Colour Hex(uint32_t rgb);
Colour Mix(Colour a, Colour b, double t);  // a at t = 0, b at t = 1
Colour Scale(Colour c, double factor);
Colour Grey(double level);
double Luminance(Colour c);

struct Image {
  Image() = default;
  Image(int w, int h, Colour fill);
  int width = 0;
  int height = 0;
  std::vector<Colour> pixels;

  Colour& At(int x, int y) { return pixels[static_cast<size_t>(y) * width + x]; }
  const Colour& At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
  // Packs to 0xRRGGBB with rounding.
  uint32_t Packed(int x, int y) const;
};

using Shape = std::function<bool(double x, double y)>;
struct Tint {
  Colour colour;
  double opacity = 1;
};
using Shade = std::function<Tint(double x, double y)>;

Shade Solid(Colour c, double opacity = 1);
// Linear from colour a at (x0, y0) to colour b at (x1, y1), clamped beyond both ends.
Shade Linear(Colour a, Colour b, double x0, double y0, double x1, double y1, double opacity = 1);
// A soft light: full opacity at the centre falling to 0 at radius.
Shade Glow(Colour c, double cx, double cy, double radius, double opacity = 1);

// The share of pixel (px, py) that the shape covers, 0 … 1.
double Coverage(const Shape& shape, int px, int py);

// Covers pixels of the box (x, y, w, h) of the image, clipped to it.
void Paint(Image& image, int x, int y, int w, int h, const Shape& shape, const Shade& shade);
void Paint(Image& image, const Shape& shape, const Shade& shade);  // the whole image

// Shape builders; coordinates in pixels, (0, 0) the top-left corner of the top-left pixel.
Shape Circle(double cx, double cy, double radius);
Shape Ellipse(double cx, double cy, double rx, double ry);
Shape Ring(double cx, double cy, double inner, double outer);
Shape Box(double x0, double y0, double x1, double y1);
Shape RoundedBox(double x0, double y0, double x1, double y1, double radius);
Shape Polygon(std::vector<std::pair<double, double>> points);
Shape Segment(double x0, double y0, double x1, double y1, double width);  // round ends
// The ring between inner and outer radius, between two angles (radians, y down, clockwise).
Shape Arc(double cx, double cy, double inner, double outer, double from, double to);
Shape Union(Shape a, Shape b);
Shape Minus(Shape a, Shape b);
Shape Intersect(Shape a, Shape b);

// Hard-edged pixel text: rows of '#' (full), '+' (two thirds) and '-' (one third).
void Stamp(Image& image, int x, int y, const std::vector<std::string>& rows, Colour colour);

}  // namespace artwork
