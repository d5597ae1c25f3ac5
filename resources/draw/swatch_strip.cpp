/*
 * Draws the swatch strip from a table of colours, two columns for each of eleven kinds. Rows 0 … 9
 * hold the unselected form and rows 10 … 19 the selected one, each made of a highlight row, eight
 * graded rows and a shadow row. The same table supplies KindHue, so changing a selected edge
 * colour changes that hue too.
 */
#include <cmath>

#include "sheets.h"

namespace artwork {

namespace {

// One form (unselected or selected) of a kind's block: edge and body run from their first value
// (row 1) to their second (row 8); equal values give a flat column.
struct BlockForm {
  // The table fills these fields by position, so reordering them would silently swap colours.
  uint32_t highlight;
  uint32_t edgeTop, edgeBottom;
  uint32_t bodyTop, bodyBottom;
  uint32_t edgeShadow, bodyShadow;
};

struct KindSwatch {
  BlockForm unselected, selected;
};

// The index is the kind, and it also sets the columns in the strip. Kinds 0 … 7 have flat columns;
// 8, 9 and 10 are graded.
constexpr KindSwatch Swatches[11] = {
    {{0x606FA2, 0x606FA2, 0x606FA2, 0x495582, 0x495582, 0x323A59, 0x2C334E},
     {0x929DDF, 0x929DDF, 0x929DDF, 0x808CCB, 0x808CCB, 0x57608B, 0x4C5479}},
    {{0x4F9889, 0x4F9889, 0x4F9889, 0x498277, 0x498277, 0x325951, 0x2C4E48},
     {0x8ADDD2, 0x8ADDD2, 0x8ADDD2, 0x80CBC0, 0x80CBC0, 0x578B83, 0x4C7973}},
    {{0xC75116, 0xC75116, 0xC75116, 0x9A4519, 0x9A4519, 0x692E10, 0x5C290F},
     {0xF4822F, 0xF4822F, 0xF4822F, 0xD06E2C, 0xD06E2C, 0x8F4A1D, 0x7C411A}},
    {{0xDB2636, 0xDB2636, 0xDB2636, 0xAB0D1B, 0xAB0D1B, 0x740A14, 0x670811},
     {0xF35361, 0xF35361, 0xF35361, 0xE83442, 0xE83442, 0xA21F28, 0x891C22}},
    {{0xBB8E44, 0xBB8E44, 0xBB8E44, 0x916E35, 0x916E35, 0x634B24, 0x574220},
     {0xCFAF7A, 0xCFAF7A, 0xCFAF7A, 0xC39C5B, 0xC39C5B, 0x856A3E, 0x755D37}},
    {{0xA79E93, 0xA79E93, 0xA79E93, 0x837C72, 0x837C72, 0x59554E, 0x4E4A44},
     {0xE7E1DA, 0xE7E1DA, 0xE7E1DA, 0xCCC5BB, 0xCCC5BB, 0x8B8680, 0x7A7670}},
    {{0xDF5CAD, 0xDF5CAD, 0xDF5CAD, 0xCC298E, 0xCC298E, 0x8B1C61, 0x7A1955},
     {0xEE9FD0, 0xEE9FD0, 0xEE9FD0, 0xE672BA, 0xE672BA, 0x9D4E7F, 0x8A446F}},
    {{0x9E9905, 0x9E9905, 0x9E9905, 0x7C7A04, 0x7C7A04, 0x555303, 0x4A4903},
     {0xE1DE09, 0xE1DE09, 0xE1DE09, 0xC5C307, 0xC5C307, 0x868405, 0x767504}},
    {{0x7AC900, 0x7AC900, 0x439811, 0x6BAD0F, 0x306710, 0x3C6128, 0x2A421D},
     {0xA8EA23, 0xA8EA23, 0x65D13B, 0x9CE021, 0x5EB838, 0x43802F, 0x40732E}},
    {{0xDF5CAD, 0xD756AE, 0x7A12BA, 0xC42690, 0x7008A0, 0x4C057A, 0x430570},
     {0xEE9FD0, 0xE998D0, 0xAC50D4, 0xE06DBB, 0xA639C1, 0x71278B, 0x64227D}},
    {{0x788AFF, 0x788AFF, 0x6B36FF, 0x4561F4, 0x3B10C9, 0x220074, 0x150060},
     {0xBAC2FF, 0xBAC2FF, 0xAE79FF, 0x8E9CFF, 0x8147FD, 0x612197, 0x59177F}},
};

// Row 1 … 8 of a column: the first value at row 1, the second at row 8, in between on a straight line.
Colour Graded(uint32_t top, uint32_t bottom, int row) {
  // Seven steps lie between rows 1 and 8. The unselected edge of kind 8 runs from 0x7AC900 to
  // 0x439811, so row 4 is three sevenths of the way: 0x62B407 after rounding.
  const Colour mixed = Mix(Hex(top), Hex(bottom), (row - 1) / 7.0);
  return {std::round(mixed.r), std::round(mixed.g), std::round(mixed.b)};
}

void DrawForm(Image& strip, int kind, int topRow, const BlockForm& form) {
  // Kind 3 takes columns 6 and 7.
  const int edge = 2 * kind, body = edge + 1;
  strip.At(edge, topRow) = Hex(form.highlight);
  strip.At(body, topRow) = Hex(form.highlight);
  for (int row = 1; row <= 8; ++row) {
    strip.At(edge, topRow + row) = Graded(form.edgeTop, form.edgeBottom, row);
    strip.At(body, topRow + row) = Graded(form.bodyTop, form.bodyBottom, row);
  }
  strip.At(edge, topRow + 9) = Hex(form.edgeShadow);
  strip.At(body, topRow + 9) = Hex(form.bodyShadow);
}

}  // namespace

Image DrawSwatchStrip() {
  // Eleven kinds fill 22 columns; the last two stay black.
  Image strip(24, 20, Grey(0));
  for (int kind = 0; kind < 11; ++kind) {
    DrawForm(strip, kind, 0, Swatches[kind].unselected);
    DrawForm(strip, kind, 10, Swatches[kind].selected);
  }
  return strip;
}

Colour KindHue(int kind) {
  // kind must be 0 … 10, as the index is not checked.
  return Hex(Swatches[kind].selected.edgeTop);
}

}  // namespace artwork
