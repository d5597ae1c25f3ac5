// Our bold pixel lettering: strokes two pixels wide, capitals and digits nine rows tall, small letters
// six rows on the same baseline (row 8). '-' and '+' mark softened corner pixels.
#pragma once

#include <string>
#include <vector>

#include "paint.h"

namespace artwork {

// The rows of one character, top row first; a descender runs past row 8.
const std::vector<std::string>& Letter(char c);
int TextWidth(const std::string& text, int gap = 1);
// Draws text with its top row at y; returns the width drawn.
int StampText(Image& image, int x, int y, const std::string& text, Colour colour, int gap = 1);

}  // namespace artwork
