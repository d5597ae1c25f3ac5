#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "panel_fixture.h"

namespace korvane {
namespace {

struct KeyPlace {
  int x, y;
};
// Key squares from the keypad's corner: digits 0 … 9, the point, "Set".
constexpr KeyPlace Keys[12] = {{10, 132}, {10, 100}, {42, 100}, {74, 100}, {10, 68},  {42, 68},
                               {74, 68},  {10, 36},  {42, 36},  {74, 36},  {42, 132}, {74, 132}};
constexpr int Point = 10, Set = 11;

class KeypadTest : public testing::PanelTest {
 protected:
  // The keypad's side of one press or drag step, and what it drew at the event's end.
  bool KeypadEvent(int x, int y, bool moving) {
    const bool consumed = KeypadClick(session, x, y, moving);
    DrawChangedParts(session);
    return consumed;
  }
  // A left click on a key's face, near its top edge where no label is.
  bool ClickKey(int key) {
    return KeypadEvent(session.interaction.keypad.x + Keys[key].x + 14,
                       session.interaction.keypad.y + Keys[key].y + 3, false);
  }
  // Types the text, keys for digits and '.'.
  void Type(const std::string& text) {
    for (char c : text)
      ASSERT_TRUE(ClickKey(c == '.' ? Point : c - '0'));
  }
  // The entry shown in the display, right-aligned, ' ' where a position is blank.
  std::string Display() const {
    std::string shown;
    for (int i = 6; i >= 0; --i) {
      const int d = DigitAt(session.view.backBuffer, session.interaction.keypad.x + 90 - 10 * i,
                            session.interaction.keypad.y + 15, greys::DarkFace);
      shown += d == -1 ? ' ' : d == Point ? '.' : d >= 0 ? static_cast<char>('0' + d) : '?';
    }
    return shown;
  }
  Colour KeyFace(int key) const {
    return BackAt(session.interaction.keypad.x + Keys[key].x + 14,
                  session.interaction.keypad.y + Keys[key].y + 3);
  }
};

TEST_F(KeypadTest, SetWritesTheTypedValueIntoTheSlider) {
  const int slot = AddCurrent(Swing);
  const struct {
    const char* typed;
    int32_t value;
    const char* label;
  } cases[] = {
      {"12.5", 12500, "12.500"},
      {".005", 5, "0.005"},
      {"5", 5000, "5.000"},
      {"1.2.3", 1230, "1.230"},        // the first point typed is the decimal point
      {"3.14159", 3141, "3.141"},      // decimals past the third are dropped
      {"9999999", 200000, "200.000"},  // seven digits: beyond 32 bits once in thousandths
      {"200.001", 200000, "200.000"},
      {"4294968", 200000, "200.000"},  // 32-bit thousandths would wrap round to 704
      {"", 0, "0.000"},
      {"100000.5", 500, "0.500"},  // an eighth key pushes the first out of the entry
  };
  const int column = 5;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    Param(slot, column) = 77000;
    document.mixStale = false;
    document.elements[slot].needsRender = false;
    ASSERT_TRUE(Press(ColumnX(column) + 10, Top() + 250));
    ASSERT_TRUE(session.interaction.keypad.open);
    EXPECT_EQ(session.interaction.keypad.target, column);
    Type(c.typed);
    EXPECT_EQ(Param(slot, column), 77000);  // nothing is written before "Set"
    ASSERT_TRUE(ClickKey(Set));
    EXPECT_EQ(Param(slot, column), c.value);
    EXPECT_FALSE(session.interaction.keypad.open);
    EXPECT_TRUE(document.mixStale);
    EXPECT_TRUE(document.elements[slot].needsRender);
    EXPECT_EQ(ValueLabel(column), c.label);
  }
}

TEST_F(KeypadTest, DisplayHidesLeadingZerosButNotTheOneBeforeThePoint) {
  AddCurrent(Swing);
  OpenKeypad(session, 2, 500);
  EXPECT_EQ(Display(), "      0");
  Type("0.5");
  EXPECT_EQ(Display(), "    0.5");
  OpenKeypad(session, 2, 500);
  Type("007");
  EXPECT_EQ(Display(), "      7");
  Type("0");
  EXPECT_EQ(Display(), "     70");
  OpenKeypad(session, 2, 500);
  Type("1.2.3");
  EXPECT_EQ(Display(), "  1.2.3");
}

TEST_F(KeypadTest, OpensBesideItsColumnAndStaysInsideTheWindow) {
  Start(ComputeLayout(800, 768));  // 800 × 640, content from x = 2
  AddCurrent(Eq);
  const struct {
    int column, pointerY, x, y;
  } cases[] = {
      {13, 600, 667, 420},  // lowered to 640 − 220
      {13, 300, 667, 126},
      {0, 100, 17, 20},  // raised below the title bar
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pointerY);
    OpenKeypad(session, c.column, c.pointerY);
    EXPECT_EQ(session.interaction.keypad.x, c.x);
    EXPECT_EQ(session.interaction.keypad.y, c.y);
    EXPECT_EQ(BackAt(c.x, c.y), greys::TitleStrip);  // a one-pixel light border
    EXPECT_EQ(BackAt(c.x + 111, c.y + 169), greys::TitleStrip);
    EXPECT_EQ(BackAt(c.x + 1, c.y + 1), greys::Window);
    EXPECT_EQ(BackAt(c.x + 50, c.y + 20), greys::DarkFace);  // the display
    EXPECT_EQ(KeyFace(Set), greys::KeyFace);
    // Rounded keys: a corner pixel shows the keypad's face.
    EXPECT_EQ(BackAt(c.x + Keys[7].x, c.y + Keys[7].y), greys::Window);
  }
  EXPECT_LE(session.interaction.keypad.x + 112, 800);
}

