// The numeric keypad: typing a parameter value exactly, in the thousandths the labels show, with the
// mouse on its keys or from the keyboard (digits, the point, Backspace, Enter to set, Escape to cancel).
#include <algorithm>
#include <cstdint>

#include "editor/frame.h"
#include "editor/greys.h"
#include "editor/panel.h"
#include "editor/session.h"

namespace korvane {

namespace {

constexpr int EntryLength = 7;
constexpr int DisplayX = 10, DisplayY = 10, DisplayWidth = 92, DisplayHeight = 20;
constexpr int EntryRightX = 90, EntryAdvance = 10, EntryY = 15;
constexpr int LabelY = 8;
constexpr uint8_t PressedPieces = 24;  // from the light key corners to the dark ones in GlyphAtlas

void DrawKey(EditorSession& session, int key) {
  const KeypadState& k = session.interaction.keypad;
  Surface& back = session.view.backBuffer;
  const Surface& atlas = session.view.sheets.glyphAtlas;
  const Rect square = PlaceOf(session, {Control::KeypadKey, key}).picture;
  const int x = square.x, y = square.y;
  const bool pressed = k.pressed[key] != 0;
  FillBox(back, x, y, square.width, square.height, pressed ? greys::DarkFace : greys::KeyFace);
  const int cornerX = glyphs::LightCornerX + k.pressed[key];
  const int side = glyphs::CornerSide, far = KeypadKeySide - side;
  const Point corners[4] = {{0, 0}, {far, 0}, {0, far}, {far, far}};
  for (int c = 0; c < 4; ++c) {
    CopyRect(back, x + corners[c].x, y + corners[c].y, side, side, atlas, cornerX + side * c,
             glyphs::CornerY);
  }
  SpriteRect label{glyphs::DigitX + glyphs::DigitAdvance * key, glyphs::DigitY, glyphs::DigitWidth,
                   glyphs::DigitHeight};
  if (key == KeypadSetKey)
    label = glyphs::SetLabel;
  CopyRect(back, x + KeypadKeySide / 2 - label.w / 2, y + LabelY, label.w, label.h, atlas, label.x, label.y,
           RasterOp::Or);
}

// Leading zeros stay blank, but a zero just before the decimal point is shown ("0.5").
void DrawEntry(EditorSession& session) {
  const KeypadState& k = session.interaction.keypad;
  bool started = false;
  for (int i = EntryLength - 1; i >= 0; --i) {
    const int entry = k.entry[i];
    const bool shown = entry != 0 || i == 0 || started || k.entry[i - 1] == KeypadPointKey;
    if (entry != 0)
      started = true;
    if (shown)
      DrawDigit(session.view, session.view.backBuffer, k.x + EntryRightX - EntryAdvance * i, k.y + EntryY,
                entry);
  }
}

// The typed number in thousandths: the earliest point typed is the decimal point, later points are
// skipped, decimals past the third are dropped, and anything above 200 gives the top of the scale.
int32_t EntryValue(const KeypadState& k) {
  int point = -1;
  for (int i = EntryLength - 1; i >= 0; --i) {
    if (k.entry[i] == KeypadPointKey) {
      point = i;
      break;
    }
  }
  // Up to seven integer digits times 1000: wider than 32 bits.
  int64_t value = 0;
  int64_t place = 1000;
  for (int i = point + 1; i < EntryLength; ++i) {
    if (k.entry[i] == KeypadPointKey)
      continue;
    value += k.entry[i] * place;
    place *= 10;
  }
  int64_t decimal = 100;
  for (int i = point - 1; i >= 0 && decimal > 0; --i) {
    if (k.entry[i] == KeypadPointKey)
      continue;
    value += k.entry[i] * decimal;
    decimal /= 10;
  }
  return static_cast<int32_t>(std::clamp<int64_t>(value, 0, ParamMaximum));
}

int KeyAt(const EditorSession& session, int x, int y) {
  for (int key = 0; key < KeypadKeyCount; ++key) {
    if (PlaceOf(session, {Control::KeypadKey, key}).reach.Contains(x, y))
      return key;
  }
  return -1;
}

// The keypad's rectangle goes to the window at once, over the last presented frame, so the key is
// seen going down before the pause.
void ShowKeypadNow(EditorSession& session) {
  EditorView& view = session.view;
  const Rect keypad = PlaceOf(session, {Control::Keypad}).picture;
  if (view.screen.width != view.backBuffer.width || view.screen.height != view.backBuffer.height)
    view.screen = view.backBuffer;
  CopyRect(view.screen, keypad.x, keypad.y, keypad.width, keypad.height, view.backBuffer, keypad.x, keypad.y);
  if (WindowPort* window = session.ports.window) {
    window->ShowFrame(view.screen);
    window->FlushFrame();
    window->Pause(KeyFlashMilliseconds);
  }
}

}  // namespace

void OpenKeypad(EditorSession& session, int column, int pointerY) {
  KeypadState& k = session.interaction.keypad;
  k.target = std::clamp(column, 0, ParameterSlots - 1);
  const Point corner = KeypadOrigin(session.view.layout, k.target, pointerY);
  k.x = corner.x;
  k.y = corner.y;
  k.entry.fill(0);
  k.pressed.fill(0);
  k.open = true;
  DrawKeypad(session);
}

void DrawKeypad(EditorSession& session) {
  DrawChangedFrame(session);
  const Rect k = PlaceOf(session, {Control::Keypad}).picture;
  Surface& back = session.view.backBuffer;
  FillBox(back, k.x, k.y, k.width, k.height, greys::TitleStrip);  // a one-pixel light border
  FillBox(back, k.x + 1, k.y + 1, k.width - 2, k.height - 2, greys::Window);
  FillBox(back, k.x + DisplayX, k.y + DisplayY, DisplayWidth, DisplayHeight, greys::DarkFace);
  DrawEntry(session);
  for (int key = 0; key < KeypadKeyCount; ++key)
    DrawKey(session, key);
}

void KeypadPress(EditorSession& session, int key) {
  KeypadState& k = session.interaction.keypad;
  if (key < 0 || key >= KeypadKeyCount)
    return;
  if (key == KeypadSetKey) {
    k.result = EntryValue(k);
    return;
  }
  std::copy_backward(k.entry.begin(), k.entry.end() - 1, k.entry.end());
  k.entry[0] = static_cast<uint8_t>(key);
}

bool KeypadClick(EditorSession& session, int x, int y, bool moving) {
  KeypadState& k = session.interaction.keypad;
  if (!k.open)
    return false;
  const bool inside = PlaceOf(session, {Control::Keypad}).reach.Contains(x, y);
  if (moving)
    return true;  // drags are ignored while the keypad is open, inside it and out
  if (!inside) {
    k.open = false;
    MarkChanged(session, ChangedFrame);
    return false;  // the press goes on as if the keypad had not been open
  }
  const int key = KeyAt(session, x, y);
  if (key < 0)
    return true;

  // The key goes down over what the window shows by now.
  DrawChangedParts(session);
  k.pressed[key] = PressedPieces;
  KeypadPress(session, key);
  DrawKeypad(session);
  ShowKeypadNow(session);
  k.pressed[key] = 0;
  DrawKeypad(session);

  if (key == KeypadSetKey)
    SetKeypadValue(session);
  return true;
}

void SetKeypadValue(EditorSession& session) {
  SoundDocument& document = session.document;
  KeypadState& k = session.interaction.keypad;
  // The keypad stays open while a dropped file changes the current element. A column that element
  // has no slider for holds no value the user can set: a sample's length and sample count, or nothing.
  if (HasCurrentElement(document) && k.target < ParamCount(document.elements[document.CurrentElement].kind)) {
    SoundElement& element = document.elements[document.CurrentElement];
    element.params[k.target] = k.result;
    element.needsRender = true;
    document.mixStale = true;
  }
  k.open = false;
  MarkChanged(session, ChangedFrame);
}

namespace {

// The keypad key a keyboard key types: the digits of both rows, the point of both; −1 for others.
int TypedKey(int virtualKey) {
  if (virtualKey >= keys::Digit0 && virtualKey <= keys::Digit0 + 9)
    return virtualKey - keys::Digit0;
  if (virtualKey >= keys::Numpad0 && virtualKey <= keys::Numpad0 + 9)
    return virtualKey - keys::Numpad0;
  if (virtualKey == keys::Period || virtualKey == keys::NumpadDecimal)
    return KeypadPointKey;
  return -1;
}

}  // namespace

bool KeypadKeyDown(EditorSession& session, int virtualKey) {
  KeypadState& k = session.interaction.keypad;
  if (!k.open)
    return false;
  if (const int key = TypedKey(virtualKey); key >= 0) {
    KeypadPress(session, key);
  } else if (virtualKey == keys::Backspace) {
    std::copy(k.entry.begin() + 1, k.entry.end(), k.entry.begin());
    k.entry.back() = 0;
  } else if (virtualKey == keys::Enter) {
    KeypadPress(session, KeypadSetKey);
    SetKeypadValue(session);
    return true;
  } else if (virtualKey == keys::Escape) {
    k.open = false;
    MarkChanged(session, ChangedFrame | ChangedScreen);
    return true;
  } else {
    return false;
  }
  DrawKeypad(session);
  MarkChanged(session, ChangedScreen);
  return true;
}

}  // namespace korvane
