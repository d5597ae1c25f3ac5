/*
 * Draws by composing closures: the builders return a point test or a tint function that holds its
 * parameters by value, and no image changes until Paint runs them. For each pixel of the clipped
 * box, Paint takes the coverage from the shape, then the tint from the shade, and mixes that over
 * what is already there. Later calls lie on top of earlier ones, so their order matters. Stamp
 * mixes the same way but takes its opacity from characters. Channels stay doubles until Packed
 * rounds them.
 */
#include "paint.h"

#include <algorithm>
#include <cmath>

namespace artwork {

namespace {

constexpr int SubSamples = 8;  // per axis: 64 coverage levels are finer than the eye at this size
constexpr double Pi = 3.14159265358979323846;

double Clamp01(double t) {
  return std::min(1.0, std::max(0.0, t));
}

}  // namespace

Colour Hex(uint32_t rgb) {
  return {static_cast<double>((rgb >> 16) & 0xFF), static_cast<double>((rgb >> 8) & 0xFF),
          static_cast<double>(rgb & 0xFF)};
}

// t is not clamped here, so a value outside 0 … 1 extrapolates past a or b; Linear and Paint clamp
// theirs first.
Colour Mix(Colour a, Colour b, double t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

Colour Scale(Colour c, double factor) {
  return {c.r * factor, c.g * factor, c.b * factor};
}

Colour Grey(double level) {
  return {level, level, level};
}

double Luminance(Colour c) {
  return 0.299 * c.r + 0.587 * c.g + 0.114 * c.b;
}

Image::Image(int w, int h, Colour fill) : width(w), height(h), pixels(static_cast<size_t>(w) * h, fill) {}

uint32_t Image::Packed(int x, int y) const {
  const Colour& c = At(x, y);
  auto channel = [](double v) {
    // Clamped before rounding, because a channel above 255 would spill into its neighbour's bits
    // after the shift: 300 packs as 255.
    return static_cast<uint32_t>(std::lround(std::min(255.0, std::max(0.0, v))));
  };
  return (channel(c.r) << 16) | (channel(c.g) << 8) | channel(c.b);
}

Shade Solid(Colour c, double opacity) {
  return [=](double, double) { return Tint{c, opacity}; };
}

Shade Linear(Colour a, Colour b, double x0, double y0, double x1, double y1, double opacity) {
  const double dx = x1 - x0, dy = y1 - y0;
  // The floor keeps the division finite when both ends coincide; dx and dy are then 0, so t is 0
  // and colour a fills everything.
  const double lengthSquared = std::max(1e-9, dx * dx + dy * dy);
  return [=](double x, double y) {
    const double t = Clamp01(((x - x0) * dx + (y - y0) * dy) / lengthSquared);
    return Tint{Mix(a, b, t), opacity};
  };
}

Shade Glow(Colour c, double cx, double cy, double radius, double opacity) {
  return [=](double x, double y) {
    const double d = std::hypot(x - cx, y - cy) / radius;
    // Zero from the radius outwards. Squaring makes the light fade gently at its rim: halfway out,
    // a quarter of the opacity is left.
    const double falloff = Clamp01(1 - d);
    return Tint{c, opacity * falloff * falloff};
  };
}

double Coverage(const Shape& shape, int px, int py) {
  int inside = 0;
  for (int sy = 0; sy < SubSamples; ++sy) {
    for (int sx = 0; sx < SubSamples; ++sx) {
      // Samples sit at the centres of the 8 × 8 cells, from 0.0625 to 0.9375 of the pixel. A box
      // ending at x = 2.5 catches four of the eight columns of pixel 2, so half of it.
      if (shape(px + (sx + 0.5) / SubSamples, py + (sy + 0.5) / SubSamples))
        ++inside;
    }
  }
  return static_cast<double>(inside) / (SubSamples * SubSamples);
}

void Paint(Image& image, int x, int y, int w, int h, const Shape& shape, const Shade& shade) {
  // A box partly or wholly outside the image is cut to it; if nothing remains, the loops do not
  // run.
  const int left = std::max(0, x), top = std::max(0, y);
  const int right = std::min(image.width, x + w), bottom = std::min(image.height, y + h);
  for (int py = top; py < bottom; ++py) {
    for (int px = left; px < right; ++px) {
      const double covered = Coverage(shape, px, py);
      if (covered == 0)
        continue;
      const Tint tint = shade(px + 0.5, py + 0.5);
      // Opacity 0.5 on a pixel with 32 of 64 samples inside gives alpha 0.25.
      const double alpha = Clamp01(tint.opacity) * covered;
      image.At(px, py) = Mix(image.At(px, py), tint.colour, alpha);
    }
  }
}

void Paint(Image& image, const Shape& shape, const Shade& shade) {
  Paint(image, 0, 0, image.width, image.height, shape, shade);
}

Shape Circle(double cx, double cy, double radius) {
  return [=](double x, double y) { return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= radius * radius; };
}

Shape Ellipse(double cx, double cy, double rx, double ry) {
  return [=](double x, double y) {
    const double u = (x - cx) / rx, v = (y - cy) / ry;
    return u * u + v * v <= 1;
  };
}

Shape Ring(double cx, double cy, double inner, double outer) {
  return [=](double x, double y) {
    const double d2 = (x - cx) * (x - cx) + (y - cy) * (y - cy);
    return d2 <= outer * outer && d2 >= inner * inner;
  };
}

Shape Box(double x0, double y0, double x1, double y1) {
  // The right and bottom edges are excluded, so boxes that share an edge never both claim a
  // sample.
  return [=](double x, double y) { return x >= x0 && x < x1 && y >= y0 && y < y1; };
}

Shape RoundedBox(double x0, double y0, double x1, double y1, double radius) {
  return [=](double x, double y) {
    if (x < x0 || x >= x1 || y < y0 || y >= y1)
      return false;
    // The nearest point of the inner box, which is inset by radius: along the straight sides the
    // distance is within radius anyway, and only the corners get rounded. std::clamp needs radius
    // to be at most half of each side.
    const double cx = std::clamp(x, x0 + radius, x1 - radius);
    const double cy = std::clamp(y, y0 + radius, y1 - radius);
    return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= radius * radius;
  };
}

Shape Polygon(std::vector<std::pair<double, double>> points) {
  return [points = std::move(points)](double x, double y) {
    bool inside = false;
    const size_t n = points.size();
    for (size_t i = 0, j = n - 1; i < n; j = i++) {
      const auto [xi, yi] = points[i];
      const auto [xj, yj] = points[j];
      // Even-odd rule: each edge crossed to the right of the point flips the result. Comparing
      // with > on both ends counts a shared corner once and skips horizontal edges, so yj - yi is
      // never 0 in the division.
      if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi)
        inside = !inside;
    }
    return inside;
  };
}

Shape Segment(double x0, double y0, double x1, double y1, double width) {
  const double dx = x1 - x0, dy = y1 - y0;
  const double lengthSquared = std::max(1e-9, dx * dx + dy * dy);
  const double half = width / 2;
  return [=](double x, double y) {
    // Clamping t picks the nearest point of the segment itself, which makes the ends round. From
    // (0, 0) to (10, 0) with width 4, the point (11, 1) gets t = 1 and squared distance 2, within
    // 4.
    const double t = Clamp01(((x - x0) * dx + (y - y0) * dy) / lengthSquared);
    const double ex = x - (x0 + t * dx), ey = y - (y0 + t * dy);
    return ex * ex + ey * ey <= half * half;
  };
}

Shape Arc(double cx, double cy, double inner, double outer, double from, double to) {
  return [=](double x, double y) {
    const double d2 = (x - cx) * (x - cx) + (y - cy) * (y - cy);
    if (d2 > outer * outer || d2 < inner * inner)
      return false;
    double angle = std::atan2(y - cy, x - cx);
    // atan2 gives -π … π, so the angle is turned into the one full turn that starts at from. With
    // from = 3, an angle of -3 becomes about 3.28; an arc across the seam thus needs to above π,
    // not wrapped to a negative value.
    while (angle < from)
      angle += 2 * Pi;
    while (angle >= from + 2 * Pi)
      angle -= 2 * Pi;
    return angle <= to;
  };
}

Shape Union(Shape a, Shape b) {
  return [=](double x, double y) { return a(x, y) || b(x, y); };
}

Shape Minus(Shape a, Shape b) {
  return [=](double x, double y) { return a(x, y) && !b(x, y); };
}

Shape Intersect(Shape a, Shape b) {
  return [=](double x, double y) { return a(x, y) && b(x, y); };
}

void Stamp(Image& image, int x, int y, const std::vector<std::string>& rows, Colour colour) {
  for (size_t row = 0; row < rows.size(); ++row) {
    for (size_t column = 0; column < rows[row].size(); ++column) {
      const char c = rows[row][column];
      // Any other character, such as a space, leaves the pixel as it is.
      const double alpha = c == '#' ? 1.0 : c == '+' ? 2.0 / 3 : c == '-' ? 1.0 / 3 : 0.0;
      const int px = x + static_cast<int>(column), py = y + static_cast<int>(row);
      if (alpha == 0 || px < 0 || py < 0 || px >= image.width || py >= image.height)
        continue;
      image.At(px, py) = Mix(image.At(px, py), colour, alpha);
    }
  }
}

}  // namespace artwork
