/*
 * Draws a 308 × 48 sheet of eleven picture tiles, in full colour above and dimmed below.
 * DrawIconStrip paints a tile, then lets the drawer for that kind lay its picture over it, both in
 * the hue KindHue gives. The drawers work only in the upper row, taking the tile's left edge as ox
 * and using y from 0 to 24 directly. The lower row is computed from the finished pixels of the
 * upper one, so a changed picture needs no second drawing.
 */
#include <cmath>

#include "pixel_font.h"
#include "sheets.h"

namespace artwork {

namespace {

constexpr double Pi = 3.14159265358979323846;
// The drawers place their shapes by literal coordinates for a tile of this size, so changing these
// moves the tiles apart without rescaling the pictures.
constexpr int IconWidth = 28, IconHeight = 24;
const Colour PanelFace = Hex(0x202020);

using Points = std::vector<std::pair<double, double>>;

// A shape described around (0, 0), turned by angle and moved to (cx, cy).
Points Turned(const Points& points, double cx, double cy, double angle) {
  Points turned;
  // With y growing downwards, a positive angle turns clockwise on the sheet: (1, 0) turned by a
  // quarter circle becomes (0, 1), which is below the centre.
  const double c = std::cos(angle), s = std::sin(angle);
  for (auto [x, y] : points)
    turned.push_back({cx + x * c - y * s, cy + x * s + y * c});
  return turned;
}

// Works on its own copy, so a constant outline in tile coordinates can be passed. Only x shifts,
// because the pictures all sit in the upper row.
Points Moved(Points points, double dx) {
  for (auto& point : points)
    point.first += dx;
  return points;
}

// A dark tile in the kind's colour with a rim, so the palette reads as a row of instruments.
void DrawTile(Image& strip, int ox, Colour hue) {
  Paint(strip, ox, 0, IconWidth, IconHeight, RoundedBox(ox, 0, ox + 28, 24, 4.5),
        Solid(Mix(PanelFace, hue, 0.42)));
  // Inset by one unit with a radius one smaller, this leaves the brighter box showing as an even
  // rim.
  Paint(strip, ox, 0, IconWidth, IconHeight, RoundedBox(ox + 1, 1, ox + 27, 23, 3.5),
        Linear(Mix(PanelFace, hue, 0.22), Mix(PanelFace, hue, 0.07), 0, 1, 0, 23));
}

void Light(Image& strip, int ox, const Shape& shape, const Shade& shade) {
  Paint(strip, ox, 0, IconWidth, IconHeight, shape, shade);
}

void DrawSample(Image& strip, int ox, Colour hue) {
  Light(strip, ox, Box(ox + 3, 11.6, ox + 25, 12.4), Solid(hue, 0.35));
  Points wave;
  for (int i = 0; i <= 88; ++i) {
    const double t = i / 88.0;
    // A quick rise over the first fourteenth, then an exponential fall to about 0.04. At i = 4, t
    // is 0.045, the envelope 0.55 and the sine 1, so the curve peaks at y = 7.3. The 88 steps give
    // 16 points to each of the 5.5 cycles.
    const double envelope = std::exp(-3.2 * t) * std::min(1.0, t * 14);
    wave.push_back({ox + 3.5 + 21 * t, 12 - 8.5 * envelope * std::sin(t * 2 * Pi * 5.5)});
  }
  // Points 0 and 1 make the first segment, so the loop joins from point 2 on.
  Shape line = Segment(wave[0].first, wave[0].second, wave[1].first, wave[1].second, 1.5);
  for (size_t i = 2; i < wave.size(); ++i) {
    line = Union(line, Segment(wave[i - 1].first, wave[i - 1].second, wave[i].first, wave[i].second, 1.5));
  }
  Light(strip, ox, line, Linear(Mix(hue, Grey(255), 0.55), hue, ox + 3, 0, ox + 25, 0));
}

void DrawSwing(Image& strip, int ox, Colour hue) {
  // A blade's streak: a crescent that tapers at both ends, bright at its leading tip, with two
  // fainter trails inside its curve.
  const Shape inTile = Box(ox + 1.5, 1.5, ox + 26.5, 22.5);
  // The farther, fainter trail goes first: opacity 0.16 for trail 2, then 0.33 for trail 1, with
  // the bright crescent over both.
  for (int trail = 2; trail >= 1; --trail) {
    const double shift = 2.6 * trail;
    // Taking away an equal circle shifted to the lower right leaves a sliver that thins to nothing
    // at both tips. Trail 2's circle reaches y = 27.2, below the tile, hence the cut with inTile.
    const Shape echo = Minus(Circle(ox + 13 + shift, 12.5 + shift, 11.5 - trail),
                             Circle(ox + 14.6 + shift, 14.1 + shift, 11.5 - trail));
    Light(strip, ox, Intersect(echo, inTile), Solid(hue, 0.5 - 0.17 * trail));
  }
  const Shape crescent = Minus(Circle(ox + 13, 12.5, 11.5), Circle(ox + 16, 15.5, 11.5));
  Light(strip, ox, Intersect(crescent, inTile),
        Linear(Mix(PanelFace, hue, 0.6), Mix(hue, Grey(255), 0.8), ox + 6, 22, ox + 22, 5));
}

// Points alternate between outer and inner radius, and every second spike has 0.82 of the full
// length. With 12 spikes and outer 10.5, point 0 lies at 10.5 and point 2 at 8.61. An odd number
// of spikes puts two long ones next to each other where the outline closes. A phase of -Pi / 2
// starts it straight up.
Shape Star(double cx, double cy, int spikes, double outer, double inner, double phase) {
  Points points;
  for (int i = 0; i < 2 * spikes; ++i) {
    const double radius = (i % 2 == 0) ? outer * (i % 4 == 0 ? 1.0 : 0.82) : inner;
    const double a = phase + i * Pi / spikes;
    points.push_back({cx + radius * std::cos(a), cy + radius * std::sin(a)});
  }
  return Polygon(points);
}

void DrawExplosion(Image& strip, int ox, Colour hue) {
  const double cx = ox + 14, cy = 12;
  // Painted from the outside in, each layer smaller than the last, so the earlier ones remain
  // visible as rings of colour around the core.
  Light(strip, ox, Circle(cx, cy, 11), Glow(hue, cx, cy, 11, 0.5));
  Light(strip, ox, Star(cx, cy, 12, 10.5, 5.2, -Pi / 2), Solid(Mix(hue, Hex(0xA02810), 0.25)));
  Light(strip, ox, Star(cx, cy, 9, 7.5, 3.8, -Pi / 2 + 0.2), Solid(Hex(0xFFB040)));
  Light(strip, ox, Circle(cx, cy, 3.3), Solid(Hex(0xFFF2C0)));
}

// The four points between the tips sit at a quarter of the size on each axis, which draws the
// sides inwards.
Shape Sparkle(double cx, double cy, double size) {
  return Polygon({{cx, cy - size},
                  {cx + size * 0.25, cy - size * 0.25},
                  {cx + size, cy},
                  {cx + size * 0.25, cy + size * 0.25},
                  {cx, cy + size},
                  {cx - size * 0.25, cy + size * 0.25},
                  {cx - size, cy},
                  {cx - size * 0.25, cy - size * 0.25}});
}

void DrawMagic(Image& strip, int ox, Colour hue) {
  const double cx = ox + 13, cy = 13;
  Light(strip, ox, Circle(cx, cy, 11), Glow(hue, cx, cy, 11, 0.55));
  Light(strip, ox, Circle(cx, cy, 6.8), [=](double x, double y) {
    // Shades by distance from a spot up and left of the centre, so the ball looks lit from there.
    // The far edge is 10.06 away, which gives 1.06, so the value is capped at 1.
    const double d = std::hypot(x - (cx - 2.2), y - (cy - 2.4)) / 9.5;
    return Tint{Mix(Mix(hue, Grey(255), 0.55), Mix(hue, Hex(0x400008), 0.45), std::min(1.0, d)), 1};
  });
  Light(strip, ox, Ellipse(cx - 2.4, cy - 2.8, 2.2, 1.5), Solid(Grey(255), 0.85));
  Light(strip, ox, Sparkle(ox + 22.5, 5, 3.2), Solid(Mix(hue, Grey(255), 0.75)));
  Light(strip, ox, Sparkle(ox + 5, 20, 2.2), Solid(Mix(hue, Grey(255), 0.6)));
  Light(strip, ox, Sparkle(ox + 23.5, 18.5, 1.6), Solid(Mix(hue, Grey(255), 0.5)));
}

void DrawWood(Image& strip, int ox, Colour hue) {
  const double angle = -0.32;
  const Points plank = Turned({{-11.5, -4.6}, {11.5, -4.6}, {11.5, 4.6}, {-11.5, 4.6}}, ox + 14, 12.2, angle);
  // The shadow is the plank's outline shifted right and down, and must be painted before the plank
  // that covers most of it.
  Light(strip, ox,
        Polygon(Turned({{-11.5, -3.6}, {11.5, -3.6}, {11.5, 5.8}, {-11.5, 5.8}}, ox + 14.6, 13.4, angle)),
        Solid(Hex(0x000000), 0.45));
  Light(strip, ox, Polygon(plank),
        Linear(Mix(hue, Grey(255), 0.25), Mix(hue, Hex(0x3A2510), 0.35), 0, 6, 0, 19));
  const double c = std::cos(angle), s = std::sin(angle);
  // Grain along the plank and one knot, in plank coordinates.
  const Shape grain = [=](double x, double y) {
    // The reverse of Turned: u runs along the plank and v across it, so the grain follows when the
    // angle changes. The centre must match the one the plank was turned about.
    const double u = (x - (ox + 14)) * c + (y - 12.2) * s;
    const double v = -(x - (ox + 14)) * s + (y - 12.2) * c;
    if (std::fabs(u) > 11 || std::fabs(v) > 4.2)
      return false;
    const double knotU = u - 3.5, knotV = v - 0.6;
    const double knot = std::hypot(knotU / 2.6, knotV / 1.3);
    // Pushes the lines away from the knot, by up to 0.9 on either side, fading along the plank: 7
    // units away the push is below 0.03.
    const double wave = v + 0.9 * std::exp(-knotU * knotU / 14) * (v > 0.6 ? 1 : -1);
    // The pattern repeats every 2.5, which is 2 units of v after the factor 1.25. The sine makes
    // the lines waver slightly.
    const double line = std::fmod(std::fabs(wave * 1.25 + 0.4 * std::sin(u * 0.5)) + 10, 2.5);
    // One ring marks the knot, and lines begin only beyond 1.3, leaving a clear band around it.
    return (knot > 0.7 && knot < 1.05) || (knot > 1.3 && line < 0.45);
  };
  Light(strip, ox, grain, Solid(Mix(hue, Hex(0x3A2510), 0.6), 0.8));
  const Points topEdge =
      Turned({{-11.5, -4.6}, {11.5, -4.6}, {11.5, -3.8}, {-11.5, -3.8}}, ox + 14, 12.2, angle);
  Light(strip, ox, Polygon(topEdge), Solid(Mix(hue, Grey(255), 0.5), 0.8));
}

void DrawMetal(Image& strip, int ox, Colour hue) {
  const double angle = 0.76;  // across the handle
  // Handle first, under the head.
  Light(strip, ox, Segment(ox + 17, 8, ox + 5.5, 21, 3.4),
        Linear(Hex(0x9A7450), Hex(0x4A3420), ox + 5, 0, ox + 9, 0));
  Light(strip, ox, Segment(ox + 17, 8, ox + 5.5, 21, 1.0), Solid(Hex(0xC09870), 0.6));
  // The head: a flat striking face on its lower right end, a narrower peen on its upper left.
  const Points head =
      Turned({{-7, -2.2}, {-3, -3.4}, {6, -3.4}, {7.2, -2.2}, {7.2, 2.2}, {6, 3.4}, {-3, 3.4}, {-7, 2.2}},
             ox + 17.5, 7.5, angle);
  // The head's shadow comes after the handle, so that it falls on it, and before the head.
  Light(strip, ox, Polygon(Turned({{-7, -2.2}, {7.2, -2.2}, {7.2, 4.4}, {-7, 4.4}}, ox + 18.3, 8.5, angle)),
        Solid(Hex(0x000000), 0.4));
  Light(strip, ox, Polygon(head),
        Linear(Mix(hue, Grey(255), 0.55), Mix(hue, Hex(0x303848), 0.55), ox + 13, 3, ox + 21, 13));
  // These corners repeat the head's right end, with the same centre and angle, so move both
  // together.
  const Points face = Turned({{5.9, -3.4}, {7.2, -2.2}, {7.2, 2.2}, {5.9, 3.4}}, ox + 17.5, 7.5, angle);
  Light(strip, ox, Polygon(face), Solid(Grey(255), 0.75));
  Light(strip, ox, Sparkle(ox + 24.5, 17.5, 2.8), Solid(Grey(255), 0.85));
}

void DrawElectric(Image& strip, int ox, Colour hue) {
  // Given in tile coordinates; Moved adds the tile's left edge when it is painted.
  const Points bolt = {{18.5, 1.5}, {7.5, 13.2}, {13, 13.2}, {9, 22.5}, {20.5, 9.8}, {15, 9.8}, {20.5, 1.5}};
  Light(strip, ox, Circle(ox + 14, 12, 11), Glow(hue, ox + 14, 12, 11, 0.45));
  Light(strip, ox, Polygon(Moved(bolt, ox)), Linear(Mix(hue, Grey(255), 0.65), hue, 0, 2, 0, 22));
  Light(strip, ox, Polygon(Moved({{18.5, 3}, {10, 12.4}, {11.5, 12.4}}, ox)), Solid(Grey(255), 0.7));
}

void DrawFire(Image& strip, int ox, Colour hue) {
  const Points outer = {{14, 1.5},  {16.5, 5.5}, {19.5, 8.5}, {21, 12.5},  {20.6, 16.8},
                        {18, 20.3}, {14, 22},    {10, 20.3},  {7.4, 16.8}, {7, 13},
                        {8.4, 9.6}, {10.4, 12},  {10.6, 8},   {12.4, 4.8}};
  const Points inner = {{14.5, 9},    {16.6, 12.4}, {17.4, 15.6}, {16.4, 18.8}, {14, 20},
                        {11.6, 18.8}, {10.8, 16},   {11.8, 14.4}, {12.8, 15.2}, {13.2, 12}};
  Light(strip, ox, Circle(ox + 14, 14, 11), Glow(hue, ox + 14, 14, 11, 0.4));
  // This gradient runs upwards, from y = 21 at the base to y = 3 near the tip.
  Light(strip, ox, Polygon(Moved(outer, ox)),
        Linear(Hex(0xFF7A18), Mix(hue, Hex(0xFF9A20), 0.35), 0, 21, 0, 3));
  Light(strip, ox, Polygon(Moved(inner, ox)), Linear(Hex(0xFFFBE0), Mix(hue, Grey(255), 0.4), 0, 20, 0, 9));
}

void DrawCaption(Image& strip, int ox, int x, int y, const std::string& text, Colour hue) {
  // The dark copy, one pixel right and down, goes first so that the caption stays readable on top.
  StampText(strip, ox + x + 1, y + 1, text, Mix(PanelFace, Hex(0x000000), 0.6));
  StampText(strip, ox + x, y, text, Mix(hue, Grey(255), 0.25));
}

void DrawVol(Image& strip, int ox, Colour hue) {
  DrawCaption(strip, ox, 5, 3, "Vol", hue);
  Light(strip, ox, Polygon({{ox + 4.5, 20.5}, {ox + 23.5, 14}, {ox + 23.5, 20.5}}),
        Linear(Mix(PanelFace, hue, 0.4), hue, ox + 4, 0, ox + 24, 0));
}

void DrawRv(Image& strip, int ox, Colour hue) {
  DrawCaption(strip, ox, 3, 7, "Rv", hue);
  for (int i = 0; i < 3; ++i) {
    // Each arc lies 3.2 farther out and is fainter: the third spans radii 9.4 to 10.8 at opacity
    // 0.41.
    Light(strip, ox, Arc(ox + 15, 11.5, 3 + 3.2 * i, 4.4 + 3.2 * i, -0.9, 0.9), Solid(hue, 0.95 - 0.27 * i));
  }
}

void DrawEq(Image& strip, int ox, Colour hue) {
  DrawCaption(strip, ox, 3, 3, "Eq", hue);
  const double heights[4] = {5, 9, 6.5, 11};
  for (int i = 0; i < 4; ++i) {
    // Bars share a baseline at 20.5 and one gradient, so shorter bars begin farther along it. The
    // last spans ox + 24.3 to ox + 26.1 and rises to 9.5.
    const double x = ox + 16.5 + 2.6 * i;
    Light(strip, ox, Box(x, 20.5 - heights[i], x + 1.8, 20.5),
          Linear(Mix(hue, Grey(255), 0.4), hue, 0, 9, 0, 20));
  }
}

// The dim form: the picture drained of its colour and sunk towards the palette's face.
Colour Dimmed(Colour lit) {
  const Colour drained = Mix(Grey(Luminance(lit)), lit, 0.2);
  return Mix(PanelFace, drained, 0.42);
}

}  // namespace

Image DrawIconStrip() {
  Image strip(11 * IconWidth, 2 * IconHeight, PanelFace);
  using Drawer = void (*)(Image&, int, Colour);
  // The position here is the kind number also given to KindHue, so the order has to agree with it.
  const Drawer drawers[11] = {DrawSample,   DrawSwing, DrawExplosion, DrawMagic, DrawWood, DrawMetal,
                              DrawElectric, DrawFire,  DrawVol,       DrawRv,    DrawEq};
  for (int kind = 0; kind < 11; ++kind) {
    const int ox = kind * IconWidth;
    DrawTile(strip, ox, KindHue(kind));
    drawers[kind](strip, ox, KindHue(kind));
  }
  // Runs after all drawers have finished, since it reads their pixels.
  for (int y = 0; y < IconHeight; ++y) {
    for (int x = 0; x < strip.width; ++x)
      strip.At(x, y + IconHeight) = Dimmed(strip.At(x, y));
  }
  return strip;
}

}  // namespace artwork
