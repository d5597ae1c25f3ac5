// The sprite sheets and where each picture lies in them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "editor/surface.h"

namespace korvane {

struct SpriteRect {
  int x, y, w, h;
};

// GlyphAtlas: 324 × 33.
namespace glyphs {
constexpr SpriteRect CloseButton{0, 0, 15, 14};  // pressed form 14 rows lower
constexpr SpriteRect MinimiseButton{15, 0, 15, 14};
constexpr SpriteRect AboutButton{30, 0, 27, 14};
constexpr int ParameterGlyphX = 57;  // glyph g at (57 + 24g, 0), 24 × 24
constexpr int ParameterGlyphSide = 24;
constexpr int DigitX = 57, DigitY = 24, DigitAdvance = 8;  // digit d at (57 + 8d, 24), 7 × 9
constexpr int DigitWidth = 7, DigitHeight = 9;
constexpr int DecimalPoint = 10;  // the digit index of the point glyph
constexpr SpriteRect TrackTopCap{145, 24, 18, 3};
constexpr SpriteRect TrackBodyRow{145, 27, 18, 1};
constexpr SpriteRect TrackBottomCap{145, 30, 18, 3};
constexpr SpriteRect SetLabel{163, 24, 18, 9};
constexpr SpriteRect ResizeHint{188, 24, 11, 9};
constexpr SpriteRect MuteMask{199, 24, 7, 7};
constexpr SpriteRect MuteImage{206, 24, 7, 7};
constexpr SpriteRect MixingLabel{213, 24, 45, 9};
constexpr SpriteRect MixingTail{258, 24, 54, 2};      // the stem of its g and three dots
constexpr SpriteRect MixingDescender{129, 29, 7, 4};  // the lower part of the digit 9
constexpr SpriteRect GripTopCap{53, 30, 4, 2};
constexpr SpriteRect GripBottomCap{53, 31, 4, 2};
constexpr int LightCornerX = 258, DarkCornerX = 282, CornerY = 27, CornerSide = 6;  // TL, TR, BL, BR
}  // namespace glyphs

// IconStrip: 308 × 48; icon k lit at (28k, 0), dim at (28k, 24).
constexpr int IconWidth = 28, IconHeight = 24;
// ButtonStrip: 176 × 60; play, solo, save, export at x = 0, 44, 88, 132; pressed 30 rows lower.
constexpr int TransportButtonWidth = 44, TransportButtonHeight = 30;
// SwatchStrip: 24 × 20; kind k's edge column 2k and body column 2k + 1, selected form 10 rows lower.
constexpr int BlockHeight = 10;

struct SpriteSheets {
  Surface glyphAtlas;
  Surface iconStrip;
  Surface buttonStrip;
  Surface swatchStrip;
  Surface windowIcon;              // 16 × 16
  std::vector<uint8_t> aboutDots;  // the dot picture's raw bytes
};

// Decodes the artwork built into the program. On failure names the picture that failed.
bool LoadSpriteSheets(SpriteSheets& sheets, std::string& failure);

}  // namespace korvane
