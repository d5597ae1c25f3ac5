// Drawing surfaces in memory: 32-bit pixels 0x00RRGGBB, rectangle copies combined by copy, AND or OR,
// stretched copies, fills, 1-pixel lines and single pixels. Every operation clips to both surfaces, so
// no coordinate can reach outside a pixel buffer.
#pragma once

#include <cstdint>
#include <vector>

namespace korvane {

using Colour = uint32_t;  // 0x00RRGGBB

constexpr Colour Rgb(int r, int g, int b) {
  return (static_cast<Colour>(r & 0xFF) << 16) | (static_cast<Colour>(g & 0xFF) << 8) |
         static_cast<Colour>(b & 0xFF);
}

struct Surface {
  int width = 0;
  int height = 0;
  std::vector<Colour> pixels;  // row after row, top row first
};

enum class RasterOp { Copy, And, Or };

// A surface of the given size filled with one colour.
Surface MakeSurface(int width, int height, Colour fill = 0);

// Combines the w × h rectangle of source at (sourceX, sourceY) into target at (x, y).
void CopyRect(Surface& target, int x, int y, int w, int h, const Surface& source, int sourceX, int sourceY,
              RasterOp op = RasterOp::Copy);
// Copies the source rectangle scaled to the target rectangle, nearest pixel, no smoothing.
void StretchCopy(Surface& target, int x, int y, int w, int h, const Surface& source, int sourceX, int sourceY,
                 int sourceW, int sourceH);
// Fills the half-open rectangle x0 … x1 − 1, y0 … y1 − 1.
void FillRect(Surface& target, int x0, int y0, int x1, int y1, Colour colour);
// Fills (x, y, w, h).
void FillBox(Surface& target, int x, int y, int w, int h, Colour colour);
// Combines every pixel of (x, y, w, h) with a colour by OR.
void OrBox(Surface& target, int x, int y, int w, int h, Colour colour);
// A 1-pixel line from (x0, y0) towards (x1, y1); the end point itself is not drawn.
void DrawLine(Surface& target, int x0, int y0, int x1, int y1, Colour colour);
void SetPixel(Surface& target, int x, int y, Colour colour);
// Lays colour over the pixel at (x, y), which must be inside, by coverage 0 … 255: a text's edges.
void BlendPixel(Surface& target, int x, int y, Colour colour, int coverage);
// 0 outside the surface.
Colour GetPixel(const Surface& source, int x, int y);
// Every pixel of source as a factor × factor square of target, which is resized to fit (its memory is
// kept from one call to the next when the size stays).
void ScaleUp(const Surface& source, int factor, Surface& target);

}  // namespace korvane
