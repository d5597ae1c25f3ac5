// Which interaction a press or a drag step reaches: the palette icons and their drag onto the canvas,
// the transport box and the file buttons, the band outside the canvas.
#include <gtest/gtest.h>

#include "document/kinds.h"
#include "editor/greys.h"
#include "mouse_fixture.h"

namespace korvane {
namespace {

class RoutingTest : public testing::MouseTest {
 protected:
  // The middle of palette icon k.
  static int IconX(int kind) { return ContentX + 20 + 40 * kind + 14; }
  static constexpr int IconY = 40 + 12;

  // Whether the 28 × 24 icon k in the given form lies at (x, y) of the surface.
  bool IconAt(const Surface& surface, int kind, bool dim, int x, int y) const {
    for (int j = 0; j < IconHeight; ++j) {
      for (int i = 0; i < IconWidth; ++i) {
        if (GetPixel(surface, x + i, y + j) !=
            GetPixel(session.view.sheets.iconStrip, IconWidth * kind + i, (dim ? IconHeight : 0) + j)) {
          return false;
        }
      }
    }
    return true;
  }
  bool PaletteShows(int kind, bool dim) const {
    return IconAt(session.view.backBuffer, kind, dim, ContentX + 20 + 40 * kind, 40);
  }
};

TEST_F(RoutingTest, PaletteIconDroppedOnTheCanvasBecomesAnElementWithItsKindsDefaults) {
  for (int kind = Swing; kind <= Eq; ++kind) {
    SCOPED_TRACE(::testing::Message() << "kind " << kind);
    document = SoundDocument{};
    document.notices = &session.notices;
    ComposeCanvas(session);
    RedrawFrame(session);

    Press(IconX(kind), IconY);
    EXPECT_EQ(session.interaction.palette.draggedIcon, kind);
    MoveTo(ContentX + 250, CanvasTop + 120);
    // Carried under the pointer on the screen, and dim at home in the frame itself.
    EXPECT_TRUE(IconAt(window.shown, kind, false, ContentX + 250 - 14, CanvasTop + 120 - 12));
    EXPECT_TRUE(PaletteShows(kind, true));
    EXPECT_FALSE(IconAt(session.view.backBuffer, kind, false, ContentX + 250 - 14, CanvasTop + 120 - 12));
    Release();

    ASSERT_EQ(document.count, 1);
    SoundDocument made;
    AddElement(made, kind, 250, 120);
    ApplyKindDefaults(made, 0);
    const SoundElement& e = document.elements[0];
    EXPECT_EQ(e.kind, kind);
    EXPECT_EQ(e.start, 250);
    EXPECT_EQ(e.row, 125);
    EXPECT_EQ(e.length, made.elements[0].length);
    EXPECT_EQ(e.params, made.elements[0].params);
    EXPECT_TRUE(e.selected);
    EXPECT_EQ(document.CurrentElement, 0);
    EXPECT_EQ(session.interaction.palette.draggedIcon, 0);
    EXPECT_TRUE(PaletteShows(kind, false));
    EXPECT_EQ(ShownOnCanvas(250, 124), Edge(kind, true));
  }
}

// The press that picks an icon up redraws nothing of its own, also when it first closed the keypad:
// the icon stays lit at home until the first drag step.
TEST_F(RoutingTest, APickedIconStaysLitAtHomeUntilTheFirstDragStep) {
  AddWithDefaults(Swing, 100, 100);
  document.CurrentElement = 0;
  RedrawFrame(session);
  const Rect label = PlaceOf(session, {Control::ValueLabel, 2}).reach;
  Click(label.x + label.width / 2, label.y + label.height / 2);
  ASSERT_TRUE(session.interaction.keypad.open);

  Press(IconX(Wood), IconY);
  EXPECT_FALSE(session.interaction.keypad.open);
  EXPECT_EQ(session.interaction.palette.draggedIcon, Wood);
  EXPECT_TRUE(PaletteShows(Wood, false));
  MoveTo(IconX(Wood) + 8, IconY + 20);
  EXPECT_TRUE(PaletteShows(Wood, true));
  Release();
}

TEST_F(RoutingTest, IconLetGoOffTheCanvasOrIntoAFullCompositionAddsNothing) {
  Drag(IconX(Magic), IconY, ContentX + 400, 500);  // onto the panel
  EXPECT_EQ(document.count, 0);
  EXPECT_TRUE(PaletteShows(Magic, false));

  // The composition fills up while the icon is carried.
  Press(IconX(Wood), IconY);
  MoveTo(ContentX + 300, CanvasTop + 200);
  for (int i = 0; i < 3; ++i)
    AddWithDefaults(Fire, 100 + 200 * i, 50);
  Release();
  EXPECT_EQ(document.count, 3);
  EXPECT_EQ(document.elements[2].kind, Fire);
  EXPECT_TRUE(PaletteShows(Wood, true));  // every icon is dim while the table is full
  EXPECT_FALSE(IconAt(window.shown, Wood, false, ContentX + 300 - 14, CanvasTop + 200 - 12));

  // With three elements a press on an icon picks nothing up.
  Press(IconX(Swing), IconY);
  EXPECT_EQ(session.interaction.palette.draggedIcon, 0);
  MoveTo(ContentX + 300, CanvasTop + 250);
  Release();
  EXPECT_EQ(document.count, 3);
}

TEST_F(RoutingTest, RightPressWhileCarryingAnIconPutsItBack) {
  Press(IconX(Explosion), IconY);
  MoveTo(ContentX + 300, CanvasTop + 100);
  Press(ContentX + 300, CanvasTop + 100, RightButton);
  EXPECT_EQ(session.interaction.palette.draggedIcon, 0);
  for (int kind = Swing; kind <= Eq; ++kind) {
    EXPECT_EQ(session.interaction.palette.position[kind].x, session.interaction.palette.home[kind].x);
    EXPECT_EQ(session.interaction.palette.position[kind].y, session.interaction.palette.home[kind].y);
  }
  EXPECT_TRUE(PaletteShows(Explosion, false));
  EXPECT_FALSE(IconAt(window.shown, Explosion, false, ContentX + 300 - 14, CanvasTop + 100 - 12));
  Release(RightButton);
  MoveTo(ContentX + 320, CanvasTop + 120);
  Release();
  EXPECT_EQ(document.count, 0);
}

TEST_F(RoutingTest, PressBetweenTwoIconsPicksNothing) {
  const int gapX = ContentX + 60 + 30;  // right of the Swing icon, left of Explosion
  Press(gapX, IconY);
  EXPECT_EQ(session.interaction.palette.draggedIcon, 0);
  MoveTo(ContentX + 300, CanvasTop + 100);
  Release();
  EXPECT_EQ(document.count, 0);
  // Its neighbours' edges still pick.
  for (const int x : {ContentX + 60 + 27, ContentX + 60 + 40}) {
    Press(x, IconY);
    EXPECT_NE(session.interaction.palette.draggedIcon, 0) << x;
    Press(x, IconY, RightButton);
    Release(RightButton);
    Release();
  }
}

TEST_F(RoutingTest, BandKeepsFollowingThePointerBelowTheCanvas) {
  AddWithDefaults(Swing, 100, 50);
  AddWithDefaults(Wood, 600, 240);  // block rows 240 … 249
  PressCanvas(580, 200);
  MoveOnCanvas(700, 260);
  MoveTo(ContentX + 760, 500);  // over the panel: the band's corner stays on the canvas's last row
  EXPECT_EQ(session.interaction.canvas.cornerY, 269);
  EXPECT_EQ(ShownOnCanvas(581, 269), greys::KeyFace);
  Release();
  EXPECT_EQ(Selection(), (std::vector<bool>{false, true}));
  EXPECT_EQ(document.CurrentElement, 1);
}

// The box of play and solo play at its home (ContentX + 592, 32), and the file buttons beside it.
constexpr int BoxX = 40 + 592, BoxY = 32;

TEST_F(RoutingTest, TransportButtonsLightWhilePressedAndTheGripWinsWhereTheyMeet) {
  const struct {
    int x, y;
    int button;  // the one drawn pressed, or -1
    MouseButton mouse;
  } cases[] = {
      {BoxX + 18, BoxY + 2, -1, LeftButton},  // the grip's last columns over the play button
      {BoxX + 20, BoxY + 2, PlayButton, LeftButton},  {BoxX + 61, BoxY + 31, PlayButton, RightButton},
      {BoxX + 62, BoxY + 10, -1, LeftButton},         {BoxX + 65, BoxY + 10, SoloButton, LeftButton},
      {BoxX + 100, BoxY + 32, -1, LeftButton},        {ContentX + 709, 34, SaveButton, LeftButton},
      {ContentX + 752, 63, SaveButton, RightButton},  {ContentX + 753, 40, -1, LeftButton},
      {ContentX + 799, 50, ExportButton, LeftButton}, {ContentX + 799, 64, -1, LeftButton},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.x << "," << c.y);
    Press(c.x, c.y, c.mouse);
    for (int b = PlayButton; b <= ExportButton; ++b)
      EXPECT_EQ(session.interaction.transport.buttonState[b], b == c.button ? 1 : 0) << b;
    if (c.button >= 0) {
      const int left = c.button == PlayButton   ? BoxX + 18
                       : c.button == SoloButton ? BoxX + 65
                       : c.button == SaveButton ? ContentX + 709
                                                : ContentX + 756;
      const int top = c.button <= SoloButton ? BoxY + 2 : 34;
      EXPECT_EQ(GetPixel(window.shown, left + 22, top + 15),
                GetPixel(session.view.sheets.buttonStrip, 44 * c.button + 22, 30 + 15));
    }
    Release(c.mouse);
    EXPECT_EQ(session.interaction.transport.buttonState, (std::array<uint8_t, 4>{}));
    EXPECT_EQ(GetPixel(window.shown, BoxX + 18 + 22, BoxY + 2 + 15),
              GetPixel(session.view.sheets.buttonStrip, 22, 15));
  }
  EXPECT_EQ(playback.calls, "");  // nothing to play
}

TEST_F(RoutingTest, BoxMovedOverTheFileButtonsCoversThem) {
  session.interaction.transport.box = {ContentX + 700, 33};  // its frame row 34 lies over "PloF"
  RedrawFrame(session);
  Press(ContentX + 720, 34);
  EXPECT_EQ(session.interaction.transport.buttonState[SaveButton], 0);
  Release();
  Press(ContentX + 705, 36);  // its grip
  EXPECT_TRUE(session.interaction.transport.boxDrag);
  Release();
  EXPECT_FALSE(session.interaction.transport.boxDrag);
}

}  // namespace
}  // namespace korvane
