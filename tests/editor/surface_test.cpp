/*
 * Checks the surface drawing functions pixel by pixel: copying with a raster operation,
 * stretching, filling, lines, single pixels and scaling up. Each test draws on surfaces a few
 * pixels wide and compares them with colours small enough to work out by hand. Coordinates that
 * run past an edge are part of most tests, as clipping must drop those pixels without moving the
 * rest. Whole-surface comparisons rely on the pixels lying row by row in one vector.
 */
#include <gtest/gtest.h>

#include <vector>

#include "editor/surface.h"

namespace korvane {
namespace {

// y must lie inside the surface, as nothing is checked here. On a surface 4 wide, row 1 is pixels
// 4 to 7.
std::vector<Colour> Row(const Surface& s, int y) {
  return std::vector<Colour>(s.pixels.begin() + y * s.width, s.pixels.begin() + (y + 1) * s.width);
}

TEST(Surface, CopyCombinesByCopyAndOr) {
  // The colours share some bits and differ in others, so each operation gives its own result: in
  // the top byte 0x0F and 0x33 give 0x03 for And and 0x3F for Or.
  const Colour under = 0x0F00F0, over = 0x3311C3;
  const struct {
    RasterOp op;
    Colour expected;
  } cases[] = {{RasterOp::Copy, 0x3311C3}, {RasterOp::And, 0x0300C0}, {RasterOp::Or, 0x3F11F3}};
  for (const auto& c : cases) {
    Surface target = MakeSurface(4, 3, under);
    const Surface source = MakeSurface(2, 2, over);
    CopyRect(target, 1, 1, 2, 2, source, 0, 0, c.op);
    EXPECT_EQ(Row(target, 0), std::vector<Colour>(4, under));
    EXPECT_EQ(Row(target, 1), (std::vector<Colour>{under, c.expected, c.expected, under}));
    EXPECT_EQ(Row(target, 2), (std::vector<Colour>{under, c.expected, c.expected, under}));
  }
}

TEST(Surface, CopyClipsAtEveryEdgeOfBothSurfaces) {
  Surface source = MakeSurface(3, 3);
  // Pixel (x, y) holds y * 3 + x + 1, so a value tells where it came from and 0 marks a target
  // pixel left alone.
  for (int i = 0; i < 9; ++i)
    source.pixels[i] = static_cast<Colour>(i + 1);
  Surface target = MakeSurface(3, 3);
  CopyRect(target, -1, -1, 3, 3, source, 0, 0);  // only source (1, 1) … (2, 2) lands
  EXPECT_EQ(target.pixels, (std::vector<Colour>{5, 6, 0, 8, 9, 0, 0, 0, 0}));
  target = MakeSurface(3, 3);
  CopyRect(target, 0, 0, 3, 3, source, 1, 2);  // the source ends after one row and two columns
  EXPECT_EQ(target.pixels, (std::vector<Colour>{8, 9, 0, 0, 0, 0, 0, 0, 0}));
  target = MakeSurface(3, 3);
  CopyRect(target, 2, 2, 50, 50, source, -1, -1);  // a source rectangle starting before the source
  EXPECT_EQ(target.pixels, (std::vector<Colour>{0, 0, 0, 0, 0, 0, 0, 0, 0}));
  // Source (0, 0) belongs one pixel further on, at target (2, 2), and is the only one to land.
  CopyRect(target, 1, 1, 50, 50, source, -1, -1);
  EXPECT_EQ(target.pixels, (std::vector<Colour>{0, 0, 0, 0, 0, 0, 0, 0, 1}));
}

TEST(Surface, StretchSpreadsPixelsOverTheTarget) {
  Surface column = MakeSurface(1, 2);
  column.pixels = {0xAA0000, 0x00BB00};
  Surface target = MakeSurface(5, 4);
  StretchCopy(target, -1, 0, 4, 4, column, 0, 0, 1, 2);  // the left column falls off the surface
  EXPECT_EQ(Row(target, 0), (std::vector<Colour>{0xAA0000, 0xAA0000, 0xAA0000, 0, 0}));
  EXPECT_EQ(Row(target, 1), Row(target, 0));
  EXPECT_EQ(Row(target, 2), (std::vector<Colour>{0x00BB00, 0x00BB00, 0x00BB00, 0, 0}));
  EXPECT_EQ(Row(target, 3), Row(target, 2));

  Surface wide = MakeSurface(2, 1);
  wide.pixels = {1, 2};
  Surface shrunk = MakeSurface(1, 1);
  // Two pixels shrunk to one keep the left one's value.
  StretchCopy(shrunk, 0, 0, 1, 1, wide, 0, 0, 2, 1);
  EXPECT_EQ(shrunk.pixels[0], 1u);
  StretchCopy(shrunk, 0, 0, 0, 1, wide, 0, 0, 2, 1);  // an empty target changes nothing
  EXPECT_EQ(shrunk.pixels[0], 1u);
}

TEST(Surface, FillsAreHalfOpenAndClipped) {
  Surface s = MakeSurface(4, 2);
  // The last coordinates are an end corner left out of the fill: columns 1 and 2, row 0.
  FillRect(s, 1, 0, 3, 1, 7);
  EXPECT_EQ(Row(s, 0), (std::vector<Colour>{0, 7, 7, 0}));
  EXPECT_EQ(Row(s, 1), (std::vector<Colour>{0, 0, 0, 0}));
  // Here they are a width and height: 7 columns from -5 end at column 1.
  FillBox(s, -5, 1, 7, 9, 3);
  EXPECT_EQ(Row(s, 1), (std::vector<Colour>{3, 3, 0, 0}));
  OrBox(s, 0, 0, 4, 2, 0x10);
  EXPECT_EQ(Row(s, 0), (std::vector<Colour>{0x10, 0x17, 0x17, 0x10}));
}

TEST(Surface, LinesLeaveOutTheirEndPoint) {
  const struct {
    int x0, y0, x1, y1;
    std::vector<std::pair<int, int>> lit;
  } cases[] = {
      {0, 1, 3, 1, {{0, 1}, {1, 1}, {2, 1}}}, {2, 3, 2, 0, {{2, 3}, {2, 2}, {2, 1}}},
      {0, 0, 3, 3, {{0, 0}, {1, 1}, {2, 2}}}, {1, 1, 1, 1, {}},
      {-2, 0, 2, 0, {{0, 0}, {1, 0}}},  // clipped, not wrapped
  };
  for (const auto& c : cases) {
    Surface s = MakeSurface(4, 4);
    DrawLine(s, c.x0, c.y0, c.x1, c.y1, 9);
    Surface expected = MakeSurface(4, 4);
    for (auto [x, y] : c.lit)
      SetPixel(expected, x, y, 9);
    EXPECT_EQ(s.pixels, expected.pixels) << c.x0 << "," << c.y0 << " to " << c.x1 << "," << c.y1;
  }
}

TEST(Surface, PixelsOutsideAreIgnoredAndReadAsBlack) {
  Surface s = MakeSurface(2, 2, 5);
  // Without a bounds check, index 0 * 2 + 2 would hit pixel (0, 1), and the next call pixel (1,
  // 0).
  SetPixel(s, 2, 0, 1);
  SetPixel(s, -1, 1, 1);
  SetPixel(s, 1, 1, 8);
  EXPECT_EQ(s.pixels, (std::vector<Colour>{5, 5, 5, 8}));
  EXPECT_EQ(GetPixel(s, 1, 1), 8u);
  EXPECT_EQ(GetPixel(s, 0, 2), 0u);
  EXPECT_EQ(GetPixel(s, -1, 0), 0u);
}

TEST(Surface, ScaleUpShowsEveryPixelAsASquareAndReusesTheTarget) {
  Surface source = MakeSurface(3, 2);
  for (int i = 0; i < 6; ++i)
    source.pixels[i] = static_cast<Colour>(i + 1);
  Surface target = MakeSurface(1, 1, 0xFFFFFF);
  // The one target has to grow, shrink and grow no stale pixels between factors.
  for (const int factor : {2, 3, 2, 1}) {
    ScaleUp(source, factor, target);
    // The loops below take their bounds from the target, so a wrong size must stop the test first.
    ASSERT_EQ(target.width, 3 * factor);
    ASSERT_EQ(target.height, 2 * factor);
    for (int y = 0; y < target.height; ++y) {
      for (int x = 0; x < target.width; ++x)
        EXPECT_EQ(GetPixel(target, x, y), GetPixel(source, x / factor, y / factor)) << x << ", " << y;
    }
  }
}

}  // namespace
}  // namespace korvane
