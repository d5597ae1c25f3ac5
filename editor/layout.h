// The window's geometry, fixed at start-up from the desktop work area, and the place of every control
// on the screen: drawing, mouse routing and the commands all take their rectangles from here.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace korvane {

constexpr int TitleBarBottom = 20;  // presses above this row belong to the title bar
constexpr int CanvasTop = 70;
constexpr int CanvasWidth = 800;  // one pixel per 110.25 samples: the whole two seconds
constexpr int CanvasHeight = 270;
constexpr int CanvasStripBottom = 349;  // the canvas and the strip under it, for drops and hovering
constexpr int PanelHeight = 276;
constexpr int OverlayThresholdHeight = 632;  // shorter clients let the panel overlap the canvas

// Slider column i has its left edge at ContentX + 60 + 50 i. Its track starts 38 rows below the
// panel's top; the 200 rows of its body, one per 1000 of the scale, start 41 rows below it.
constexpr int SliderColumnsLeft = 60;
constexpr int SliderColumnPitch = 50;
constexpr int SliderTrackTop = 38;
constexpr int SliderBodyTop = 41;
constexpr int SliderBodyRows = 200;

constexpr int TransportBoxWidth = 112, TransportBoxHeight = 34;
constexpr int KeypadWidth = 112, KeypadHeight = 170;
constexpr int KeypadKeyCount = 12;  // digits 0 … 9, the decimal point, "Set"
constexpr int KeypadKeySide = 28;

struct Point {
  int x = 0, y = 0;
};

// Covers x … x + width − 1 and y … y + height − 1.
struct Rect {
  int x = 0, y = 0, width = 0, height = 0;

  bool Contains(int px, int py) const { return px >= x && px < x + width && py >= y && py < y + height; }
  bool Contains(Point p) const { return Contains(p.x, p.y); }
  int Right() const { return x + width; }    // the first column past it
  int Bottom() const { return y + height; }  // the first row past it
};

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

// x from ContentX to ContentX + 799 and y from 70 to 349: where a drop merges and a palette icon lands,
// and where hovering may show the resize hint.
bool OverCanvasArea(const Layout& layout, int x, int y);

// True where a press starts a move of the window: the title bar left of the minimise button, outside
// the "ver" button.
bool IsTitleDragArea(const Layout& layout, int x, int y);

// The window x of slider column i's left edge.
int SliderColumnX(const Layout& layout, int column);

// [SECTION] Controls

// Everything on the screen that the pointer can be over. Controls that come in rows carry an index:
// the kind 1 … 10 of a palette icon, the column 0 … 13 of a slider's parts, the key 0 … 11 of the keypad.
enum class Control : uint8_t {
  TitleBar,
  Close,
  Minimise,
  About,
  Palette,
  PaletteIcon,
  Save,
  Export,
  TransportBox,
  TransportGrip,
  Play,
  Solo,
  Canvas,
  Panel,
  SliderGlyph,
  SliderTrack,
  ValueLabel,
  Keypad,
  KeypadKey,
};

struct ControlId {
  Control control = Control::TitleBar;
  int index = 0;
  bool operator==(const ControlId&) const = default;
};

// Where the movable controls stand now: the transport box, and the keypad while it is open.
struct ControlOrigins {
  Point transportBox;
  Point keypad;
};

struct ControlPlace {
  ControlId id;
  Rect picture;  // the pixels it draws
  // Where the pointer is over it for the mouse routing. The title bar and its close and minimise buttons
  // reach past the window's top and right edges, where a captured pointer still presses and releases.
  Rect reach;
};

ControlPlace PlaceOf(const Layout& layout, const ControlOrigins& origins, ControlId id);

// The minimise button acts at a release strictly between its left and right edges, above the title
// bar's bottom.
Rect MinimiseReleaseReach(const Layout& layout);

// The transport box's home, where it starts and snaps back to.
Point TransportHome(const Layout& layout);

// The keypad's corner when it opens for slider column i at pointer row y: 45 pixels left of the column,
// 174 rows above the pointer, kept below the title bar and inside the window.
Point KeypadOrigin(const Layout& layout, int column, int pointerY);

// A short name for tooltips and help: "Play", "Slider", "Keypad key" …
std::string_view ControlName(Control control);

// Every control on the screen, front to back: the first whose reach holds a point is the one a press
// there goes to. sliderColumns is how many columns the current element shows (0 for none).
std::vector<ControlPlace> ControlsOnScreen(const Layout& layout, const ControlOrigins& origins,
                                           int sliderColumns, bool keypadOpen);

// The frontmost control whose reach holds the point; nullptr where there is none.
const ControlPlace* ControlAt(const std::vector<ControlPlace>& controls, int x, int y);

}  // namespace korvane
