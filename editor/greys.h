// The interface's colours.
#pragma once

#include "editor/surface.h"

namespace korvane::greys {

constexpr Colour Canvas = 0x000000;
constexpr Colour OuterFrame = 0x181818;
constexpr Colour DarkFace = 0x202020;  // panels, pressed keys, the canvas's centre line
constexpr Colour SecondFrame = 0x282828;
constexpr Colour Window = 0x303030;
constexpr Colour TitleStrip = 0x404040;  // also the floating transport box's border and the waveform
constexpr Colour KeyFace = 0x606060;     // also the dots of the selection band
constexpr Colour TitleText = 0xE0E0E0;
constexpr Colour AboutDot = 0xFFFFFF;

}  // namespace korvane::greys
