#include "editor/layout.h"

namespace korvane {

namespace {

constexpr int NarrowestClient = 800, WidestClient = 880;
constexpr int LowestClient = 500, TallestClient = 640;
constexpr int WideContentX = 40, NarrowContentX = 2;
constexpr int TallPanelTop = 350;
constexpr int PanelRise = 274;  // the panel's top above the bottom of the work area

}  // namespace

Layout ComputeLayout(int workWidth, int workHeight) {
  Layout layout;
  if (workWidth <= NarrowestClient) {
    layout.clientWidth = NarrowestClient;
  } else if (workWidth < WidestClient) {
    layout.clientWidth = workWidth;
  } else {
    layout.clientWidth = WidestClient;
  }
  layout.contentX = layout.clientWidth == WidestClient ? WideContentX : NarrowContentX;

  if (workHeight < LowestClient) {
    layout.clientHeight = LowestClient;
  } else if (workHeight < TallestClient) {
    layout.clientHeight = workHeight;
  } else {
    layout.clientHeight = TallestClient;
  }
  layout.panelTop = workHeight >= TallestClient ? TallPanelTop : workHeight - PanelRise;

  // Three quarters of the way from the corner to the centre; C++ division truncates toward zero.
  layout.windowX = ((workWidth / 2 - layout.clientWidth / 2) * 3) / 4;
  layout.windowY = ((workHeight / 2 - layout.clientHeight / 2) * 3) / 4;
  return layout;
}

bool OverCanvasArea(const Layout& layout, int x, int y) {
  return x >= layout.contentX && x <= layout.contentX + CanvasWidth - 1 && y >= CanvasTop &&
         y <= CanvasStripBottom;
}

}  // namespace korvane
