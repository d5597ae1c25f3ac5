// The window's geometry, fixed at start-up from the desktop work area, and the fixed regions of the
// screen that hit tests share.
#pragma once

namespace korvane {

constexpr int TitleBarBottom = 20;  // presses above this row belong to the title bar
constexpr int CanvasTop = 70;
constexpr int CanvasWidth = 800;  // one pixel per 110.25 samples: the whole two seconds
constexpr int CanvasHeight = 270;
constexpr int CanvasStripBottom = 349;  // the canvas and the strip under it, for drops and hovering
constexpr int PanelHeight = 276;
constexpr int OverlayThresholdHeight = 632;  // shorter clients let the panel overlap the canvas

struct Layout {
  int clientWidth = 880;   // 800 … 880
  int clientHeight = 640;  // 500 … 640
  int contentX = 40;       // left edge of the 800-pixel content column: 2 or 40
  int panelTop = 350;      // top of the parameter panel
  int windowX = 54;        // position inside the work area
  int windowY = 48;
};

// From the width and height of the work area. The position is relative to the work area's origin.
Layout ComputeLayout(int workWidth, int workHeight);

// x from ContentX to ContentX + 799 and y from 70 to 349: where a drop merges and a palette icon lands.
bool OverCanvasArea(const Layout& layout, int x, int y);

}  // namespace korvane
