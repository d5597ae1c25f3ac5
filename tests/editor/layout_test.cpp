/*
 * Checks the window geometry as plain arithmetic, with no session or window: ComputeLayout turns a
 * work area into a layout, and the hit tests OverCanvasArea and IsTitleDragArea answer for points
 * in that layout. The points sit on both sides of each edge, so an edge moved by one pixel fails.
 */
#include <gtest/gtest.h>

#include "editor/layout.h"
#include "editor/session.h"

namespace korvane {
namespace {

struct LayoutCase {
  int workWidth, workHeight;
  int clientWidth, clientHeight, contentX, panelTop, windowX, windowY;
};

// In these rows the window's offset is three eighths of the space left over: (1024 − 880) · 3 / 8
// = 54. Below full size the panel's top is the work height less 274: 600 − 274 = 326.
TEST(Layout, FollowsTheWorkArea) {
  const LayoutCase cases[] = {
      {1024, 768, 880, 640, 40, 350, 54, 48},
      {800, 600, 800, 600, 2, 326, 0, 0},
      {850, 480, 850, 500, 2, 206, 0, -7},  // the panel's top follows the work area, not the window
      {1920, 1080, 880, 640, 40, 350, 390, 165},
      {879, 639, 879, 639, 2, 365, 0, 0},
      {880, 640, 880, 640, 40, 350, 0, 0},
      {640, 400, 800, 500, 2, 126, -60, -37},  // negative quotients truncate toward zero
  };
  for (const LayoutCase& c : cases) {
    // A failed EXPECT does not end the loop, so the trace tells which work area it belongs to.
    SCOPED_TRACE(::testing::Message() << c.workWidth << " x " << c.workHeight);
    const Layout layout = ComputeLayout(c.workWidth, c.workHeight);
    EXPECT_EQ(layout.clientWidth, c.clientWidth);
    EXPECT_EQ(layout.clientHeight, c.clientHeight);
    EXPECT_EQ(layout.contentX, c.contentX);
    EXPECT_EQ(layout.panelTop, c.panelTop);
    EXPECT_EQ(layout.windowX, c.windowX);
    EXPECT_EQ(layout.windowY, c.windowY);
  }
}

TEST(Layout, CanvasAreaCoversTheCanvasAndTheStripUnderIt) {
  const Layout layout = ComputeLayout(1024, 768);
  // Right and bottom edges are exclusive: 40 + 800 = 840 and 70 + 280 = 350 already lie outside.
  EXPECT_TRUE(OverCanvasArea(layout, 40, 70));
  EXPECT_TRUE(OverCanvasArea(layout, 839, 349));
  EXPECT_FALSE(OverCanvasArea(layout, 39, 200));
  EXPECT_FALSE(OverCanvasArea(layout, 840, 200));
  EXPECT_FALSE(OverCanvasArea(layout, 400, 69));
  EXPECT_FALSE(OverCanvasArea(layout, 400, 350));
}

TEST(Layout, TitleBarMovesTheWindowLeftOfItsButtons) {
  const Layout layout = ComputeLayout(1024, 768);  // buttons: ver 796 … 822, minimise 840, close 860
  EXPECT_TRUE(IsTitleDragArea(layout, 300, 10));
  EXPECT_TRUE(IsTitleDragArea(layout, 830, 10));  // between "ver" and minimise
  EXPECT_TRUE(IsTitleDragArea(layout, 840, 10));
  EXPECT_FALSE(IsTitleDragArea(layout, 841, 10));  // minimise and close
  EXPECT_FALSE(IsTitleDragArea(layout, 800, 8));   // "ver"
  EXPECT_TRUE(IsTitleDragArea(layout, 800, 18));   // below the "ver" button, still the title bar
  EXPECT_FALSE(IsTitleDragArea(layout, 300, 20));
}

}  // namespace
}  // namespace korvane
