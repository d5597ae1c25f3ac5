// The editor: its surfaces, its interaction state and the operations that draw the window. It draws
// only into memory surfaces; the shell shows the finished frame and plays the sound through the two
// small interfaces below. The document and the engine are passed to every operation that uses them.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "document/kinds.h"
#include "document/sound_document.h"
#include "document/variation.h"
#include "document/wav_export.h"
#include "editor/history.h"
#include "editor/layout.h"
#include "editor/overlays.h"
#include "editor/sprites.h"
#include "editor/surface.h"
#include "editor/text.h"
#include "engine/engine.h"

namespace korvane {

// [SECTION] What the editor asks of the shell

inline int64_t SteadyClockMilliseconds() {
  const auto sinceStart = std::chrono::steady_clock::now().time_since_epoch();
  return std::chrono::duration_cast<std::chrono::milliseconds>(sinceStart).count();
}

class WindowPort {
 public:
  virtual ~WindowPort() = default;
  // Shows the screen image (the presented frame) in the window. The window may hold it back until the
  // events at hand are handled, so that a burst of pointer movements reaches the screen once; the
  // surface stays alive and holds the latest frame until then.
  virtual void ShowFrame(const Surface& screen) = 0;
  // Puts a frame held back by ShowFrame on the screen at once: the window's thread is about to be held
  // up (a render, the key flash), and what the frame shows must be seen meanwhile.
  virtual void FlushFrame() {}
  virtual void Minimise() {}
  virtual void Restore() {}
  virtual void BringToFront() {}
  virtual void CaptureMouse(bool /*captured*/) {}
  // Holds the window's thread so that a briefly shown state (a key flashing down) can be seen.
  virtual void Pause(int milliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
  }
  // A clock that only goes forward, for the editor's timers.
  virtual int64_t NowMilliseconds() { return SteadyClockMilliseconds(); }
};

// The system's clipboard, as text.
class ClipboardPort {
 public:
  virtual ~ClipboardPort() = default;
  virtual void SetText(const std::string& text) = 0;
  // Empty when the clipboard holds no text.
  virtual std::string Text() = 0;
};

// One prepared block of 16-bit mono samples at 44100 Hz: the first 88200 samples of the PcmBuffer.
class PlaybackDevice {
 public:
  virtual ~PlaybackDevice() = default;
  virtual void StartPlayback() = 0;  // from the beginning
  virtual void StopPlayback() = 0;   // at once; nothing when nothing plays
  // The sample of the block being heard now, 0 … 88199; −1 when nothing plays or the block has been
  // heard to its end.
  virtual int HeardSample() { return -1; }
};

// [SECTION] Interaction state

constexpr int TitleButtonCount = 3;
enum TitleButtonIndex : int { CloseButton = 0, MinimiseButton = 1, AboutButton = 2, NoTitleButton = -1 };

struct TitleButton {
  bool pressed = false;
  std::string name;
  int x = 0, y = 0, width = 0, height = 0;
  int sourceX = 0, sourceY = 0;  // the normal image in GlyphAtlas; the pressed one lies `height` lower
};

enum MouseButton : uint8_t { LeftButton, RightButton };

// Pointer and title-bar state kept by the window's routing.
struct PointerState {
  int x = 0, y = 0;
  int previousX = 0, previousY = 0;
  bool leftHeld = false;
  bool rightHeld = false;
  bool moving = false;     // false for a press, true for a movement with a button held
  bool titleDrag = false;  // a press in the title bar handed the move to the window system
  int pressedTitleButton = NoTitleButton;
  bool restorePending = false;  // the window minimised itself through its own button
  // The press that began the held buttons was routed below the title bar; a right press in the
  // title bar and the drag that follows it do nothing.
  bool pressRouted = false;
};

// Key flags by Windows virtual-key number; a key acts only on the key-down that finds its flag clear.
constexpr int VirtualKeyCount = 256;
namespace keys {
constexpr int Enter = 13, Shift = 16, Ctrl = 17, Alt = 18, Delete = 46;
constexpr int A = 65, S = 83, W = 87, F1 = 112, F4 = 115;
constexpr int C = 67, M = 77, R = 82, V = 86, Y = 89, Z = 90;
}  // namespace keys

struct KeyboardState {
  std::array<bool, VirtualKeyCount> down{};
  bool shift = false, ctrl = false, alt = false;
};

// Where ComposeCanvas drew each block; mouse editing hit-tests against it.
struct HitEntry {
  int16_t x0 = 0;  // canvas x of the block's left end
  int16_t x1 = 0;  // x0 + the element's length
  int16_t y = 0;   // canvas y of the block's top row
  uint8_t element = 0;
};
constexpr int MaxHitEntries = 2 * MaxElements;  // every block and its copy preview
struct HitList {
  int16_t count = 0;
  std::array<HitEntry, MaxHitEntries> entries{};
};

enum BandState : uint8_t { BandIdle = 0, BandPending = 1, BandActive = 2 };
enum DragMode : uint8_t { NoDrag = 0, MoveDrag = 1, ResizeDrag = 2 };

// The canvas's side of mouse editing: the selection band, moves and resizes.
struct CanvasEditing {
  uint8_t bandState = BandIdle;
  int pressX = 0, pressY = 0;    // canvas coordinates of the press: the band's fixed corner
  int cornerX = 0, cornerY = 0;  // the band's moving corner
  bool movePending = false;
  uint8_t dragMode = NoDrag;
  DragStarts saved{};  // every element's start and row at the press
  std::array<int32_t, MaxElements> savedLength{};
  bool copyPreview = false;  // a move with Ctrl held: the selection is also drawn where it was
  bool reorderNeeded = false;
};

// The palette's icons and the one being dragged onto the canvas.
struct PaletteState {
  int draggedIcon = 0;  // 0 none, else the kind 1 … 10
  std::array<bool, KindCount> picked{};
  std::array<Point, KindCount> home{};
  std::array<Point, KindCount> position{};
};

enum TransportButtonIndex : int { PlayButton = 0, SoloButton = 1, SaveButton = 2, ExportButton = 3 };

// The movable box with play and solo play, and the save and export buttons beside the palette.
struct TransportState {
  Point box;
  Point home;
  std::array<uint8_t, 4> buttonState{};  // 0 normal, 1 pressed
  bool boxDrag = false;
  Point boxAtPress, pointerAtPress;
};

// The parameter panel's slider drag.
struct SliderState {
  bool dragging = false;
  std::array<int, ParameterSlots> columnMark{};
  std::array<int32_t, ParameterSlots> startValue{};
  int lastRow = 0;
};

struct KeypadState {
  bool open = false;
  int x = 0, y = 0;
  int target = 0;
  std::array<uint8_t, 7> entry{};
  std::array<uint8_t, 12> pressed{};
  int32_t result = 0;
};

// Moments the editor waits for. The shell's loop sleeps until the earliest one is due
// (MillisecondsToNextTimer) and then runs the due ones (RunDueTimers).
// A tooltip shows after the pointer's rest, and the playhead moves on one frame.
enum class TimerId : uint8_t { NoticeEnd, RecoveryWrite, TooltipShow, PlayheadFrame };
constexpr int TimerCount = 4;
constexpr int64_t NotScheduled = -1;
struct TimerState {
  std::array<int64_t, TimerCount> due = [] {  // on the window's clock
    std::array<int64_t, TimerCount> none;
    none.fill(NotScheduled);
    return none;
  }();
};

// The title strip right of "Korvane": the document's name, or for a moment a notice over it.
struct TitleState {
  bool nameShown = false;  // nothing is drawn there before the first name
  std::string name;
  bool noticeShown = false;
  std::string notice;
};

struct RecoveryFiles;

// [SECTION] The editor record

struct Editor {
  Layout layout;
  TextRenderer* text = nullptr;
  WindowPort* window = nullptr;
  PlaybackDevice* playback = nullptr;

