/*
 * Draws a 176 × 60 sheet of four buttons side by side, idle in the upper row and lit in the lower.
 * DrawButtonStrip walks the cells and hands each cell's corner, state and accent first to DrawFace
 * and then to that button's symbol drawer. The face covers the whole middle of the cell, so it has
 * to come before the symbol. Shapes and gradients are placed in sheet coordinates, which is why x
 * and y are added throughout.
 */
#include <cmath>

#include "pixel_font.h"
#include "sheets.h"

namespace artwork {

namespace {

constexpr int ButtonWidth = 44, ButtonHeight = 30;
const Colour WindowFace = Hex(0x303030);

// The face: raised grey when idle, lit in the button's own colour while pressed.
void DrawFace(Image& strip, int x, int y, bool lit, Colour accent) {
  // Each box lies one unit inside the last with a radius one less, so a dark rim of even width
  // stays visible. The top box ends one unit higher than the inner one.
  const Shape outer = RoundedBox(x + 0.5, y + 0.5, x + ButtonWidth - 0.5, y + ButtonHeight - 0.5, 5);
  const Shape inner = RoundedBox(x + 1.5, y + 1.5, x + ButtonWidth - 1.5, y + ButtonHeight - 1.5, 4);
  const Shape top = RoundedBox(x + 1.5, y + 1.5, x + ButtonWidth - 1.5, y + ButtonHeight - 2.5, 4);
  Paint(strip, x, y, ButtonWidth, ButtonHeight, outer, Solid(Hex(0x161616)));
  if (lit) {
    Paint(strip, x, y, ButtonWidth, ButtonHeight, inner,
          Linear(Mix(Hex(0x202020), accent, 0.7), Mix(Hex(0x202020), accent, 0.4), 0, y + 2, 0, y + 28));
    Paint(strip, x, y, ButtonWidth, ButtonHeight, inner,
          Glow(Mix(accent, Grey(255), 0.4), x + 22, y + 15, 20, 0.5));
  } else {
    Paint(strip, x, y, ButtonWidth, ButtonHeight, inner, Solid(Hex(0x5A5A5A)));
    // The gradient stops one unit short of the bottom, leaving a line of the lighter grey painted
    // just before.
    Paint(strip, x, y, ButtonWidth, ButtonHeight, Intersect(inner, top),
          Linear(Hex(0x4E4E4E), Hex(0x3E3E3E), 0, y + 2, 0, y + 28));
    // Subtracting the same box started one unit lower leaves only a bright line along the top
    // edge. Its 42.5 and 28.5 are the button's size less 1.5 and must follow it.
    Paint(strip, x, y, ButtonWidth, ButtonHeight,
          Minus(inner, RoundedBox(x + 1.5, y + 2.5, x + 42.5, y + 28.5, 4)), Solid(Hex(0x6A6A6A)));
  }
}

Colour SymbolColour(bool lit, Colour accent) {
  return lit ? Grey(255) : Mix(Grey(214), accent, 0.3);
}

void DrawPlay(Image& strip, int x, int y, bool lit, Colour accent) {
  Paint(strip, x, y, ButtonWidth, ButtonHeight,
        Polygon({{x + 16.5, y + 7.5}, {x + 16.5, y + 22.5}, {x + 29.5, y + 15}}),
        Solid(SymbolColour(lit, accent)));
}

void DrawSolo(Image& strip, int x, int y, bool lit, Colour accent) {
  Paint(strip, x, y, ButtonWidth, ButtonHeight,
        Polygon({{x + 5.5, y + 10}, {x + 5.5, y + 20}, {x + 14, y + 15}}), Solid(SymbolColour(lit, accent)));
  StampText(strip, x + 17, y + 11, "Solo", SymbolColour(lit, accent));
}

void DrawSave(Image& strip, int x, int y, bool lit, Colour accent) {
  // A small disk: body, shutter and label.
  const Colour ink = SymbolColour(lit, accent);
  Paint(strip, x, y, ButtonWidth, ButtonHeight, RoundedBox(x + 4, y + 9, x + 15, y + 20, 1.2), Solid(ink));
  // Shutter and label are partly opaque, so the ink shows through. The small slot comes after the
  // shutter, or it would be darkened too.
  Paint(strip, x, y, ButtonWidth, ButtonHeight, Box(x + 6.5, y + 9, x + 12.5, y + 12.6),
        Solid(Hex(0x202020), 0.8));
  Paint(strip, x, y, ButtonWidth, ButtonHeight, Box(x + 10.4, y + 9.6, x + 11.6, y + 12), Solid(ink));
  Paint(strip, x, y, ButtonWidth, ButtonHeight, Box(x + 6, y + 14.5, x + 13, y + 19),
        Solid(Hex(0x202020), 0.55));
  StampText(strip, x + 18, y + 11, "PloF", ink);
}

void DrawExport(Image& strip, int x, int y, bool lit, Colour accent) {
  const Colour ink = SymbolColour(lit, accent);
  // A short flat piece gives Union something to grow from.
  Shape wave = Segment(x + 4, y + 15, x + 5.5, y + 15, 1.5);
  double previousX = x + 4, previousY = y + 15;
  for (int i = 1; i <= 24; ++i) {
    const double t = i / 24.0;
    const double px = x + 4 + 10 * t;
    // One and a half periods, shrinking to half height at the end. At i = 4, t is 1/6, the sine is
    // 1 and the factor 0.917, so the point lies 4.58 above the middle line.
    const double py = y + 15 - 5 * std::sin(t * 2 * 3.14159265 * 1.5) * (1 - t * 0.5);
    wave = Union(wave, Segment(previousX, previousY, px, py, 1.5));
    previousX = px;
    previousY = py;
  }
  Paint(strip, x, y, ButtonWidth, ButtonHeight, wave, Solid(ink));
  StampText(strip, x + 17, y + 11, "Wav", ink);
}

}  // namespace

Image DrawButtonStrip() {
  Image strip(4 * ButtonWidth, 2 * ButtonHeight, WindowFace);
  using Drawer = void (*)(Image&, int, int, bool, Colour);
  // Drawers and accents share the button's index, so reorder both together.
  const Drawer drawers[4] = {DrawPlay, DrawSolo, DrawSave, DrawExport};
  const Colour accents[4] = {Hex(0x54D07C), Hex(0xE8B440), Hex(0x5C9CEA), Hex(0x48C8B4)};
  for (int button = 0; button < 4; ++button) {
    for (int lit = 0; lit < 2; ++lit) {
      const int x = button * ButtonWidth, y = lit * ButtonHeight;
      DrawFace(strip, x, y, lit, accents[button]);
      drawers[button](strip, x, y, lit, accents[button]);
    }
  }
  return strip;
}

}  // namespace artwork
