// The pictures of the editor: four sprite sheets, the about picture's dots and the window icon.
#pragma once

#include <cstdint>
#include <vector>

#include "paint.h"

namespace artwork {

Image DrawGlyphAtlas();   // 324 × 33: title buttons, parameter glyphs, digits, labels, small marks
Image DrawIconStrip();    // 308 × 48: eleven kind icons, lit above and dim below
Image DrawButtonStrip();  // 176 × 60: play, solo, save, export; normal above and lit below
Image DrawSwatchStrip();  // 24 × 20: edge and body columns of every kind's block
Image DrawWindowIcon();   // 16 × 16, on the title strip's grey

// Two dot sets: a count A, a count B (int16 each), then A x bytes, A y bytes, B x bytes, B y bytes.
std::vector<uint8_t> DrawAboutDots();

// The colour of each kind, shared by the icons and the buttons.
Colour KindHue(int kind);

}  // namespace artwork
