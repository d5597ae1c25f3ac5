// The help screen of F1: every key and mouse gesture on one screen, over the frame, until any key or
// press closes it.
#include <algorithm>

#include "editor/frame.h"
#include "editor/greys.h"
#include "editor/overlays.h"
#include "editor/session.h"

namespace korvane {

namespace {

// The help is a fixed table of lines, measured and drawn afresh from the session's layout and
// font. A line without a meaning is a heading; the others fill two columns, gesture and meaning.
// HelpBox and DrawHelp take their spacing and column widths from the same helpers, so the box fits
// the text drawn in it. Opening and closing only set a flag and mark the screen, because the help
// is drawn on the presented copy and never into the frame.
constexpr int HelpTop = 26;       // just below the title bar
constexpr int HelpBottomGap = 4;  // above the window's bottom edge
constexpr int Margin = 14;
constexpr int ColumnGap = 18;
constexpr int RoomyLineHeight = 14;
constexpr int TightestLineHeight = 12;  // the font's cell: lines closer than this would touch
constexpr int HeadingGap = 4;           // above every heading but the first

bool IsHeading(const HelpLine& line) {
  return line.meaning == nullptr;
}

// The match's lines are listed only where the shell can match.
const std::vector<HelpLine>& LinesOf(const EditorSession& session) {
  return HelpLines(session.ports.match != nullptr);
}

// Three lines, two of them headings, at a line height of 14 take 28 + 42 + 4 = 74 pixels. DrawHelp
// advances by the same amounts, so a change to the spacing belongs in both.
int HelpHeight(const std::vector<HelpLine>& lines, int lineHeight) {
  int height = 2 * Margin;
  // The first heading is recognised by its address, so the loop has to go by reference: a copy
  // would never equal front().
  for (const HelpLine& line : lines)
    height += lineHeight + (IsHeading(line) && &line != &lines.front() ? HeadingGap : 0);
  return height;
}

// The roomiest spacing at which every line fits between the title bar and the window's bottom: the
// shortest window draws them closer together.
int LineHeightFor(const EditorSession& session) {
  // In a client 540 high the room is 510. The 35 lines without the match need 530 at a line height
  // of 14 and 495 at 13, so 13 is taken. At 12 the search ends, whether or not everything fits.
  const int room = session.view.layout.clientHeight - HelpTop - HelpBottomGap;
  int lineHeight = RoomyLineHeight;
  while (lineHeight > TightestLineHeight && HelpHeight(LinesOf(session), lineHeight) > room)
    --lineHeight;
  return lineHeight;
}

}  // namespace

const std::vector<HelpLine>& HelpLines(bool withMatch) {
  // Built at the first call and kept for the whole run, so callers may hold the reference and
  // compare addresses within it.
  static const std::vector<HelpLine> lines = {
      {"Keys", nullptr},
      {"Enter, A", "play the whole sound from its start"},
      {"S", "solo play: only the selected elements"},
      {"W", "export the sound last played as a WAV file"},
      {"Delete", "delete the selected elements"},
      {"Ctrl+Z; Ctrl+Y or Ctrl+Shift+Z", "undo; redo"},
      {"Ctrl+C; Ctrl+V", "copy the selected elements; paste them here or in another window"},
      {"Ctrl+Shift+R", "restore the work an editor left unsaved; several: a list of them"},
      {"R; M, Shift+M", "new seeds and play; move the visible sliders a little (more) and play"},
      {"V (Shift: sliders too); Left, Right", "4 variants to compare; play another, 0 ... 4; K keeps it"},
      {"L; U", "lock the slider under the pointer from R, M, V; units view and time ruler"},
      {"P; G", "every edit plays at once (\"auto\" in the title bar), or not; spectrogram view"},
      {"F1; Alt+F4", "this help (any key or click closes it); quit (unsaved work: twice)"},
      {"Timeline", nullptr},
      {"Drag a palette icon onto it", "a new element there, three at most"},
      {"Click a block", "select it and show its sliders; with Shift or Ctrl: add it"},
      {"Drag across empty timeline", "select the blocks inside the band"},
      {"Drag a block", "move the selection; Shift: up and down only; Ctrl: copies"},
      {"Drag a block's right end", "its length; with Shift or Ctrl: every selected block"},
      {"Drag a block onto the sliders", "delete the selection"},
      {"Right-click a block", "mute or unmute it; with Shift or Ctrl: the selection too"},
      {"Height on the timeline", "lower blocks mix first: an effect acts on those below it"},
      {"Sliders", nullptr},
      {"Drag a slider", "set its value; with the right button: in fine steps"},
      {"Drag beside a slider", "finer steps the farther from it"},
      {"Shift or Ctrl while dragging", "every selected element of the kind follows"},
      {"Click a glyph", "the middle of the range, 100.000"},
      {"Click a value", "type it on the keypad or the keyboard, then Set or Enter; Esc"},
      {"Rest the pointer on a control", "its name and key, or its role and value"},
      {"Buttons and files", nullptr},
      {"Play, Solo", "as Enter and S; drag the grip to move them"},
      {"PloF; Wav", "save the parameter file (Ctrl: a _copy beside it); export the WAV, as W"},
      {"Ctrl+O, Ctrl+Shift+O; Ctrl+Shift+S",
       "open a file, a preset (Up, Down, Enter, a typed name); save as"},
      {"Drop a .krva file", "open it; on the timeline: add its elements"},
      {"Drop an audio file", "import it as a sample (FLAC, Ogg, Opus, MP3, AIFF: converted first)"},
  };
  static const std::vector<HelpLine> linesWithMatch = [] {
    // A copy of the list above with one line added at its end, which places it under the last
    // heading, "Buttons and files". A heading added after that one would take this line with it.
    std::vector<HelpLine> all = lines;
    all.push_back(
        {"Tab held with a drop, or drop here", "match a recording: a new sound like it; Esc stops"});
    return all;
  }();
  return withMatch ? linesWithMatch : lines;
}

void OpenHelp(EditorSession& session) {
  // A tooltip left showing would share the screen with the help.
  HideTooltip(session);
  session.overlays.help.open = true;
  // The frame itself has not changed, so a new presentation is enough.
  MarkChanged(session, ChangedScreen);
}

void CloseHelp(EditorSession& session) {
  session.overlays.help.open = false;
  // The next presentation starts from BackBuffer, which never held the help, so nothing beneath it
  // needs drawing again.
  MarkChanged(session, ChangedScreen);
}

namespace {

// Headings do not count: they may run across both columns, and a long one would push the meanings
// to the right for nothing.
int WidestGesture(const std::vector<HelpLine>& lines, TextRenderer& text) {
  int widest = 0;
  for (const HelpLine& line : lines)
    widest = IsHeading(line) ? widest : std::max(widest, text.MeasureText(line.gesture));
  return widest;
}

}  // namespace

Rect HelpBox(const EditorSession& session) {
  TextRenderer* text = session.ports.text;
  if (text == nullptr)
    return {};
  const std::vector<HelpLine>& lines = LinesOf(session);
  int widestMeaning = 0;
  for (const HelpLine& line : lines)
    widestMeaning =
        IsHeading(line) ? widestMeaning : std::max(widestMeaning, text->MeasureText(line.meaning));
  const Layout& layout = session.view.layout;
  // Gestures 200 wide and meanings 400 wide give 28 + 200 + 18 + 400 = 646. In a narrow window the
  // box stops at the client width less 8, which leaves four pixels at each side.
  const int width =
      std::min(2 * Margin + WidestGesture(lines, *text) + ColumnGap + widestMeaning, layout.clientWidth - 8);
  // Limited to the same room that LineHeightFor works with, for the case that even the tightest
  // spacing is too tall.
  const int height =
      std::min(HelpHeight(lines, LineHeightFor(session)), layout.clientHeight - HelpTop - HelpBottomGap);
  return {(layout.clientWidth - width) / 2, HelpTop, width, height};
}

void DrawHelp(const EditorSession& session, Surface& screen) {
  TextRenderer* text = session.ports.text;
  if (text == nullptr)
    return;
  const Rect box = HelpBox(session);
  const std::vector<HelpLine>& lines = LinesOf(session);
  const int lineHeight = LineHeightFor(session);
  // The keypad's face and border, as the tooltips have.
  FillBox(screen, box.x, box.y, box.width, box.height, greys::TitleStrip);
  FillBox(screen, box.x + 1, box.y + 1, box.width - 2, box.height - 2, greys::Window);

  // The same sum as in HelpBox, so the meanings begin exactly where the box's width counted them.
  // When the box was cut to the window, it is the meanings that lose room.
  const int gestureX = box.x + Margin, meaningX = gestureX + WidestGesture(lines, *text) + ColumnGap;
  const int right = box.Right() - Margin;
  int y = box.y + Margin;
  for (const HelpLine& line : lines) {
    if (IsHeading(line)) {
      // The same exception as in HelpHeight: the first heading already has the margin above it.
      if (&line != &lines.front())
        y += HeadingGap;
      // A heading has no meaning beside it and may use the full width up to the right margin.
      text->DrawText(screen, gestureX, y, line.gesture, greys::TitleText, right - gestureX);
      // A rule from the heading's end to the right margin sets the heading apart.
      const int ruleX = gestureX + text->MeasureText(line.gesture) + 8;
      // At a line height of 14 the rule lies 7 pixels below the line's top. A heading that ends
      // close to the margin gets a rule of width 0, not a negative one.
      FillBox(screen, ruleX, y + lineHeight / 2, std::max(0, right - ruleX), 1, greys::TitleStrip);
    } else {
      text->DrawText(screen, gestureX, y, line.gesture, greys::TitleText, meaningX - gestureX);
      text->DrawText(screen, meaningX, y, line.meaning, greys::TitleText, right - meaningX);
    }
    y += lineHeight;
  }
}

}  // namespace korvane
