/*
 * These are the pixel loops beneath the editor's drawing. The copies and box fills first cut their
 * rectangle to the pixels that exist and then use the unchecked At, while lines and single pixels
 * go through SetPixel, which tests each point. BlendPixel tests nothing and relies on its caller.
 * A surface's pixel vector must hold width × height entries, because the index of a pixel is
 * computed from the width alone.
 */
#include "editor/surface.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>

namespace korvane {

namespace {

bool Inside(const Surface& surface, int x, int y) {
  return x >= 0 && y >= 0 && x < surface.width && y < surface.height;
}

Colour& At(Surface& surface, int x, int y) {
  // The cast makes the row offset a size_t product, so it cannot overflow int on a large surface.
  // Nothing is checked here, so the caller must have clipped already.
  return surface.pixels[static_cast<size_t>(y) * surface.width + x];
}

Colour At(const Surface& surface, int x, int y) {
  return surface.pixels[static_cast<size_t>(y) * surface.width + x];
}

}  // namespace

Surface MakeSurface(int width, int height, Colour fill) {
  Surface surface;
  // Negative sizes become 0, which gives an empty surface on which the clipped operations draw
  // nothing.
  surface.width = std::max(0, width);
  surface.height = std::max(0, height);
  surface.pixels.assign(static_cast<size_t>(surface.width) * surface.height, fill);
  return surface;
}

void CopyRect(Surface& target, int x, int y, int w, int h, const Surface& source, int sourceX, int sourceY,
              RasterOp op) {
  // Trim the rectangle so that both its source and its target pixels exist.
  int left = 0, top = 0, right = w, bottom = h;
  // The bounds are offsets within the rectangle, so one trim moves source and target together.
  // With x = -3 and sourceX = 0, left becomes 3, and source column 3 lands on target column 0.
  left = std::max({left, -x, -sourceX});
  top = std::max({top, -y, -sourceY});
  right = std::min({right, target.width - x, source.width - sourceX});
  bottom = std::min({bottom, target.height - y, source.height - sourceY});
  // Rows and columns run upwards, so within one surface an overlapping copy down or to the right
  // would read pixels it has already written.
  for (int row = top; row < bottom; ++row) {
    for (int column = left; column < right; ++column) {
      const Colour from = At(source, sourceX + column, sourceY + row);
      Colour& to = At(target, x + column, y + row);
      switch (op) {
        case RasterOp::Copy:
          to = from;
          break;
        case RasterOp::And:
          to &= from;
          break;
        case RasterOp::Or:
          to |= from;
          break;
      }
    }
  }
}

void StretchCopy(Surface& target, int x, int y, int w, int h, const Surface& source, int sourceX, int sourceY,
                 int sourceW, int sourceH) {
  // The sizes are divisors below, so an empty or negative one ends the call here.
  if (w <= 0 || h <= 0 || sourceW <= 0 || sourceH <= 0)
    return;
  const int left = std::max(0, -x), top = std::max(0, -y);
  const int right = std::min(w, target.width - x), bottom = std::min(h, target.height - y);
  for (int row = top; row < bottom; ++row) {
    // The source row is derived from the untrimmed row, so clipping at the target's edge does not
    // shift the picture. With sourceH = 3 and h = 6, rows 0 to 5 read source rows 0, 0, 1, 1, 2,
    // 2. The 64-bit product avoids overflow before the division.
    const int fromY = sourceY + static_cast<int>(static_cast<int64_t>(row) * sourceH / h);
    for (int column = left; column < right; ++column) {
      const int fromX = sourceX + static_cast<int>(static_cast<int64_t>(column) * sourceW / w);
      // A target pixel whose source pixel does not exist keeps its old colour.
      if (!Inside(source, fromX, fromY))
        continue;
      At(target, x + column, y + row) = At(source, fromX, fromY);
    }
  }
}

void FillRect(Surface& target, int x0, int y0, int x1, int y1, Colour colour) {
  x0 = std::max(x0, 0);
  y0 = std::max(y0, 0);
  x1 = std::min(x1, target.width);
  y1 = std::min(y1, target.height);
  for (int y = y0; y < y1; ++y) {
    std::fill_n(target.pixels.begin() + static_cast<ptrdiff_t>(y) * target.width + x0, std::max(0, x1 - x0),
                colour);
  }
}

void FillBox(Surface& target, int x, int y, int w, int h, Colour colour) {
  FillRect(target, x, y, x + w, y + h, colour);
}

void OrBox(Surface& target, int x, int y, int w, int h, Colour colour) {
  const int x0 = std::max(x, 0), y0 = std::max(y, 0);
  const int x1 = std::min(x + w, target.width), y1 = std::min(y + h, target.height);
  for (int row = y0; row < y1; ++row) {
    for (int column = x0; column < x1; ++column)
      At(target, column, row) |= colour;
  }
}

void DrawLine(Surface& target, int x0, int y0, int x1, int y1, Colour colour) {
  // This is Bresenham's line algorithm, with dy kept negative so that one error term serves all
  // directions. From (0, 0) to (3, 1) the error starts at 2, and the pixels drawn are (0, 0), (1,
  // 0) and (2, 1). Equal end points draw nothing.
  const int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
  const int stepX = x0 < x1 ? 1 : -1, stepY = y0 < y1 ? 1 : -1;
  int error = dx + dy;
  int x = x0, y = y0;
  while (x != x1 || y != y1) {
    SetPixel(target, x, y, colour);
    // Both tests use the value from before either step, so x and y can advance together on a
    // diagonal move.
    const int doubled = 2 * error;
    if (doubled >= dy) {
      error += dy;
      x += stepX;
    }
    if (doubled <= dx) {
      error += dx;
      y += stepY;
    }
  }
}

void SetPixel(Surface& target, int x, int y, Colour colour) {
  if (Inside(target, x, y))
    At(target, x, y) = colour;
}

void BlendPixel(Surface& target, int x, int y, Colour colour, int coverage) {
  Colour& pixel = target.pixels[static_cast<size_t>(y) * target.width + x];
  // Coverage 0 keeps the lower value and 255 gives exactly the upper one. For under 200, over 100
  // and coverage 128 the change is -12800 / 255, truncated to -50, which gives 150.
  auto blend = [coverage](int under, int over) { return under + ((over - under) * coverage) / 255; };
  pixel = Rgb(blend((pixel >> 16) & 0xFF, (colour >> 16) & 0xFF),
              blend((pixel >> 8) & 0xFF, (colour >> 8) & 0xFF), blend(pixel & 0xFF, colour & 0xFF));
}

Colour GetPixel(const Surface& source, int x, int y) {
  return Inside(source, x, y) ? At(source, x, y) : 0;
}

void ScaleUp(const Surface& source, int factor, Surface& target) {
  factor = std::max(1, factor);
  // The target is resized before the source is read, so the two must be different surfaces.
  target.width = source.width * factor;
  target.height = source.height * factor;
  target.pixels.resize(static_cast<size_t>(target.width) * target.height);
  for (int y = 0; y < source.height; ++y) {
    Colour* row = &At(target, 0, y * factor);
    for (int x = 0; x < source.width; ++x)
      std::fill_n(row + static_cast<ptrdiff_t>(x) * factor, factor, At(source, x, y));
    // The other rows of the square are copies of its first.
    for (int repeat = 1; repeat < factor; ++repeat)
      std::copy_n(row, target.width, &At(target, 0, y * factor + repeat));
  }
}

}  // namespace korvane