  Surface backBuffer;        // the composed frame
  Surface screen;            // what the window shows: the last presented frame and the dragged icon
  Surface canvasBuffer;      // 800 × 270: background, band and blocks
  Surface canvasBackground;  // 800 × 270: centre line and the waveform of the last mix
  SpriteSheets sheets;
  std::array<Colour, KindCount> kindColour{};  // the selected edge colour of every kind's block

  std::array<TitleButton, TitleButtonCount> titleButtons;
  PointerState pointer;
  KeyboardState keyboard;
  HitList hitList;
  CanvasEditing canvas;
  PaletteState palette;
  TransportState transport;
  SliderState slider;
  KeypadState keypad;
  bool panelOverlay = false;  // the parameter panel is drawn over the canvas
  bool resizeHintShown = false;
  Overlays overlays;  // tooltip, help screen and playhead: drawn over the presented frame only

  WavHeaderTemplate wavHeader{};
  bool running = false;  // the message loop goes on while set

  // The document's life across events: its steps, the last saved state, the title strip's notices,
  // the timers, and the shell's clipboard and recovery files (none in a bare editor).
  UndoHistory history;
  std::optional<DocumentState> savedDocument;  // as last saved or opened; none when no file holds it
  TitleState title;
  TimerState timers;
  ClipboardPort* clipboard = nullptr;
  RecoveryFiles* recovery = nullptr;
  KeptRenderings renderings;  // what the buffers held after the last play, for undo to reuse
  bool hasPlayed = false;
  // New seeds and mutations draw from here, never from the engine's generator, whose sequence is part
  // of every stored sound.
  VariationRandom variation;
};

// Start-up of the editor's side, from BackBuffer to the first frame: the frame and title, the title
// buttons, the canvas surfaces, the WAV header, the initial state and the first full redraw. The
// sheets must have been loaded. The shell has created the window and the playback device before.
void StartEditor(Editor& editor, const Layout& layout, SpriteSheets sheets, TextRenderer& text,
                 WindowPort& window, PlaybackDevice& playback, const SoundDocument& document);

// The command-line argument: a path whose last four characters are "krva" in any case is loaded,
// replacing the composition; otherwise the name of a built-in preset opens that preset, named after
// it in the working directory (its first save writes NAME.krva there); anything else is ignored.
void LoadCommandLineFile(Editor& editor, SoundDocument& document, const std::string& argument);

// [SECTION] Controls, where they stand now

ControlOrigins OriginsOf(const Editor& editor);
ControlPlace PlaceOf(const Editor& editor, ControlId id);
// Every control on the screen, front to back, with as many slider columns as the current element shows.
std::vector<ControlPlace> ControlsOnScreen(const Editor& editor, const SoundDocument& document);

// [SECTION] Frame drawing

void PaintFrame(Editor& editor);  // the frame, the title strip and "Korvane", once at start-up
void RedrawFrame(Editor& editor, const SoundDocument& document);
void PresentFrame(Editor& editor);
void DrawTransport(Editor& editor);
void DrawTitleButtons(Editor& editor);
void DrawTitleButton(Editor& editor, int index);
void DrawPaletteBox(Editor& editor);
// A #202020 box with the dark rounded corner pieces.
void DrawDarkBox(Editor& editor, int x, int y, int width, int height);
void DrawParameterPanel(Editor& editor, const SoundDocument& document);
// Digit d (0 … 9, 10 the decimal point) combined by OR at (x, y).
void DrawDigit(const Editor& editor, Surface& surface, int x, int y, int digit);
// v as thousandths with three decimals: units digit at x, decimals from x + 13.
void DrawFixed3(const Editor& editor, Surface& surface, int x, int y, int32_t value);
void ShowMixingIndicator(Editor& editor);
void ShowAbout(Editor& editor, const SoundDocument& document);
// Draws the title bar's document name: text as DocumentNameText made it. A notice showing ends.
void ShowDocumentName(Editor& editor, const std::string& text);
// The name alone, as ShowDocumentName draws it, and the title strip's message area: the name's place
// and the strip up to the "ver" button, where a notice is drawn.
void DrawDocumentName(Editor& editor, const std::string& text);
int TitleMessageWidth(const Editor& editor);
void ClearTitleMessage(Editor& editor);
void DrawTitleNotice(Editor& editor, const std::string& text);
// The panel is drawn over the canvas while the pointer is low on a short screen.
void ApplyPanelOverlay(Editor& editor, const SoundDocument& document, int pointerY);

// [SECTION] Timeline canvas

void ClearCanvasBackground(Editor& editor);
void DrawMixWaveform(Editor& editor, const int16_t* output);
void ComposeCanvas(Editor& editor, const SoundDocument& document);
void ShowResizeHint(Editor& editor, const SoundDocument& document);

// Samples and the equaliser keep the length they were made with.
inline bool IsResizableKind(int kind) {
  return !IsKnownKind(kind) || Kinds[kind].resizable;
}

// Mouse editing on the canvas; x and y are client coordinates. A press selects, mutes (right button)
// or begins a move, a resize or a selection band; the drags carry them on.
void CanvasPress(Editor& editor, SoundDocument& document, int x, int y, MouseButton button);
// The HitList entry of the block a press at canvas point (px, py) picks; −1 for none.
int HitEntryAt(const HitList& hits, int px, int py);
// The selection band follows the pointer, also outside the canvas.
void BandDrag(Editor& editor, SoundDocument& document, int x, int y);
// A move or a resize of the selection, with the pointer over the canvas.
void CanvasDrag(Editor& editor, SoundDocument& document, int x, int y);

// [SECTION] Commands

void PlayAll(Editor& editor, SoundDocument& document, Engine& engine);
void PlaySolo(Editor& editor, SoundDocument& document, Engine& engine);
void ExportCurrentWav(Editor& editor, const SoundDocument& document, const Engine& engine);

// [SECTION] Input from the shell, routed as the window's messages are

void EditorPress(Editor& editor, SoundDocument& document, Engine& engine, int x, int y, MouseButton button);
void EditorMove(Editor& editor, SoundDocument& document, Engine& engine, int x, int y);
void EditorRelease(Editor& editor, SoundDocument& document, Engine& engine, int x, int y, MouseButton button);
// virtualKey: the Windows virtual-key number of the key.
void EditorKeyDown(Editor& editor, SoundDocument& document, Engine& engine, int virtualKey, int x, int y);
void EditorKeyUp(Editor& editor, int virtualKey, int x, int y);
void EditorDrop(Editor& editor, SoundDocument& document, const std::string& path, int x, int y);
// The window lost the keyboard: no key or modifier stays held.
void EditorFocusLost(Editor& editor);
// The pointer left the window: nothing under it is described any more.
void EditorPointerLeft(Editor& editor);
void EditorPaint(Editor& editor);

// The handlers the routing calls.
void HandleMouse(Editor& editor, SoundDocument& document, Engine& engine);
void OnButtonRelease(Editor& editor, SoundDocument& document, Engine& engine);
void OnKeyDown(Editor& editor, SoundDocument& document, Engine& engine, int virtualKey);
void OnKeyUp(Editor& editor, int virtualKey);
// The keys of undo, redo, copy, paste, recovery and variation; every other key does nothing.
void EditingKeyDown(Editor& editor, SoundDocument& document, Engine& engine, int virtualKey);

// [SECTION] Timers

void ScheduleTimer(Editor& editor, TimerId timer, int delayMilliseconds);
void CancelTimer(Editor& editor, TimerId timer);
// −1 when no timer is set; 0 when one is due already.
int MillisecondsToNextTimer(Editor& editor);
void RunDueTimers(Editor& editor, SoundDocument& document, Engine& engine);

// [SECTION] Notices in the title strip

constexpr int NoticeMilliseconds = 2000;
// Shows text over the document's name for a while; then the name is back, pixel for pixel.
void ShowNotice(Editor& editor, const std::string& text, int durationMilliseconds = NoticeMilliseconds);
void EndNotice(Editor& editor);

// [SECTION] Undo and redo, the clipboard, recovery

// Call after every input event: a change of the document made since the last call becomes one undo
// step once no mouse button is held (so a drag from press to release is one step).
void FinishChange(Editor& editor, SoundDocument& document);
// The document as it stands is the start of the history and is what its file holds.
void StartHistory(Editor& editor, const SoundDocument& document);
void Undo(Editor& editor, SoundDocument& document);
void Redo(Editor& editor, SoundDocument& document);
// The document as it stands is what its file holds (it was saved or opened), or no file holds it.
void MarkDocumentSaved(Editor& editor, const SoundDocument& document);
void MarkDocumentUnsaved(Editor& editor);
// Whether the document differs from what was last saved or opened.
bool HasUnsavedChanges(const Editor& editor, const SoundDocument& document);

// New seeds (R) and mutations (M) for the selected elements, or the current one, and a play of them.
// A mutation moves every visible slider but the volume and the seed by up to ±percent of the range.
constexpr double MutationPercent = 8, WideMutationPercent = 20;
void ReseedAndPlay(Editor& editor, SoundDocument& document, Engine& engine);
void MutateAndPlay(Editor& editor, SoundDocument& document, Engine& engine, double percent);

// The selected elements, as text that carries their parameter file; pasted as a merge takes a file.
void CopySelection(Editor& editor, const SoundDocument& document);
void PasteElements(Editor& editor, SoundDocument& document);

// [SECTION] The sound core's notices, delivered to the editor

class EditorNotices final : public DocumentNotices, public RenderNotices {
 public:
  EditorNotices(Editor& editor, SoundDocument& document) : editor_(editor), document_(document) {}
  void SelectionDeleted() override;
  void ShowDocumentName(const std::string& text) override;
  void ClearCanvasBackground() override;
  void ShowMixingIndicator() override;
  void ShowMixWaveform(const int16_t* output) override;

 private:
  Editor& editor_;
  SoundDocument& document_;
};

}  // namespace korvane
