// A small bitmap font of our own for the plots' labels: 5 × 7 pixel capitals and digits on a baseline
// at row 6, small letters with descenders to row 8, a cell 6 pixels wide.
#pragma once

#include <string>

#include "formats/rgb_image.h"

namespace korvane {

constexpr int GlyphAdvance = 6;
constexpr int GlyphHeight = 7;  // cap height; descenders reach two rows below

// Width in pixels of the text drawn at `scale`.
int LabelWidth(const std::string& text, int scale = 1);
// Draws the text with its top row at y. Characters the font lacks are drawn as '?'.
void DrawLabel(RgbImage& image, int x, int y, const std::string& text, Rgb colour, int scale = 1);

}  // namespace korvane
