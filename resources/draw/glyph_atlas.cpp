#include <cmath>

#include "pixel_font.h"
#include "sheets.h"

namespace artwork {

namespace {

constexpr double Pi = 3.14159265358979323846;
const Colour Ink = Grey(232);  // glyph strokes
const Colour TitleStrip = Hex(0x404040);
const Colour PanelFace = Hex(0x202020);
const Colour WindowFace = Hex(0x303030);
const Colour KeyFace = Hex(0x606060);

// [SECTION] Title buttons: close, minimise and "ver.", normal in row 0 and pressed in row 14

void DrawTitleButton(Image& atlas, int x, int y, bool pressed, bool danger) {
  const Colour face = pressed ? (danger ? Hex(0xC8383C) : Hex(0x2A2A2A)) : Hex(0x4C4C4C);
  const int width = x == 30 ? 27 : 15;
  Paint(atlas, x, y, width, 14, RoundedBox(x + 0.5, y + 0.5, x + width - 0.5, y + 13.5, 3), Solid(face));
  if (!pressed) {
    Paint(atlas, x, y, width, 14,
          Minus(RoundedBox(x + 0.5, y + 0.5, x + width - 0.5, y + 13.5, 3),
                RoundedBox(x + 0.5, y + 1.5, x + width - 0.5, y + 13.5, 3)),
          Solid(Hex(0x5E5E5E)));
  }
}

void DrawTitleButtons(Image& atlas) {
  for (int pressed = 0; pressed < 2; ++pressed) {
    const int y = 14 * pressed;
    const Colour symbol = pressed ? Grey(255) : Grey(196);
    DrawTitleButton(atlas, 0, y, pressed, true);
    Paint(atlas, 0, y, 15, 14,
          Union(Segment(4.5, y + 3.5, 10.5, y + 9.5, 1.7), Segment(10.5, y + 3.5, 4.5, y + 9.5, 1.7)),
          Solid(symbol));
    DrawTitleButton(atlas, 15, y, pressed, false);
    Paint(atlas, 15, y, 15, 14, Box(19, y + 8.5, 26, y + 10.5), Solid(symbol));
    DrawTitleButton(atlas, 30, y, pressed, false);
    StampText(atlas, 32, y + 1, "ver.", symbol);
  }
}

// [SECTION] Parameter glyphs: 24 × 24 pictures above the sliders, on the panel's face

Shape ArrowHead(double tipX, double tipY, double dirX, double dirY, double size) {
  const double backX = tipX - dirX * size, backY = tipY - dirY * size;
  const double sideX = -dirY * size * 0.62, sideY = dirX * size * 0.62;
  return Polygon({{tipX, tipY}, {backX + sideX, backY + sideY}, {backX - sideX, backY - sideY}});
}

Shape Note(double headX, double headY, double scale) {
  const Shape head = [=](double x, double y) {
    // A note head leans: an ellipse turned by about 20 degrees.
    const double c = std::cos(-0.35), s = std::sin(-0.35);
    const double u = ((x - headX) * c - (y - headY) * s) / (3.3 * scale);
    const double v = ((x - headX) * s + (y - headY) * c) / (2.3 * scale);
    return u * u + v * v <= 1;
  };
  const double stemX = headX + 2.7 * scale;
  const Shape stem = Box(stemX - 0.9 * scale, headY - 11 * scale, stemX + 0.9 * scale, headY - 0.5);
  const Shape flag = Segment(stemX, headY - 10.5 * scale, stemX + 4 * scale, headY - 6 * scale, 1.7 * scale);
  return Union(head, Union(stem, flag));
}

Shape DoubleArrow(double x0, double y0, double x1, double y1, double head) {
  const double length = std::hypot(x1 - x0, y1 - y0);
  const double dx = (x1 - x0) / length, dy = (y1 - y0) / length;
  const Shape shaft =
      Segment(x0 + dx * head * 0.8, y0 + dy * head * 0.8, x1 - dx * head * 0.8, y1 - dy * head * 0.8, 1.7);
  return Union(shaft, Union(ArrowHead(x1, y1, dx, dy, head), ArrowHead(x0, y0, -dx, -dy, head)));
}

Shape Polyline(const std::vector<std::pair<double, double>>& points, double width) {
  Shape shape = Segment(points[0].first, points[0].second, points[1].first, points[1].second, width);
  for (size_t i = 2; i < points.size(); ++i) {
    shape = Union(
        shape, Segment(points[i - 1].first, points[i - 1].second, points[i].first, points[i].second, width));
  }
  return shape;
}

Shape ParameterGlyph(int g, double ox) {
  auto P = [ox](double x, double y) { return std::make_pair(ox + x, y); };
  switch (g) {
    case 0: {  // level bars
      Shape bars = RoundedBox(ox + 3, 16, ox + 6, 21, 0.8);
      for (int i = 1; i < 5; ++i) {
        bars = Union(bars, RoundedBox(ox + 3 + 4 * i, 16 - 3.2 * i, ox + 6 + 4 * i, 21, 0.8));
      }
      return bars;
    }
    case 1: {  // circular arrow around an R, the glyph of the random seed
      const double from = -Pi / 2 + 0.75, to = -Pi / 2 + 2 * Pi - 0.55;
      const Shape ring = Arc(ox + 12, 12, 8, 10, from, to);
      // The ring turns clockwise; its arrowhead points along the circle where the ring ends.
      const double endX = ox + 12 + 9 * std::cos(to), endY = 12 + 9 * std::sin(to);
      const double tangentX = -std::sin(to), tangentY = std::cos(to);
      return Union(ring, ArrowHead(endX + tangentX * 3.6, endY + tangentY * 3.6, tangentX, tangentY, 5.5));
    }
    case 2:  // note with small up and down arrowheads: pitch
      return Union(Note(ox + 8, 17, 1.0),
                   Union(ArrowHead(ox + 19.5, 3.5, 0, -1, 4.5), ArrowHead(ox + 19.5, 20.5, 0, 1, 4.5)));
    case 3: {  // small note beside a tall capped double arrow: pitch range
      const Shape arrow = DoubleArrow(ox + 17, 4, ox + 17, 20, 4.5);
      const Shape caps = Union(Box(ox + 13.5, 1.5, ox + 20.5, 3), Box(ox + 13.5, 21, ox + 20.5, 22.5));
      return Union(Note(ox + 6.5, 18, 0.75), Union(arrow, caps));
    }
    case 4: {  // bell curve under a horizontal double arrow: spread
      std::vector<std::pair<double, double>> curve;
      for (int i = 0; i <= 20; ++i) {
        const double x = 2 + i;
        const double t = (x - 12) / 4.2;
        curve.push_back(P(x, 20.5 - 11 * std::exp(-t * t)));
      }
      return Union(Polyline(curve, 1.8), DoubleArrow(ox + 2.5, 4.5, ox + 21.5, 4.5, 4));
    }
    case 5: {  // triangle with a vertical double arrow: attack
      const Shape triangle = Polygon({P(2, 21), P(8.5, 5), P(14, 21)});
      return Union(triangle, DoubleArrow(ox + 19.5, 3, ox + 19.5, 21, 4.5));
    }
    case 6:  // tapering wedge: decay
      return Polygon({P(3, 4), P(21.5, 11.2), P(21.5, 12.8), P(3, 20)});
    case 7: {  // ring of dots
      Shape dots = Circle(ox + 12, 4, 1.8);
      for (int i = 1; i < 8; ++i) {
        const double a = -Pi / 2 + i * Pi / 4;
        dots = Union(dots, Circle(ox + 12 + 8 * std::cos(a), 12 + 8 * std::sin(a), 1.8));
      }
      return dots;
    }
    case 8:  // zigzag wave
      return Polyline({P(2, 13), P(5, 6), P(9, 18), P(13, 6), P(17, 18), P(20.5, 8), P(22, 11)}, 1.8);
    case 9: {  // concentric arcs: resonance
      Shape arcs = Circle(ox + 5, 12, 2);
      for (int i = 1; i <= 3; ++i) {
        arcs = Union(arcs, Arc(ox + 5, 12, 5.2 * i - 0.9, 5.2 * i + 0.9, -0.85, 0.85));
      }
      return arcs;
    }
    default: {  // dotted arrow: echoes travelling
      Shape arrow = ArrowHead(ox + 21.5, 12, 1, 0, 6.5);
      for (int i = 0; i < 4; ++i)
        arrow = Union(arrow, Circle(ox + 3 + 3.6 * i, 12, 1.25 + 0.1 * i));
      return arrow;
    }
  }
}

void DrawParameterGlyphs(Image& atlas) {
  for (int g = 0; g <= 10; ++g) {
    const int x = 57 + 24 * g;
    Paint(atlas, x, 0, 24, 24, Box(x, 0, x + 24, 24), Solid(PanelFace));
    Paint(atlas, x, 0, 24, 24, ParameterGlyph(g, x), Linear(Grey(250), Grey(200), 0, 2, 0, 22));
    if (g == 1)
      Stamp(atlas, x + 9, 8, Letter('R'), Ink);
  }
}

// [SECTION] Digits, slider track, key labels and small marks in rows 24 … 32

void DrawDigits(Image& atlas) {
  for (int d = 0; d <= 9; ++d)
    Stamp(atlas, 57 + 8 * d, 24, Letter(static_cast<char>('0' + d)), Grey(255));
  Stamp(atlas, 137 + 5, 24, Letter('.'), Grey(255));
}

// The groove a value bar rises in: dark inside, lit on its lower right like a cut in the panel.
void DrawSliderTrack(Image& atlas) {
  constexpr int TrackHeight = 206;
  Image track(18, TrackHeight, PanelFace);
  Paint(track, RoundedBox(0, 0, 18, TrackHeight, 4), Solid(Hex(0x3A3A3A)));
  Paint(track, RoundedBox(0, 0, 17, TrackHeight - 1, 4), Solid(Hex(0x101010)));
  Paint(track, RoundedBox(1, 1, 17, TrackHeight - 1, 3), Solid(Hex(0x0A0A0A)));
  const int sourceRows[7] = {0, 1, 2, 100, TrackHeight - 3, TrackHeight - 2, TrackHeight - 1};
  const int targetRows[7] = {24, 25, 26, 27, 30, 31, 32};
  for (int i = 0; i < 7; ++i) {
    for (int x = 0; x < 18; ++x)
      atlas.At(145 + x, targetRows[i]) = track.At(x, sourceRows[i]);
  }
}

void DrawResizeHint(Image& atlas) {
  const Shape arrow = DoubleArrow(188.5, 28.5, 198.5, 28.5, 3.6);
  Paint(atlas, 188, 24, 11, 9, Union(arrow, Box(193, 24, 194, 33)), Solid(Grey(255)));
}

// The mute mark: a red disc with a bar, cut into the block by its mask and then laid in.
void DrawMuteMark(Image& atlas) {
  static const char* disc[7] = {"..###..", ".#####.", "#######", "#######", "#######", ".#####.", "..###.."};
  for (int y = 0; y < 7; ++y) {
    for (int x = 0; x < 7; ++x) {
      const bool inside = disc[y][x] == '#';
      atlas.At(199 + x, 24 + y) = inside ? Grey(0) : Grey(255);
      Colour mark = Mix(Hex(0xFF6A6A), Hex(0xB4262A), y / 6.0);
      if (y == 3 && x >= 1 && x <= 5)
        mark = Grey(255);
      atlas.At(206 + x, 24 + y) = inside ? mark : Grey(0);
    }
  }
}

// "Mixing" and its two completing rows: the stem of the g and three dots. The hook of the g is the
// lower part of the digit 9, laid under the label when it is shown.
void DrawMixingLabel(Image& atlas) {
  const Colour white = Grey(255);
  const int letterX[6] = {0, 12, 16, 25, 29, 38};
  const char letters[6] = {'M', 'i', 'x', 'i', 'n', 'g'};
  for (int i = 0; i < 6; ++i)
    Stamp(atlas, 213 + letterX[i], 24, Letter(letters[i]), white);
  // The stem of the g continues at columns 43 and 44 of the label; the dots follow the word.
  for (int y = 24; y < 26; ++y) {
    atlas.At(258 + 43, y) = white;
    atlas.At(258 + 44, y) = white;
    for (int dot = 0; dot < 3; ++dot) {
      atlas.At(258 + 46 + 3 * dot, y) = white;
      atlas.At(258 + 47 + 3 * dot, y) = white;
    }
  }
}

void DrawKeyLabels(Image& atlas) {
  StampText(atlas, 163, 24, "Set", Grey(255));
}

// Rounded corners of a key or a dark box on the window's face: top-left, top-right, bottom-left,
// bottom-right, 6 × 6 each.
void DrawCorners(Image& atlas, int x, Colour face) {
  for (int c = 0; c < 4; ++c) {
    const int left = x + 6 * c;
    Paint(atlas, left, 27, 6, 6, Box(left, 27, left + 6, 33), Solid(WindowFace));
    const double cx = (c == 0 || c == 2) ? left + 6 : left;
    const double cy = (c == 0 || c == 1) ? 33 : 27;
    Paint(atlas, left, 27, 6, 6, Circle(cx, cy, 6), Solid(face));
  }
}

// The caps of the transport box's grip: rows 30 and 31 round its top, rows 31 and 32 its bottom.
void DrawGripCaps(Image& atlas) {
  Paint(atlas, 53, 30, 4, 3, Box(53, 30, 57, 33), Solid(WindowFace));
  Paint(atlas, 53, 30, 4, 3, RoundedBox(53, 30, 57, 37, 1.6), Solid(PanelFace));
  Paint(atlas, 53, 32, 4, 1, Box(53, 32, 57, 33), Solid(WindowFace));
  Paint(atlas, 53, 32, 4, 1, RoundedBox(53, 26, 57, 33, 1.6), Solid(PanelFace));
}

}  // namespace

Image DrawGlyphAtlas() {
  Image atlas(324, 33, Grey(0));
  Paint(atlas, 0, 0, 57, 28, Box(0, 0, 57, 28), Solid(TitleStrip));
  DrawTitleButtons(atlas);
  DrawParameterGlyphs(atlas);
  DrawDigits(atlas);
  DrawSliderTrack(atlas);
  DrawKeyLabels(atlas);
  DrawResizeHint(atlas);
  DrawMuteMark(atlas);
  DrawMixingLabel(atlas);
  DrawCorners(atlas, 258, KeyFace);
  DrawCorners(atlas, 282, PanelFace);
  DrawGripCaps(atlas);
  return atlas;
}

}  // namespace artwork
