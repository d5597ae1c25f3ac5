/*
 * Computes two sets of dot positions and packs them into bytes, and separately paints a small
 * window icon. The first set is the lettered name followed by a waveform that fills what remains
 * of the set's limit; the second is a spiral. The packed form is both counts, then the x bytes and
 * y bytes of the first set, then those of the second.
 */
#include <algorithm>
#include <cmath>
#include <string>

#include "sheets.h"

namespace artwork {

namespace {

constexpr int FirstSetLimit = 1020;
constexpr int SecondSetLimit = 500;

using Dots = std::vector<std::pair<int, int>>;

// A 5 × 7 lettering for the name, each lit cell shown as a 2 × 2 group of dots four pixels apart,
// like a small light board.
const char* const NameLetters[7][7] = {
    {"#...#", "#..#.", "#.#..", "##...", "#.#..", "#..#.", "#...#"},  // K
    {".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."},  // O
    {"####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"},  // R
    {"#...#", "#...#", "#...#", "#...#", ".#.#.", ".#.#.", "..#.."},  // V
    {".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"},  // A
    {"#...#", "##..#", "#.#.#", "#..##", "#...#", "#...#", "#...#"},  // N
    {"#####", "#....", "#....", "####.", "#....", "#....", "#####"},  // E
};

void AddName(Dots& dots) {
  constexpr int Pitch = 4, LetterAdvance = 6 * Pitch + 2;
  // Centres the name in 242 pixels starting at 14. Seven advances of 26 less the 8-pixel gap after
  // the last letter make 174, so left is 14 + 68 / 2 = 48.
  const int left = 14 + (242 - (7 * LetterAdvance - 2 * Pitch)) / 2;
  for (int letter = 0; letter < 7; ++letter) {
    for (int row = 0; row < 7; ++row) {
      for (int column = 0; column < 5; ++column) {
        if (NameLetters[letter][row][column] != '#')
          continue;
        const int x = left + letter * LetterAdvance + column * Pitch, y = 8 + row * Pitch;
        for (int d = 0; d < 4; ++d)
          dots.push_back({x + d % 2, y + d / 2});
      }
    }
  }
}

// An attack sound as it looks on the canvas: a sharp onset and a ringing decay, in dotted columns.
void AddWaveform(Dots& dots, size_t limit) {
  constexpr int Centre = 84;
  // The envelope climbs to full within about 8 pixels, then decays. At x = 25 the height comes to
  // 17, which gives five mirrored pairs around the centre dot.
  for (int x = 16; x <= 252 && dots.size() < limit; x += 3) {
    const double t = (x - 16) / 236.0;
    const double envelope = std::min(1.0, t * 30) * std::exp(-4.5 * t);
    const double swing = std::fabs(std::sin(t * 58)) * 0.65 + 0.35;
    const int height = static_cast<int>(24 * envelope * swing);
    dots.push_back({x, Centre});
    // Dots are added in pairs, so both must fit under the limit or the column would end lopsided.
    for (int dy = 3; dy <= height && dots.size() + 2 <= limit; dy += 3) {
      dots.push_back({x, Centre - dy});
      dots.push_back({x, Centre + dy});
    }
  }
}

// A seed head: every dot turned by the golden angle from the one before.
Dots SeedHead() {
  Dots dots;
  constexpr double GoldenAngle = 2.399963229728653;
  for (int i = 1; dots.size() < 420; ++i) {
    // A radius growing with the square root gives each dot an equal share of area, so the density
    // stays even. Dot 417 would lie just beyond 50, so the loop ends with 416 dots, before the 420
    // cap.
    const double radius = 2.45 * std::sqrt(i);
    if (radius > 50)
      break;
    const int x = static_cast<int>(std::lround(55 + radius * std::cos(i * GoldenAngle)));
    const int y = static_cast<int>(std::lround(58 + radius * std::sin(i * GoldenAngle)));
    dots.push_back({std::clamp(x, 0, 110), std::clamp(y, 8, 109)});
  }
  return dots;
}

// Low byte first: 416 is written as 0xA0, 0x01. Counts above 65535 would lose their high bits.
void PutCount(std::vector<uint8_t>& out, size_t count) {
  out.push_back(static_cast<uint8_t>(count & 0xFF));
  out.push_back(static_cast<uint8_t>(count >> 8));
}

void PutCoordinates(std::vector<uint8_t>& out, const Dots& dots) {
  for (const auto& dot : dots)
    out.push_back(static_cast<uint8_t>(dot.first));
  for (const auto& dot : dots)
    out.push_back(static_cast<uint8_t>(dot.second));
}

}  // namespace

std::vector<uint8_t> DrawAboutDots() {
  Dots first;
  AddName(first);
  AddWaveform(first, FirstSetLimit);
  const Dots second = SeedHead();
  std::vector<uint8_t> out;
  // PutCoordinates writes every dot without looking at these limits, so the counts match the data
  // only while both sets stay within them. AddWaveform stops at the first limit and SeedHead stays
  // under 420.
  PutCount(out, std::min<size_t>(first.size(), FirstSetLimit));
  PutCount(out, std::min<size_t>(second.size(), SecondSetLimit));
  PutCoordinates(out, first);
  PutCoordinates(out, second);
  return out;
}

Image DrawWindowIcon() {
  Image icon(16, 16, Hex(0x404040));
  Paint(icon, RoundedBox(0.5, 0.5, 15.5, 15.5, 3.5), Linear(Hex(0xF4822F), Hex(0xC0202E), 0, 0, 16, 16));
  // Cutting the second circle out of the first leaves a crescent; the inset box then keeps it one
  // pixel inside the background's edge.
  const Shape streak = Minus(Circle(12.5, 15, 12.5), Circle(15, 17.5, 12));
  Paint(icon, Intersect(streak, RoundedBox(1.5, 1.5, 14.5, 14.5, 3)),
        Linear(Hex(0xFFE0B0), Grey(255), 2, 14, 14, 2));
  return icon;
}

}  // namespace artwork
