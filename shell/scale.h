// Whole-pixel scaling for high-density screens: the editor draws its frame at its own size, the window
// shows every pixel as N × N, and pointer positions are mapped back before the editor sees them.
#pragma once

#include <string>

#include "cli/editor_options.h"
#include "editor/layout.h"

namespace korvane {

// Screens that report this density or more get the doubled window, where it fits.
constexpr float HighDensityDpi = 192;

struct WorkArea {
  int x = 0, y = 0, width = 0, height = 0;
};

// 2 where the display reports at least HighDensityDpi and the doubled window fits the work area,
// otherwise 1. A display that reports no density (dpi 0) keeps 1.
int AutomaticScale(float dpi, const WorkArea& area);

// The layout of the window the editor draws, for a work area shown at the scale: the work area as the
// editor sees it is the screen's divided by the scale.
Layout ScaledLayout(const WorkArea& area, int scale);

// A window coordinate in editor pixels: rounded down, so −1 … −scale is −1 and the edges stay apart.
inline int ToEditorPixels(int windowCoordinate, int scale) {
  return windowCoordinate >= 0 ? windowCoordinate / scale : -((-windowCoordinate + scale - 1) / scale);
}

// Whether the window of the layout for the area, shown at the scale, lies wholly on the screen.
bool ScaleFits(const WorkArea& area, int scale);

// The scale a run uses: the argument, else KORVANE_SCALE (an unusable value is reported in `warning`
// and left aside), else the automatic choice. A scale asked for that does not fit the screen gives way
// to the largest that does (at least 1), and `warning` says so.
int ChooseScale(int argumentScale, const char* environmentScale, float dpi, const WorkArea& area,
                std::string& warning);

}  // namespace korvane