TEST_F(KeypadTest, KeysShowTheirLabels) {
  AddCurrent(Swing);
  OpenKeypad(session, 4, 500);
  const int x = session.interaction.keypad.x, y = session.interaction.keypad.y;
  for (int key = 0; key <= Point; ++key) {
    SCOPED_TRACE(key);
    EXPECT_EQ(DigitAt(session.view.backBuffer, x + Keys[key].x + 11, y + Keys[key].y + 8, greys::KeyFace),
              key);
  }
  int mismatches = 0;
  for (int i = 0; i < 18 * 9; ++i) {
    const Colour label = GetPixel(session.view.sheets.glyphAtlas, 163 + i % 18, 24 + i / 18);
    mismatches +=
        BackAt(x + Keys[Set].x + 5 + i % 18, y + Keys[Set].y + 8 + i / 18) != (label | greys::KeyFace);
  }
  EXPECT_EQ(mismatches, 0);
}

TEST_F(KeypadTest, APressedKeyFlashesOnTheWindowForSixtyMilliseconds) {
  AddCurrent(Swing);
  OpenKeypad(session, 4, 500);
  PresentFrame(session);
  // A change to the frame that was not presented stays off the window during the flash.
  FillBox(session.view.backBuffer, 100, 100, 4, 4, 0xFF0000);
  flash.frames.clear();

  ASSERT_TRUE(ClickKey(5));
  ASSERT_EQ(flash.frames.size(), 1u);
  EXPECT_EQ(flash.pauses, std::vector<int>{60});
  const Surface& shown = flash.frames[0];
  const int kx = session.interaction.keypad.x + Keys[5].x, ky = session.interaction.keypad.y + Keys[5].y;
  EXPECT_EQ(GetPixel(shown, kx + 14, ky + 3), greys::DarkFace);
  EXPECT_EQ(GetPixel(shown, kx, ky), greys::Window);  // the dark key's corner pieces
  EXPECT_EQ(GetPixel(shown, kx + 3, ky + 3), greys::DarkFace);
  EXPECT_EQ(
      DigitAt(shown, session.interaction.keypad.x + 90, session.interaction.keypad.y + 15, greys::DarkFace),
      5);
  EXPECT_EQ(GetPixel(shown, 101, 101), GetPixel(session.view.screen, 101, 101));
  EXPECT_NE(GetPixel(shown, 101, 101), 0xFF0000u);
  // Afterwards the key is up again in the frame the caller presents.
  EXPECT_EQ(KeyFace(5), greys::KeyFace);
  EXPECT_EQ(session.interaction.keypad.pressed[5], 0);
}

