/*
 * Checks the editor's artwork from three sides: the pixels of the loaded sprite sheets, the
 * embedded bytes against the files in resources/, and the PNG reader's handling of damaged input.
 * The sheet tests load their own copy through Sheets(), so they share no state and can run in any
 * order. The pixel tests fix the coordinates and colours at which sprites sit, so moving a sprite
 * inside a sheet breaks them even when it looks the same. The reader tests start from the embedded
 * glyph atlas, spoil a copy, and repair its checksum where a later check has to do the refusing.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "editor/png_image.h"
#include "editor/sprites.h"
#include "resources/embedded_resources.h"

namespace korvane {
namespace {

// Loads the sheets afresh on each call. The check is EXPECT because gtest's ASSERT macros need a
// function returning void; after a failed load the caller still receives the sheets and goes on to
// report its own mismatches.
SpriteSheets Sheets() {
  SpriteSheets sheets;
  std::string failure;
  EXPECT_TRUE(LoadSpriteSheets(sheets, failure)) << failure;
  return sheets;
}

TEST(Artwork, SheetsHaveTheirSizes) {
  const SpriteSheets sheets = Sheets();
  EXPECT_EQ(sheets.glyphAtlas.width, 324);
  EXPECT_EQ(sheets.glyphAtlas.height, 33);
  EXPECT_EQ(sheets.iconStrip.width, 308);
  EXPECT_EQ(sheets.iconStrip.height, 48);
  EXPECT_EQ(sheets.buttonStrip.width, 176);
  EXPECT_EQ(sheets.buttonStrip.height, 60);
  EXPECT_EQ(sheets.swatchStrip.width, 24);
  EXPECT_EQ(sheets.swatchStrip.height, 20);
}

// The fills that take their colour from a pixel of the atlas.
TEST(Artwork, AtlasSamplePixelsHoldTheInterfaceGreys) {
  // Binding the reference to a member of the returned temporary keeps the whole SpriteSheets alive
  // until the end of the test. This works only while glyphAtlas is a plain data member; an
  // accessor returning a reference would leave it dangling.
  const Surface& atlas = Sheets().glyphAtlas;
  EXPECT_EQ(GetPixel(atlas, 0, 0), 0x404040u);
  EXPECT_EQ(GetPixel(atlas, 258, 27), 0x303030u);
  EXPECT_EQ(GetPixel(atlas, 286, 30), 0x202020u);
  EXPECT_EQ(GetPixel(atlas, 287, 28), 0x202020u);
  EXPECT_EQ(GetPixel(atlas, 263, 30), 0x606060u);
  EXPECT_EQ(GetPixel(atlas, 265, 30), 0x606060u);
}

// The glyph cell is 7 by 9 pixels with its corner at (137, 24), so the dot covers x 142 and 143 on
// rows 31 and 32, the last rows of the 33-row atlas.
TEST(Artwork, DecimalPointFillsTheTwoRightColumnsOfTheTwoBottomRows) {
  const Surface& atlas = Sheets().glyphAtlas;
  for (int y = 0; y < 9; ++y) {
    for (int x = 0; x < 7; ++x) {
      const bool dot = x >= 5 && y >= 7;
      EXPECT_EQ(GetPixel(atlas, 137 + x, 24 + y) != 0, dot) << x << "," << y;
    }
  }
}

// Mute mark: its mask is black exactly where its image is drawn, so AND then OR lays it in cleanly.
TEST(Artwork, MuteMaskCutsExactlyTheMark) {
  // Mask and image are neighbouring 7 by 7 cells, at x 199 and x 206, compared pixel by pixel at
  // the same offset.
  const Surface& atlas = Sheets().glyphAtlas;
  for (int y = 0; y < 7; ++y) {
    for (int x = 0; x < 7; ++x) {
      const Colour mask = GetPixel(atlas, 199 + x, 24 + y), image = GetPixel(atlas, 206 + x, 24 + y);
      EXPECT_TRUE(mask == 0 || mask == 0xFFFFFF);
      EXPECT_EQ(mask == 0, image != 0) << x << "," << y;
    }
  }
}

struct SwatchCase {
  int kind;
  Colour edge, body, selectedEdge, selectedBody, edgeShadow, selectedEdgeShadow, bodyShadow,
      selectedBodyShadow;
};

// Each kind owns two columns, edge then body, so kind 7 uses columns 14 and 15. Rows 0 to 9 hold
// the unselected form and rows 10 to 19 the selected one.
TEST(Artwork, SwatchStripHoldsEveryKindsBlockColours) {
  const SwatchCase cases[] = {
      {0, 0x606FA2, 0x495582, 0x929DDF, 0x808CCB, 0x323A59, 0x57608B, 0x2C334E, 0x4C5479},
      {1, 0x4F9889, 0x498277, 0x8ADDD2, 0x80CBC0, 0x325951, 0x578B83, 0x2C4E48, 0x4C7973},
      {2, 0xC75116, 0x9A4519, 0xF4822F, 0xD06E2C, 0x692E10, 0x8F4A1D, 0x5C290F, 0x7C411A},
      {3, 0xDB2636, 0xAB0D1B, 0xF35361, 0xE83442, 0x740A14, 0xA21F28, 0x670811, 0x891C22},
      {4, 0xBB8E44, 0x916E35, 0xCFAF7A, 0xC39C5B, 0x634B24, 0x856A3E, 0x574220, 0x755D37},
      {5, 0xA79E93, 0x837C72, 0xE7E1DA, 0xCCC5BB, 0x59554E, 0x8B8680, 0x4E4A44, 0x7A7670},
      {6, 0xDF5CAD, 0xCC298E, 0xEE9FD0, 0xE672BA, 0x8B1C61, 0x9D4E7F, 0x7A1955, 0x8A446F},
      {7, 0x9E9905, 0x7C7A04, 0xE1DE09, 0xC5C307, 0x555303, 0x868405, 0x4A4903, 0x767504},
  };
  const Surface& strip = Sheets().swatchStrip;
  for (const SwatchCase& c : cases) {
    SCOPED_TRACE(c.kind);
    const int edge = 2 * c.kind, body = edge + 1;
    // Row 0 is the highlight, where the body column repeats the edge colour. Row 9 of each form is
    // the shadow and is checked after the loop.
    for (int row = 0; row <= 8; ++row) {
      EXPECT_EQ(GetPixel(strip, edge, row), c.edge);
      EXPECT_EQ(GetPixel(strip, body, row), row == 0 ? c.edge : c.body);
      EXPECT_EQ(GetPixel(strip, edge, 10 + row), c.selectedEdge);
      EXPECT_EQ(GetPixel(strip, body, 10 + row), row == 0 ? c.selectedEdge : c.selectedBody);
    }
    EXPECT_EQ(GetPixel(strip, edge, 9), c.edgeShadow);
    EXPECT_EQ(GetPixel(strip, edge, 19), c.selectedEdgeShadow);
    EXPECT_EQ(GetPixel(strip, body, 9), c.bodyShadow);
    EXPECT_EQ(GetPixel(strip, body, 19), c.selectedBodyShadow);
  }
}

// The effects' blocks run as gradients from row 1 to row 8 of each form, under a highlight row.
TEST(Artwork, EffectSwatchesAreGradients) {
  const struct {
    int kind;
    int column;  // 0 edge, 1 body
    int form;    // 0 unselected, 10 selected
    Colour highlight, first, last, shadow;
  } cases[] = {
      {8, 0, 0, 0x7AC900, 0x7AC900, 0x439811, 0x3C6128},   {8, 1, 10, 0xA8EA23, 0x9CE021, 0x5EB838, 0x40732E},
      {9, 0, 0, 0xDF5CAD, 0xD756AE, 0x7A12BA, 0x4C057A},   {9, 1, 10, 0xEE9FD0, 0xE06DBB, 0xA639C1, 0x64227D},
      {10, 0, 10, 0xBAC2FF, 0xBAC2FF, 0xAE79FF, 0x612197}, {10, 1, 0, 0x788AFF, 0x4561F4, 0x3B10C9, 0x150060},
  };
  const Surface& strip = Sheets().swatchStrip;
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "kind " << c.kind << " column " << c.column << " form " << c.form);
    const int x = 2 * c.kind + c.column;
    EXPECT_EQ(GetPixel(strip, x, c.form), c.highlight);
    EXPECT_EQ(GetPixel(strip, x, c.form + 1), c.first);
    EXPECT_EQ(GetPixel(strip, x, c.form + 8), c.last);
    EXPECT_EQ(GetPixel(strip, x, c.form + 9), c.shadow);
    // Between the ends every channel moves steadily from the first value to the last.
    for (int shift : {16, 8, 0}) {
      const int a = (c.first >> shift) & 0xFF, b = (c.last >> shift) & 0xFF;
      const int middle = (GetPixel(strip, x, c.form + 4) >> shift) & 0xFF;
      EXPECT_GE(middle, std::min(a, b));
      EXPECT_LE(middle, std::max(a, b));
    }
  }
  // Columns 22 and 23 are the pair after kind 10, the last of the strip's 24 columns; both sampled
  // pixels are black.
  EXPECT_EQ(GetPixel(strip, 22, 5), 0u);
  EXPECT_EQ(GetPixel(strip, 23, 15), 0u);
}

TEST(Artwork, DimIconsAreDarkerThanLitOnes) {
  const Surface& icons = Sheets().iconStrip;
  // Eleven icons of 28 pixels fill the 308-pixel strip, with the lit form in rows 0 to 23 and the
  // dim one 24 rows lower.
  for (int kind = 0; kind < 11; ++kind) {
    long lit = 0, dim = 0;
    for (int y = 0; y < 24; ++y) {
      for (int x = 0; x < 28; ++x) {
        const Colour l = GetPixel(icons, 28 * kind + x, y), d = GetPixel(icons, 28 * kind + x, 24 + y);
        lit += ((l >> 16) & 0xFF) + ((l >> 8) & 0xFF) + (l & 0xFF);
        dim += ((d >> 16) & 0xFF) + ((d >> 8) & 0xFF) + (d & 0xFF);
      }
    }
    // Whole-number form of "dim is below 80 percent of lit", summed over the three channels of the
    // icon.
    EXPECT_LT(dim * 10, lit * 8) << "kind " << kind;
  }
}

// The files committed under resources/ are what the drawing program makes now.
TEST(Artwork, CommittedFilesMatchTheDrawing) {
  for (const char* name : {"glyph_atlas.png", "icon_strip.png", "button_strip.png", "swatch_strip.png",
                           "window_icon.png", "about_dots.bin"}) {
    SCOPED_TRACE(name);
    const std::filesystem::path resources =
        std::filesystem::path(KORVANE_TEST_DATA).parent_path().parent_path() / "resources";
    std::ifstream file(resources / name, std::ios::binary);
    ASSERT_TRUE(file) << "missing in resources/";
    const std::vector<uint8_t> committed((std::istreambuf_iterator<char>(file)), {});
    // The embedded copy is what this build produced, so a difference means the committed file is
    // out of date.
    const EmbeddedResource* built = FindEmbeddedResource(name);
    ASSERT_NE(built, nullptr);
    EXPECT_TRUE(committed == std::vector<uint8_t>(built->bytes, built->bytes + built->size))
        << "run the korvane_update_artwork target and commit the result";
  }
}

TEST(Artwork, AboutDotsStayInsideThePicture) {
  // The data starts with two 16-bit counts, low byte first. Then come two runs of `first` bytes
  // and two runs of `second` bytes: counts of 3 and 2 give 4 + 6 + 4 = 14 bytes, with runs
  // starting at 4, 7, 10 and 12.
  const std::vector<uint8_t>& dots = Sheets().aboutDots;
  ASSERT_GE(dots.size(), 4u);
  const int first = dots[0] | (dots[1] << 8), second = dots[2] | (dots[3] << 8);
  ASSERT_LE(first, 1020);
  ASSERT_LE(second, 500);
  // Has to stop the test on failure, because the loops below index by these counts.
  ASSERT_EQ(dots.size(), 4u + 2 * first + 2 * second);
  for (int i = 0; i < first; ++i) {
    EXPECT_GE(dots[4 + i], 14);
    EXPECT_GE(dots[4 + first + i], 8);
    EXPECT_LE(dots[4 + first + i], 109);
  }
  for (int i = 0; i < second; ++i) {
    EXPECT_LE(dots[4 + 2 * first + i], 110);
    EXPECT_GE(dots[4 + 2 * first + second + i], 8);
    EXPECT_LE(dots[4 + 2 * first + second + i], 109);
  }
}

// [SECTION] The picture reader refuses what it cannot read, whole

std::vector<uint8_t> Atlas() {
  const EmbeddedResource* atlas = FindEmbeddedResource("glyph_atlas.png");
  return std::vector<uint8_t>(atlas->bytes, atlas->bytes + atlas->size);
}

void Recrc(std::vector<uint8_t>& png, size_t chunkStart);

TEST(PngReader, RefusesDamagedFiles) {
  const std::vector<uint8_t> good = Atlas();
  Surface image;
  // The untouched file must decode first, or the refusals below would prove nothing.
  ASSERT_TRUE(DecodePng(good.data(), good.size(), image));

  std::vector<std::pair<const char*, std::vector<uint8_t>>> damaged;
  damaged.push_back({"cut short", std::vector<uint8_t>(good.begin(), good.begin() + good.size() / 2)});
  auto flipped = good;
  flipped[good.size() / 2] ^= 0x40;
  damaged.push_back({"a changed byte (its chunk's check fails)", flipped});
  auto huge = good;
  // Eight signature bytes, a 4-byte length and a 4-byte type put the header's width at offset 16,
  // high byte first. Bit depth follows at 24 and colour type at 25.
  huge[16] = 0x7F;  // width far beyond any sheet
  Recrc(huge, 8);
  damaged.push_back({"a giant width", huge});
  auto palette = good;
  palette[25] = 3;  // an indexed image
  Recrc(palette, 8);
  damaged.push_back({"another colour type", palette});
  damaged.push_back({"empty", {}});

  for (auto& [what, bytes] : damaged) {
    // A one-pixel surface holding 42 shows that a refused file leaves the caller's image as it
    // was.
    Surface untouched = MakeSurface(1, 1, 42);
    EXPECT_FALSE(DecodePng(bytes.data(), bytes.size(), untouched)) << what;
    EXPECT_EQ(untouched.pixels[0], 42u) << what;
  }
}

// Writes the chunk's check value again after a deliberate change, so that the reader's other checks
// are the ones that must refuse the file.
void Recrc(std::vector<uint8_t>& png, size_t chunkStart) {
  const size_t length = (png[chunkStart] << 24) | (png[chunkStart + 1] << 16) | (png[chunkStart + 2] << 8) |
                        png[chunkStart + 3];
  uint32_t crc = 0xFFFFFFFFu;
  // The check value covers the chunk's type and data but not its length field. For the 13-byte
  // header at offset 8 that is bytes 12 to 28, and the value goes to 29 to 32, high byte first.
  for (size_t i = chunkStart + 4; i < chunkStart + 8 + length; ++i) {
    crc ^= png[i];
    for (int k = 0; k < 8; ++k)
      crc = (crc & 1) ? 0xEDB88320u ^ (crc >> 1) : crc >> 1;
  }
  crc = ~crc;
  for (int i = 0; i < 4; ++i)
    png[chunkStart + 8 + length + i] = static_cast<uint8_t>(crc >> (24 - 8 * i));
}

}  // namespace
}  // namespace korvane