TEST_F(KeypadTest, PressesInsideBelongToTheKeypadAndPressesOutsideCloseIt) {
  const int slot = AddCurrent(Swing);
  Param(slot, 4) = 64000;
  OpenKeypad(session, 4, 600);  // over the panel
  const int x = session.interaction.keypad.x, y = session.interaction.keypad.y;
  Type("3");

  // Between the keys and on the display nothing happens, but the press is taken.
  EXPECT_TRUE(KeypadEvent(x + 39, y + 50, false));
  EXPECT_TRUE(KeypadEvent(x + 111, y + 169, false));
  EXPECT_TRUE(KeypadEvent(x + 50, y + 20, false));
  // Drags are swallowed wherever the pointer is.
  EXPECT_TRUE(KeypadEvent(x + 20, y + 110, true));
  EXPECT_TRUE(KeypadEvent(5, 5, true));
  EXPECT_EQ(Display(), "      3");
  EXPECT_TRUE(session.interaction.keypad.open);

  // A full redraw paints over the keypad without closing it; its keys still act.
  RedrawFrame(session);
  EXPECT_TRUE(session.interaction.keypad.open);
  Type("1");
  EXPECT_EQ(Display(), "     31");

  EXPECT_FALSE(KeypadEvent(x + 112, y + 50, false));
  EXPECT_FALSE(session.interaction.keypad.open);
  EXPECT_EQ(Param(slot, 4), 64000);
  EXPECT_NE(KeyFace(7), greys::KeyFace);  // the panel is back where the keypad was
  EXPECT_EQ(ValueLabel(4), "64.000");
  EXPECT_FALSE(KeypadEvent(x + 20, y + 110, false));  // closed: nothing is taken
}

// A file dropped while the keypad is open makes another element current; "Set" then writes only a
// column that element shows.
TEST_F(KeypadTest, SetLeavesAColumnTheCurrentElementHasNoSliderFor) {
  const struct {
    int kind;
    bool written;
  } cases[] = {{Sample, false}, {Rv, false}, {Magic, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    document = SoundDocument{};
    AddCurrent(Swing);
    const int other = Add(c.kind, 300, 100);
    Param(other, 3) = 600;  // a sample's count of stored samples
    document.CurrentElement = 0;
    const int32_t swingValue = Param(0, 3);
    OpenKeypad(session, 3, 600);
    Type("150");
    document.CurrentElement = other;
    ASSERT_TRUE(ClickKey(Set));
    EXPECT_FALSE(session.interaction.keypad.open);
    EXPECT_EQ(Param(other, 3), c.written ? 150000 : 600);
    EXPECT_EQ(Param(0, 3), swingValue);  // the element the keypad was opened for is not written either
  }
}

// Keys typed on the keyboard as the window hands them over, each pressed and let go.
TEST_F(KeypadTest, TheKeyboardTypesIntoTheKeypad) {
  const int slot = AddCurrent(Swing);
  constexpr int Backspace = 8, Enter = 13, Escape = 27, NumpadSeven = 103, Period = 190, NumpadPoint = 110;
  const struct {
    const char* name;
    std::vector<int> keys;
    int32_t value;  // 77000: untouched
    bool open;
  } cases[] = {
      {"digits and the point, then Enter", {'1', '2', Period, '5', Enter}, 12500, false},
      {"the number pad's digits and point", {NumpadSeven, NumpadPoint, '2', Enter}, 7200, false},
      {"Backspace takes the last key back", {'9', '8', Backspace, '7', Enter}, 97000, false},
      {"Backspace past the first key", {'4', Backspace, Backspace, '3', Enter}, 3000, false},
      {"Escape closes without setting", {'5', '5', Escape}, 77000, false},
      {"nothing is set before Enter", {'5', '5'}, 77000, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Param(slot, 3) = 77000;
    OpenKeypad(session, 3, 500);
    for (int key : c.keys) {
      EditorKeyDown(session, key, 0, 0);
      EditorKeyUp(session, key, 0, 0);
    }
    EXPECT_EQ(Param(slot, 3), c.value);
    EXPECT_EQ(session.interaction.keypad.open, c.open);
    session.interaction.keypad.open = false;
  }
  // Keys the keypad does not take keep their meaning while it is open: A still plays.
  OpenKeypad(session, 3, 500);
  EditorKeyDown(session, '4', 0, 0);
  EXPECT_EQ(Display(), "      4");
  EditorKeyDown(session, 'A', 0, 0);
  EXPECT_TRUE(session.hasPlayed);
  EXPECT_TRUE(session.interaction.keypad.open);
}

}  // namespace
}  // namespace korvane
