// Many thousand random presses, drags, releases, keys, keypad entries, drops and plays, sent through the
// editor's input interface as the shell sends them, with the document's invariants checked after every
// single event. The stream comes from a fixed seed, so a failure names the seed and the event index and
// is replayed by running the test again (KORVANE_MONKEY_SEED and KORVANE_MONKEY_EVENTS try others).
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "document/parameter_file.h"
#include "document/wav_export.h"
#include "editor/panel.h"
#include "editor/session.h"
#include "editor_fixture.h"
#include "engine/render.h"
#include "generators/generators.h"
#include "monkey_files.h"
#include "support/document_invariants.h"

namespace korvane {
namespace {

namespace fs = std::filesystem;
using testing::DropFile;
using testing::DropOutcome;
using testing::DropPlace;

constexpr uint32_t DefaultSeed = 20261222;
constexpr int DefaultEventsPerScreen = 6000;
constexpr int RememberedEvents = 24;  // shown with a failure, the last one being the failing event

// [SECTION] The shell's side, without a display or a sound device

// The key flash of the keypad pauses the window's thread; here nothing waits.
struct QuietWindow final : WindowPort {
  void ShowFrame(const Surface& /*screen*/) override {}
  void Pause(int /*milliseconds*/) override {}
};

struct CountingDevice final : PlaybackDevice {
  void StartPlayback() override { ++starts; }
  void StopPlayback() override { ++stops; }
  int starts = 0, stops = 0;
};

struct NoText final : TextRenderer {
  void DrawText(Surface&, int, int, const std::string&, Colour, int) override {}
};

// [SECTION] Events

enum class EventType { Press, Move, Release, KeyDown, KeyUp, Drop, FocusLost, Paint };

struct Event {
  EventType type = EventType::Move;
  int x = 0, y = 0;
  MouseButton button = LeftButton;
  int key = 0;
  int file = -1;
  // A press aimed at something that only exists once the events before it have run (a keypad key).
  std::function<Point()> aim;
};

const char* ButtonName(MouseButton button) {
  return button == LeftButton ? "left" : "right";
}

std::string KeyName(int key) {
  switch (key) {
    case keys::Enter:
      return "Enter";
    case keys::Shift:
      return "Shift";
    case keys::Ctrl:
      return "Ctrl";
    case keys::Alt:
      return "Alt";
    case keys::Delete:
      return "Delete";
    case keys::A:
      return "A";
    case keys::S:
      return "S";
    case keys::W:
      return "W";
    case keys::F4:
      return "F4";
    default:
      return "key " + std::to_string(key);
  }
}

std::string Describe(const Event& e, const std::vector<DropFile>& files) {
  const std::string at = " at (" + std::to_string(e.x) + ", " + std::to_string(e.y) + ")";
  switch (e.type) {
    case EventType::Press:
      return std::string(ButtonName(e.button)) + " press" + at;
    case EventType::Move:
      return "move to (" + std::to_string(e.x) + ", " + std::to_string(e.y) + ")";
    case EventType::Release:
      return std::string(ButtonName(e.button)) + " release" + at;
    case EventType::KeyDown:
      return KeyName(e.key) + " down";
    case EventType::KeyUp:
      return KeyName(e.key) + " up";
    case EventType::Drop:
      return "drop of " + files[e.file].name + at;
    case EventType::FocusLost:
      return "focus lost";
    case EventType::Paint:
      return "paint";
  }
  return "?";
}

// [SECTION] The cost of a play

// The slowest render of each kind seen at the whole output's length with its heaviest settings, in
// milliseconds of an optimised build; a render's work grows with the element's length.
constexpr std::array<double, KindCount> HeaviestRenderMilliseconds = {0,    2000, 4400, 10, 11000, 1100,
                                                                      5800, 6100, 1,    60, 0};
constexpr double EqualiserMixMilliseconds = 110;  // the equaliser transforms the whole mix every time
// Plays that could take longer are left out, so the whole run stays short; every other event still runs.
constexpr double PlayBudgetMilliseconds = 600;

double WorstPlayMilliseconds(const SoundDocument& document) {
  double total = 0;
  for (int slot = 0; slot < document.count && slot < MaxElements; ++slot) {
    const SoundElement& element = document.elements[slot];
    if (element.kind >= KindCount)
      continue;
    if (element.needsRender && IsGeneratorKind(element.kind))
      total += 1 + HeaviestRenderMilliseconds[element.kind] * RenderLengthOf(element.length) / OutputCapacity;
    if (element.kind == Rv)
      total += HeaviestRenderMilliseconds[Rv];
    if (element.kind == Eq)
      total += EqualiserMixMilliseconds;
  }
  return total;
}

// [SECTION] The monkey

struct Statistics {
  int events = 0;
  int presses = 0, moves = 0, releases = 0, keys = 0, drops = 0, focusLosses = 0;
  int plays = 0, playsLeftOut = 0, saves = 0, exports = 0, quits = 0;
  int acceptedDrops = 0, refusedDrops = 0;
  int mostElements = 0;
  // What the gestures reached: each counts the events that began such a state or made such a change.
  int keypadOpened = 0, keypadSet = 0, sliderDrags = 0, bands = 0, blockMoves = 0, resizes = 0, copies = 0;
  int paletteAdds = 0, deletions = 0, boxDrags = 0, muteChanges = 0, windowMoves = 0;
  double playSeconds = 0, slowestPlaySeconds = 0;
};

std::string Summary(const Statistics& s) {
  char text[1024];
  std::snprintf(
      text, sizeof text,
      "%d events: %d presses, %d moves, %d releases, %d keys, %d drops (%d taken, %d refused), %d focus "
      "losses; %d plays in %.2f s (slowest %.3f s, %d left out as slow), %d saves, %d exports, %d quits; "
      "up to %d elements; reached: %d keypads (%d set), %d slider drags, %d bands, %d block moves, %d "
      "resizes, %d copies, %d palette drops, %d deletions, %d box drags, %d mute changes, %d window moves",
      s.events, s.presses, s.moves, s.releases, s.keys, s.drops, s.acceptedDrops, s.refusedDrops,
      s.focusLosses, s.plays, s.playSeconds, s.slowestPlaySeconds, s.playsLeftOut, s.saves, s.exports,
      s.quits, s.mostElements, s.keypadOpened, s.keypadSet, s.sliderDrags, s.bands, s.blockMoves, s.resizes,
      s.copies, s.paletteAdds, s.deletions, s.boxDrags, s.muteChanges, s.windowMoves);
  return text;
}

// Where the keypad's keys lie from its corner: digits as on a calculator, 0, the point and "Set" below.
constexpr std::array<Point, KeypadKeyCount> KeypadKeys = {{{10, 132},
                                                           {10, 100},
                                                           {42, 100},
                                                           {74, 100},
                                                           {10, 68},
                                                           {42, 68},
                                                           {74, 68},
                                                           {10, 36},
                                                           {42, 36},
                                                           {74, 36},
                                                           {42, 132},
                                                           {74, 132}}};
constexpr int KeypadKeySide = 28;

class Monkey {
 public:
  Monkey(const Layout& layout, uint32_t seed, fs::path directory)
      : seed_(seed), random_(seed), directory_(std::move(directory)), layout_(layout) {
    files_ = testing::MakeDropFiles(directory_);
    fs::create_directories(directory_ / "folder.krva");
    fs::create_directories(directory_ / "folder.wav");
    std::string failure;
    sheetsLoaded_ = LoadSpriteSheets(sheets_, failure);
    document_.stem = (directory_ / "new").string();
    testing::RestartEditor(session_, Ports(), layout_, sheets_);
  }

  bool SheetsLoaded() const { return sheetsLoaded_; }
  const Statistics& Stats() const { return stats_; }

  // The first broken promise, with what is needed to find it again; empty when every event kept them.
  std::string Run(int events) {
    while (stats_.events < events) {
      while (queue_.empty())
        Plan();
      Event event = std::move(queue_.front());
      queue_.pop_front();
      if (!queue_.empty() && Chance(0.06))
        Interject();
      if (!Apply(event))
        continue;
      Remember(event);
      const std::string fault = Check(event);
      CountWhatWasReached(event);
      ++stats_.events;
      if (!fault.empty())
        return Report(fault);
    }
    return {};
  }

 private:
  // [SECTION] Random choices

  int Between(int lowest, int highest) {
    return lowest + static_cast<int>(random_() % static_cast<uint32_t>(highest - lowest + 1));
  }
  bool Chance(double p) { return (random_() % 1000000) < p * 1000000; }
  template <size_t N>
  int Weighted(const std::array<double, N>& weights) {
    double total = 0;
    for (double w : weights)
      total += w;
    double pick = (random_() % 1000000) / 1000000.0 * total;
    for (size_t i = 0; i < N; ++i) {
      if (pick < weights[i])
        return static_cast<int>(i);
      pick -= weights[i];
    }
    return static_cast<int>(N - 1);
  }

  // [SECTION] Places in the window

  const Layout& L() const { return session_.view.layout; }
  Point Anywhere() { return {Between(0, L().clientWidth - 1), Between(0, L().clientHeight - 1)}; }
  Point OffTheWindow() {
    const int w = L().clientWidth, h = L().clientHeight;
    switch (Between(0, 3)) {
      case 0:
        return {Between(-300, -1), Between(-200, h + 200)};
      case 1:
        return {Between(w, w + 300), Between(-200, h + 200)};
      case 2:
        return {Between(-300, w + 300), Between(-200, -1)};
      default:
        return {Between(-300, w + 300), Between(h, h + 200)};
    }
  }
  Point OnCanvas() {
    return {L().contentX + Between(0, CanvasWidth - 1), CanvasTop + Between(0, CanvasHeight - 1)};
  }
  // On or beside a block drawn on the canvas, or its resize grip; anywhere on the canvas without blocks.
  Point OnBlock(bool grip) {
    const HitList& hits = session_.view.hitList;
    if (hits.count == 0)
      return OnCanvas();
    const HitEntry& e = hits.entries[Between(0, hits.count - 1)];
    const int x = grip ? e.x1 - Between(0, 5) : Between(e.x0 - 4, e.x1 + 6);
    const int y = e.y + 5 + (grip ? Between(-3, 3) : Between(-8, 8));
    return {L().contentX + x, CanvasTop + y};
  }
  Point OnPalette(int kind) {
    return {L().contentX + 60 + 40 * (kind - 1) + Between(0, IconWidth - 1), Between(40, 63)};
  }
  int PaletteKind() {
    // Mostly the kinds that render in a moment; the slow generators now and then.
    static constexpr std::array<double, KindCount> weights = {0, 4, 3, 30, 3, 20, 3, 3, 15, 15, 4};
    return Weighted(weights);
  }
  int ShownColumns() const {
    return HasCurrentElement(document_) ? ParamCount(document_.elements[document_.CurrentElement].kind) : 0;
  }
  int SomeColumn() {
    const int shown = ShownColumns();
    return shown > 0 && Chance(0.9) ? Between(0, shown - 1) : Between(0, ParameterSlots - 1);
  }
  Point OnSlider(int column) {
    return {SliderColumnX(L(), column) + Between(1, 22), L().panelTop + SliderBodyTop + Between(-3, 202)};
  }
  Point OnGlyph(int column) {
    return {SliderColumnX(L(), column) + Between(1, 24), L().panelTop + Between(8, 31)};
  }
  Point OnLabel(int column) {
    return {SliderColumnX(L(), column) + Between(-14, 35), L().panelTop + Between(248, 273)};
  }
  Point OnKeypadKey(int key) {
    const KeypadState& k = session_.interaction.keypad;
    return {k.x + KeypadKeys[key].x + Between(0, KeypadKeySide - 1),
            k.y + KeypadKeys[key].y + Between(0, KeypadKeySide - 1)};
  }
  Point InKeypad() {
    const KeypadState& k = session_.interaction.keypad;
    return {k.x + Between(0, KeypadWidth - 1), k.y + Between(0, KeypadHeight - 1)};
  }
  Point OnBoxButton(int offset) {
    const Point box = session_.interaction.transport.box;
    return {box.x + offset + Between(0, TransportButtonWidth - 1),
            box.y + 2 + Between(0, TransportButtonHeight - 1)};
  }
  Point OnPlay() { return OnBoxButton(18); }
  Point OnSolo() { return OnBoxButton(65); }
  Point OnGrip() {
    const Point box = session_.interaction.transport.box;
    return {box.x + Between(0, 19), box.y + Between(2, 31)};
  }
  Point OnFileButton(int offset) {
    return {L().contentX + offset + Between(0, TransportButtonWidth - 1), Between(34, 63)};
  }
  Point OnTitleBar() {
    const int w = L().clientWidth;
    switch (Between(0, 3)) {
      case 0:
        return {Between(w - 20, w - 1), Between(0, 19)};  // close
      case 1:
        return {Between(w - 40, w - 21), Between(0, 19)};  // minimise
      case 2:
        return {Between(w - 84, w - 58), Between(3, 16)};  // "ver"
      default:
        return {Between(0, w - 90), Between(0, 19)};  // where the window is moved
    }
  }

  // [SECTION] Planning

  void Push(EventType type, Point at, MouseButton button = LeftButton) {
    Event e;
    e.type = type;
    e.x = at.x;
    e.y = at.y;
    e.button = button;
    queue_.push_back(std::move(e));
    planned_ = at;
  }
  void PushAimedPress(std::function<Point()> aim, MouseButton button) {
    Event e;
    e.type = EventType::Press;
    e.button = button;
    e.aim = std::move(aim);
    queue_.push_back(std::move(e));
  }
  // A key event, or another event that needs no place.
  void PushKey(EventType type, int key) {
    Event e;
    e.type = type;
    e.key = key;
    queue_.push_back(std::move(e));
  }
  void PushRelease(MouseButton button) {
    Event e;
    e.type = EventType::Release;
    e.button = button;
    e.x = e.y = -1;  // where the pointer is
    queue_.push_back(std::move(e));
  }
  // Pointer movements from where the last planned event left the pointer to `to`, in hand-sized steps,
  // now and then by way of a place outside the window.
  void PushPath(Point to, bool mayLeave) {
    if (mayLeave && Chance(0.15))
      PushSteps(OffTheWindow());
    PushSteps(to);
  }
  void PushSteps(Point to) {
    const Point from = planned_;
    const int distance = std::max(std::abs(to.x - from.x), std::abs(to.y - from.y));
    const int stride = Between(4, 60);
    const int steps = std::clamp(distance / stride, 1, Between(2, 10));
    for (int i = 1; i <= steps; ++i) {
      const Point step{from.x + (to.x - from.x) * i / steps, from.y + (to.y - from.y) * i / steps};
      Push(EventType::Move, step);
    }
  }
  void PushClick(Point at, MouseButton button) {
    Push(EventType::Press, at, button);
    if (Chance(0.3))
      PushSteps({at.x + Between(-3, 3), at.y + Between(-3, 3)});
    PushRelease(button);
  }
  void PushDrag(Point from, Point to, MouseButton button) {
    Push(EventType::Press, from, button);
    PushPath(to, true);
    PushRelease(button);
  }
  MouseButton MostlyLeft() { return Chance(0.85) ? LeftButton : RightButton; }
  MouseButton EitherButton() { return Chance(0.5) ? LeftButton : RightButton; }

  int SomeKey() {
    static constexpr std::array<int, 13> keyCodes = {
        keys::Shift, keys::Ctrl, keys::Alt, keys::Delete, keys::Enter, keys::A, keys::S,
        keys::W,     keys::F4,   88,        32,           255,         300};
    static constexpr std::array<double, 13> weights = {5, 5, 2, 3, 2, 1.5, 1.5, 1.5, 1.5, 0.5, 0.5, 0.3, 0.3};
    return keyCodes[Weighted(weights)];
  }
  void PlanKeys() {
    const int key = SomeKey();
    switch (Between(0, 5)) {
      case 0:
      case 1:
      case 2:
        PushKey(EventType::KeyDown, key);
        PushKey(EventType::KeyUp, key);
        break;
      case 3:
        PushKey(EventType::KeyDown, key);
        break;
      case 4:
        PushKey(EventType::KeyUp, key);
        break;
      default:
        // The keyboard's own repeat while the key is held.
        for (int i = Between(2, 5); i > 0; --i)
          PushKey(EventType::KeyDown, key);
        if (Chance(0.7))
          PushKey(EventType::KeyUp, key);
        break;
    }
  }

  void PushKeypadKeys(int count) {
    for (int i = count; i > 0; --i) {
      const int key = Chance(0.15) ? KeypadPointKey : Between(0, 9);
      PushAimedPress([this, key] { return OnKeypadKey(key); }, LeftButton);
      PushRelease(LeftButton);
    }
  }
  void PushKeypadSet() {
    PushAimedPress([this] { return OnKeypadKey(KeypadSetKey); }, LeftButton);
    PushRelease(LeftButton);
  }

  // A value typed in: the label opens the keypad, digits and points, then "Set" or a press elsewhere;
  // now and then the keypad is left open while other things happen.
  void PlanKeypadEntry() {
    PushClick(OnLabel(SomeColumn()), EitherButton());
    PushKeypadKeys(Between(0, 8));
    if (Chance(0.25))
      return;
    if (Chance(0.15)) {
      PushAimedPress([this] { return InKeypad(); }, EitherButton());
      PushRelease(LeftButton);
      PushRelease(RightButton);
    }
    if (Chance(0.85)) {
      PushKeypadSet();
    } else {
      PushClick(Anywhere(), MostlyLeft());  // a press outside closes it and goes on as a press
    }
  }

  void PlanDrop() {
    Event e;
    e.type = EventType::Drop;
    e.file = Between(0, static_cast<int>(files_.size()) - 1);
    const Point at = Chance(0.5) ? OnCanvas() : Anywhere();
    e.x = at.x;
    e.y = at.y;
    queue_.push_back(std::move(e));
  }

  void Plan() {
    planned_ = pointer_;
    if (leftHeld_ || rightHeld_) {
      if (Chance(0.5))
        PushPath(Anywhere(), true);
      if (leftHeld_)
        PushRelease(LeftButton);
      if (rightHeld_)
        PushRelease(RightButton);
      return;
    }
    // A modifier held through a mouse gesture: Ctrl copies a move, Shift keeps it vertical, both extend.
    int modifier = 0;
    if (Chance(0.2)) {
      modifier = Chance(0.5) ? keys::Ctrl : keys::Shift;
      PushKey(EventType::KeyDown, modifier);
    }
    // An open keypad is mostly typed on, but drops, keys and hovering may come first.
    if (session_.interaction.keypad.open && Chance(0.4)) {
      if (Chance(0.3))
        PlanDrop();
      PushKeypadKeys(Between(0, 3));
      if (Chance(0.6))
        PushKeypadSet();
      return;
    }
    static constexpr std::array<double, 20> weights = {14, 6, 4,   6, 5, 8,  7, 3, 5,   3,
                                                       2,  3, 1.5, 5, 4, 10, 9, 1, 0.5, 2};
    switch (Weighted(weights)) {
      case 0: {  // move a block, sometimes onto the panel or only a little
        const Point from = OnBlock(false);
        Point to{from.x + Between(-300, 300), from.y + Between(-200, 200)};
        if (Chance(0.15))
          to = {from.x + Between(-50, 50), L().panelTop + Between(10, 200)};
        else if (Chance(0.1))
          to = {from.x + Between(-12, 13), from.y + Between(-12, 13)};
        PushDrag(from, to, Chance(0.9) ? LeftButton : RightButton);
        break;
      }
      case 1:
        PushClick(OnBlock(false), LeftButton);
        break;
      case 2:
        PushClick(OnBlock(false), RightButton);
        break;
      case 3: {  // resize by the grip
        const Point from = OnBlock(true);
        PushDrag(from, {from.x + Between(-250, 300), from.y + Between(-20, 20)}, LeftButton);
        break;
      }
      case 4: {  // a selection band, sometimes dragged out below the canvas
        const Point from = OnCanvas();
        const Point to = Chance(0.8) ? OnCanvas() : Anywhere();
        PushDrag(from, to, LeftButton);
        break;
      }
      case 5: {  // a palette icon carried onto the canvas, elsewhere, or given up with the other button
        const Point from = OnPalette(PaletteKind());
        const Point to = Chance(0.8) ? OnCanvas() : Anywhere();
        Push(EventType::Press, from, LeftButton);
        PushPath(to, true);
        if (Chance(0.1)) {
          PushClick(planned_, RightButton);
          PushSteps(OnCanvas());
        }
        PushRelease(LeftButton);
        break;
      }
      case 6: {  // a slider: pressed, then dragged over its track, beside it, or far above and below
        const int column = SomeColumn();
        const Point from = OnSlider(column);
        const int beside = Chance(0.4) ? Between(-120, 120) : 0;
        PushDrag(from, {from.x + beside, from.y + Between(-150, 150)},
                 Chance(0.7) ? LeftButton : RightButton);
        break;
      }
      case 7:
        PushClick(OnGlyph(SomeColumn()), EitherButton());
        break;
      case 8:
        PlanKeypadEntry();
        break;
      case 9: {  // play or solo play, sometimes let go elsewhere
        const Point at = Chance(0.5) ? OnPlay() : OnSolo();
        if (Chance(0.8))
          PushClick(at, EitherButton());
        else
          PushDrag(at, Anywhere(), EitherButton());
        break;
      }
      case 10: {  // the transport box by its grip, sometimes back near its home
        const Point from = OnGrip();
        const Point home = session_.interaction.transport.home;
        Point to = Anywhere();
        if (Chance(0.3))
          to = {from.x + (home.x - session_.interaction.transport.box.x) + Between(-20, 20),
                from.y + (home.y - session_.interaction.transport.box.y) + Between(-20, 20)};
        PushDrag(from, to, LeftButton);
        break;
      }
      case 11: {  // "PloF" or "Wav"
        const Point at = OnFileButton(Chance(0.5) ? 709 : 756);
        if (Chance(0.8))
          PushClick(at, EitherButton());
        else
          PushDrag(at, Anywhere(), EitherButton());
        break;
      }
      case 12:
        if (Chance(0.7))
          PushClick(OnTitleBar(), MostlyLeft());
        else
          PushDrag(OnTitleBar(), Anywhere(), MostlyLeft());
        break;
      case 13: {  // anything, anywhere
        Push(EventType::Press, Anywhere(), EitherButton());
        const MouseButton button = queue_.back().button;
        for (int i = Between(0, 3); i > 0; --i)
          PushPath(Anywhere(), true);
        PushRelease(button);
        break;
      }
      case 14:  // hovering: the resize hint and the overlaid panel
        for (int i = Between(1, 3); i > 0; --i)
          PushSteps(Chance(0.6) ? OnBlock(true) : Anywhere());
        break;
      case 15:
        PlanKeys();
        break;
      case 16:
        PlanDrop();
        break;
      case 17:
        PushKey(EventType::FocusLost, 0);
        break;
      case 18:
        PushKey(EventType::Paint, 0);
        break;
      default:
        if (session_.interaction.keypad.open)
          PushClick(InKeypad(), EitherButton());
        else
          PushClick(Anywhere(), EitherButton());
        break;
    }
    if (modifier != 0 && Chance(0.7))
      PushKey(EventType::KeyUp, modifier);
  }

  // Something that comes between the events of a gesture: a key, the focus going, the other button.
  void Interject() {
    Event e;
    switch (Between(0, 9)) {
      case 0:
        e.type = EventType::FocusLost;
        break;
      case 1:
      case 2: {
        const MouseButton button = EitherButton();
        const bool held = button == LeftButton ? leftHeld_ : rightHeld_;
        e.type = held ? EventType::Release : EventType::Press;
        e.button = button;
        e.x = e.y = -1;
        break;
      }
      default: {
        const int key = SomeKey();
        const bool held = key < VirtualKeyCount && heldKeys_[key];
        e.type = held && Chance(0.6) ? EventType::KeyUp : EventType::KeyDown;
        e.key = key;
        break;
      }
    }
    queue_.push_front(std::move(e));
  }

  // [SECTION] Sending an event

  bool& Held(MouseButton button) { return button == LeftButton ? leftHeld_ : rightHeld_; }

  // Runs one event through the editor; false when the event cannot happen now and was left out.
  bool Apply(Event& e) {
    if (e.aim) {
      if (e.type == EventType::Press && !session_.interaction.keypad.open)
        return false;  // the keypad closed on the way: its keys are not there to press
      const Point at = e.aim();
      e.x = at.x;
      e.y = at.y;
    }
    if ((e.type == EventType::Press || e.type == EventType::Release) && e.x < 0 && e.y < 0) {
      e.x = pointer_.x;
      e.y = pointer_.y;
    }
    before_ = BeforeEvent{};
    before_.count = document_.count;
    before_.starts = device_.starts;
    before_.keypadOpen = session_.interaction.keypad.open;
    before_.sliderDragging = session_.interaction.slider.dragging;
    before_.bandState = session_.interaction.canvas.bandState;
    before_.dragMode = session_.interaction.canvas.dragMode;
    before_.copyPreview = session_.interaction.canvas.copyPreview;
    before_.draggedIcon = session_.interaction.palette.draggedIcon;
    before_.boxDrag = session_.interaction.transport.boxDrag;
    for (int slot = 0; slot < MaxElements; ++slot) {
      const SoundElement& element = document_.elements[slot];
      before_.muted[slot] = element.muted;
      before_.length[slot] = element.length;
      before_.kind[slot] = element.kind;
      before_.start[slot] = element.start;
      before_.row[slot] = element.row;
      before_.params[slot] = element.params;
    }
    before_.began = std::chrono::steady_clock::now();
    if (WindowSystemMove(e))
      return false;
    switch (e.type) {
      case EventType::Press:
        if (Held(e.button))
          return false;
        Held(e.button) = true;
        pointer_ = {e.x, e.y};
        ++stats_.presses;
        EditorPress(session_, e.x, e.y, e.button);
        return true;
      case EventType::Move:
        // Without a held button the window only hears of movements over it.
        if (!leftHeld_ && !rightHeld_ &&
            (e.x < 0 || e.y < 0 || e.x >= L().clientWidth || e.y >= L().clientHeight))
          return false;
        pointer_ = {e.x, e.y};
        ++stats_.moves;
        EditorMove(session_, e.x, e.y);
        return true;
      case EventType::Release:
        if (!Held(e.button))
          return false;
        KeepPlayWithinBudget(e);
        PrepareFileChecks(e);
        Held(e.button) = false;
        pointer_ = {e.x, e.y};
        ++stats_.releases;
        EditorRelease(session_, e.x, e.y, e.button);
        return true;
      case EventType::KeyDown:
        if (WouldPlay(e.key) && WorstPlayMilliseconds(document_) > PlayBudgetMilliseconds) {
          ++stats_.playsLeftOut;
          return false;
        }
        e.x = pointer_.x;
        e.y = pointer_.y;
        before_.keyWasDown = e.key >= 0 && e.key < VirtualKeyCount && heldKeys_[e.key];
        before_.altHeld = altHeld_;
        before_.quitAsksFirst = QuitAsksFirst();
        if (e.key == keys::W)
          PrepareExportCheck(!before_.keyWasDown);
        if (e.key >= 0 && e.key < VirtualKeyCount)
          heldKeys_[e.key] = true;
        if (e.key == keys::Alt)
          altHeld_ = true;
        ++stats_.keys;
        EditorKeyDown(session_, e.key, e.x, e.y);
        return true;
      case EventType::KeyUp:
        e.x = pointer_.x;
        e.y = pointer_.y;
        if (e.key >= 0 && e.key < VirtualKeyCount)
          heldKeys_[e.key] = false;
        if (e.key == keys::Alt)
          altHeld_ = false;
        ++stats_.keys;
        EditorKeyUp(session_, e.key, e.x, e.y);
        return true;
      case EventType::Drop:
        // Files are dragged in from another window: no button of this one is held meanwhile.
        if (leftHeld_ || rightHeld_)
          return false;
        PrepareDrop(files_[e.file]);
        support::TakeSnapshot(document_, before_.snapshot);
        pointer_ = {e.x, e.y};
        ++stats_.drops;
        EditorDrop(session_, DropPath(files_[e.file]), e.x, e.y);
        return true;
      case EventType::FocusLost:
        heldKeys_.fill(false);
        altHeld_ = false;
        ++stats_.focusLosses;
        EditorFocusLost(session_);
        return true;
      case EventType::Paint:
        EditorPaint(session_);
        return true;
    }
    return false;
  }

  // A left press where the window is moved goes to the window system, which keeps the pointer, its
  // movements and the release to itself: the editor hears nothing of them.
  bool WindowSystemMove(const Event& e) {
    if (e.type != EventType::Press && e.type != EventType::Move && e.type != EventType::Release)
      return false;
    if (windowMove_) {
      if (e.type == EventType::Release && e.button == LeftButton)
        windowMove_ = false;
      return true;
    }
    if (e.type != EventType::Press || e.button != LeftButton || leftHeld_ || !IsTitleDragArea(L(), e.x, e.y))
      return false;
    // With the other button held, what the window system does with its release is its own affair: such
    // a press is not made.
    if (!rightHeld_) {
      windowMove_ = true;
      ++stats_.windowMoves;
    }
    return true;
  }

  bool WouldPlay(int key) const {
    const bool playKey = key == keys::Enter || key == keys::A || key == keys::S;
    return playKey && !session_.input.keyboard.down[key];
  }

  // A release over a pressed play button plays; when that play could be slow the button is let go beside
  // itself instead, which only draws it released.
  void KeepPlayWithinBudget(Event& e) {
    const auto& state = session_.interaction.transport.buttonState;
    if (!state[PlayButton] && !state[SoloButton])
      return;
    if (document_.count < 1 || WorstPlayMilliseconds(document_) <= PlayBudgetMilliseconds)
      return;
    e.y = session_.interaction.transport.box.y + 1;
    ++stats_.playsLeftOut;
  }

  std::string DropPath(const DropFile& file) const { return (directory_ / file.name).string(); }

  // Saves and exports made earlier may have written over the file's name or created a missing one.
  void PrepareDrop(const DropFile& file) {
    const fs::path path = directory_ / file.name;
    std::error_code ignored;
    if (file.place == DropPlace::File) {
      if (!fs::is_directory(path, ignored))
        support::WriteBytes(path.string(), file.bytes);
    } else if (file.place == DropPlace::Missing && fs::is_regular_file(path, ignored)) {
      fs::remove(path, ignored);
    }
  }

  // Removes what a save or an export would write, so that whether it was written shows afterwards.
  static void RemoveFile(const std::string& path) {
    std::error_code ignored;
    if (fs::is_regular_file(path, ignored))
      fs::remove(path, ignored);
  }
  std::string SaveTarget(bool copy) const { return document_.stem + (copy ? "_copy" : "") + ".krva"; }
  std::string ExportTarget() const { return document_.stem + ".wav"; }

  void PrepareFileChecks(const Event& e) {
    const auto& state = session_.interaction.transport.buttonState;
    const int contentX = L().contentX;
    auto inside = [&](int left) {
      return e.x >= contentX + left && e.x < contentX + left + TransportButtonWidth && e.y >= 34 &&
             e.y < 34 + TransportButtonHeight;
    };
    if (state[SaveButton]) {
      before_.saveTarget = SaveTarget(session_.input.keyboard.ctrl);
      RemoveFile(before_.saveTarget);
      before_.saveExpected = document_.count >= 1 && inside(709);
    }
    if (state[ExportButton])
      PrepareExportCheck(document_.count >= 1 && inside(756));
  }
  void PrepareExportCheck(bool expected) {
    before_.exportTarget = ExportTarget();
    RemoveFile(before_.exportTarget);
    before_.exportExpected = expected;
  }

  // [SECTION] Checking after an event

  struct BeforeEvent {
    int count = 0;
    int starts = 0;
    bool keypadOpen = false, sliderDragging = false, copyPreview = false, boxDrag = false;
    int bandState = 0, dragMode = 0, draggedIcon = 0;
    std::array<int, MaxElements> muted{}, length{}, kind{}, start{}, row{};
    std::array<ElementParams, MaxElements> params{};
    std::chrono::steady_clock::time_point began;
    bool keyWasDown = false;
    bool altHeld = false;
    bool quitAsksFirst = false;  // unsaved work, and no quit asked about in the moments before
    std::string saveTarget, exportTarget;
    bool saveExpected = false, exportExpected = false;
    support::DocumentSnapshot snapshot;
  };

  std::string Check(const Event& e) {
    std::string fault = CheckInvariants();
    if (fault.empty() && e.type == EventType::Drop)
      fault = CheckDrop(files_[e.file]);
    if (fault.empty() && e.type != EventType::Drop)
      fault = CheckHiddenParameters();
    if (fault.empty())
      fault = CheckPlay();
    if (fault.empty())
      fault = CheckRunning(e);
    if (fault.empty())
      fault = CheckOnScreen();
    if (fault.empty())
      fault = CheckGesturesEnded();
    if (fault.empty())
      fault = CheckMovedBlocks();
    if (fault.empty() && !before_.saveTarget.empty())
      fault = CheckSave();
    if (fault.empty() && !before_.exportTarget.empty())
      fault = CheckExport(e);
    return fault;
  }

  // While a move is under way the rows change and the processing order follows them at the release.
  std::string CheckInvariants() {
    const bool moveUnderway = session_.interaction.canvas.reorderNeeded && (leftHeld_ || rightHeld_);
    if (!moveUnderway || document_.count < 0 || document_.count > MaxElements)
      return support::CheckDocumentInvariants(document_);
    const auto order = document_.order;
    std::array<bool, MaxElements> seen{};
    for (int i = 0; i < document_.count; ++i) {
      const int slot = order[i];
      if (slot >= document_.count || seen[slot])
        return "during a move the order is no permutation of the slots in use";
      seen[slot] = true;
    }
    RebuildOrder(document_);
    const std::string fault = support::CheckDocumentInvariants(document_);
    document_.order = order;
    return fault;
  }

  std::string CheckDrop(const DropFile& file) {
    const support::DocumentSnapshot& was = before_.snapshot;
    const bool merging = OverCanvasArea(L(), pointer_.x, pointer_.y);
    auto changed = [&](const support::ComparedState& compared) {
      return support::DescribeDocumentChange(was, document_, compared);
    };
    // The elements that were there before keep everything but their selection.
    auto oldKept = [&]() -> std::string {
      support::ComparedState compared;
      compared.selection = false;
      for (int slot = 0; slot < was.count; ++slot) {
        std::string change =
            support::DescribeElementChange(was.elements[slot], document_.elements[slot], slot, compared);
        if (!change.empty())
          return "an element that was there before changed: " + change;
      }
      return {};
    };
    std::string fault;
    switch (file.outcome) {
      case DropOutcome::LoadsElements: {
        ++stats_.acceptedDrops;
        const int expected = merging ? std::min(MaxElements, was.count + file.elements) : file.elements;
        if (document_.count != expected)
          return "left " + std::to_string(document_.count) + " elements instead of " +
                 std::to_string(expected);
        if (merging)
          fault = oldKept();
        break;
      }
      case DropOutcome::ImportsSample: {
        ++stats_.acceptedDrops;
        if (was.count == MaxElements) {
          fault = changed({});
          break;
        }
        if (document_.count != was.count + 1)
          return "a WAV file left " + std::to_string(document_.count) + " elements after " +
                 std::to_string(was.count);
        const SoundElement& added = document_.elements[was.count];
        if (added.kind != Sample || !added.selected || document_.CurrentElement != was.count)
          return "the imported sample is not the selected, current element";
        fault = oldKept();
        break;
      }
      case DropOutcome::RefusedFile:
      case DropOutcome::Unreadable: {
        ++stats_.refusedDrops;
        // Refused files still name the document and clear the selection; unreadable ones mark the mix.
        support::ComparedState compared;
        compared.selection = false;
        compared.currentElement = false;
        compared.stem = false;
        compared.mixStale = file.outcome == DropOutcome::RefusedFile;
        fault = changed(compared);
        break;
      }
      case DropOutcome::RefusedWav:
      case DropOutcome::UnreadableWav:
        ++stats_.refusedDrops;
        fault = changed({});
        break;
    }
    return fault.empty() ? fault : (merging ? "merged: " : "replacing: ") + fault;
  }

  // Editing changes only what the panel shows: a sample's length copy and its sample count, and every
  // parameter past a kind's sliders, keep their values. Deletions move elements between slots.
  std::string CheckHiddenParameters() {
    if (document_.count < before_.count)
      return {};
    for (int slot = 0; slot < before_.count; ++slot) {
      const SoundElement& element = document_.elements[slot];
      if (element.kind != before_.kind[slot])
        continue;
      for (int p = ParamCount(element.kind); p < ParameterSlots; ++p) {
        if (element.params[p] != before_.params[slot][p]) {
          return "slot " + std::to_string(slot) + " (kind " + std::to_string(element.kind) + ") p" +
                 std::to_string(p) + ", which has no slider, changed from " +
                 std::to_string(before_.params[slot][p]) + " to " + std::to_string(element.params[p]);
        }
      }
    }
    return {};
  }

  void CountWhatWasReached(const Event& e) {
    Statistics& s = stats_;
    s.keypadOpened += !before_.keypadOpen && session_.interaction.keypad.open;
    s.keypadSet += before_.keypadOpen && !session_.interaction.keypad.open && e.type == EventType::Press &&
                   e.x >= session_.interaction.keypad.x &&
                   e.x < session_.interaction.keypad.x + KeypadWidth &&
                   e.y >= session_.interaction.keypad.y && e.y < session_.interaction.keypad.y + KeypadHeight;
    s.sliderDrags += !before_.sliderDragging && session_.interaction.slider.dragging;
    s.bands += before_.bandState != BandActive && session_.interaction.canvas.bandState == BandActive;
    s.blockMoves += before_.dragMode != MoveDrag && session_.interaction.canvas.dragMode == MoveDrag;
    s.resizes += before_.dragMode != ResizeDrag && session_.interaction.canvas.dragMode == ResizeDrag;
    s.boxDrags += !before_.boxDrag && session_.interaction.transport.boxDrag;
    const bool grew = document_.count > before_.count && e.type == EventType::Release;
    s.copies += grew && before_.copyPreview;
    s.paletteAdds += grew && before_.draggedIcon != 0;
    s.deletions += document_.count < before_.count && e.type != EventType::Drop;
    for (int slot = 0; slot < std::min(document_.count, before_.count); ++slot)
      s.muteChanges += e.type == EventType::Press && document_.elements[slot].muted != before_.muted[slot];
    stats_.mostElements = std::max(stats_.mostElements, document_.count);
  }

  // A play mixes everything that changed: nothing is left waiting for a render.
  std::string CheckPlay() {
    if (device_.starts == before_.starts)
      return {};
    ++stats_.plays;
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - before_.began).count();
    stats_.playSeconds += seconds;
    stats_.slowestPlaySeconds = std::max(stats_.slowestPlaySeconds, seconds);
    if (device_.starts != before_.starts + 1)
      return "one event started playback " + std::to_string(device_.starts - before_.starts) + " times";
    if (document_.mixStale)
      return "a play left the mix stale";
    for (int slot = 0; slot < document_.count; ++slot) {
      const SoundElement& element = document_.elements[slot];
      if (element.kind != Sample && element.needsRender)
        return "a play left slot " + std::to_string(slot) + " waiting for its render";
    }
    return {};
  }

  bool QuitAsksFirst() {
    const int64_t now =
        session_.ports.clock ? session_.ports.clock->NowMilliseconds() : SteadyClockMilliseconds();
    const int64_t asked = session_.file.quitAskedAt;
    return HasUnsavedChanges(session_) && !(asked >= 0 && now - asked <= QuitConfirmMilliseconds);
  }

  // Only Alt+F4 and the close button end the program; F4 alone does not, and with unsaved work the
  // first of them only asks.
  std::string CheckRunning(const Event& e) {
    const bool quitKey = e.type == EventType::KeyDown && e.key == keys::F4;
    bool expectRunning = true;
    if (quitKey)
      expectRunning = !(before_.altHeld && !before_.keyWasDown) || before_.quitAsksFirst;
    const bool closeButton = e.type == EventType::Release && e.button == LeftButton;
    if (!(closeButton && !session_.running) && session_.running != expectRunning) {
      return std::string(session_.running ? "the program went on after Alt+F4"
                                          : "the program was told to end without Alt held");
    }
    if (!session_.running) {
      ++stats_.quits;
      Restart();
    }
    return {};
  }

  // The program ended. It is started again on the composition as it stood, passed as its file, and
  // the stream goes on.
  void Restart() {
    const std::string path = (directory_ / "restarted.krva").string();
    WriteParameterFile(document_, path);
    const std::string stem = document_.stem;
    document_ = SoundDocument{};
    document_.notices = &session_.notices;
    document_.stem = stem;
    testing::RestartEditor(session_, Ports(), layout_, sheets_);
    LoadCommandLineFile(session_, path);
    heldKeys_.fill(false);
    altHeld_ = false;
    leftHeld_ = rightHeld_ = false;
    windowMove_ = false;
  }

  // A moved block keeps its last 20 pixels of time and the rows between the canvas edges, where it can
  // still be grabbed.
  std::string CheckMovedBlocks() const {
    if (session_.interaction.canvas.dragMode != MoveDrag || document_.count != before_.count)
      return {};
    for (int slot = 0; slot < document_.count; ++slot) {
      const SoundElement& element = document_.elements[slot];
      if (element.start == before_.start[slot] && element.row == before_.row[slot])
        continue;
      if (element.start < 0 || element.start > CanvasWidth - 20 || element.row < 6 || element.row > 266)
        return "slot " + std::to_string(slot) + " was moved to start " + std::to_string(element.start) +
               ", row " + std::to_string(element.row);
    }
    return {};
  }

  // Once every button is up no drag goes on: otherwise the next press would carry it on.
  std::string CheckGesturesEnded() const {
    if (leftHeld_ || rightHeld_)
      return {};
    const CanvasEditing& c = session_.interaction.canvas;
    const PointerState& p = session_.input.pointer;
    const auto& buttons = session_.interaction.transport.buttonState;
    const char* left = nullptr;
    if (p.leftHeld || p.rightHeld)
      left = "a button held";
    else if (session_.interaction.slider.dragging)
      left = "a slider drag";
    else if (c.dragMode != NoDrag || c.movePending)
      left = "a move or resize of blocks";
    else if (c.bandState != BandIdle)
      left = "a selection band";
    else if (c.copyPreview || c.reorderNeeded)
      left = "a copy preview or a pending reorder";
    else if (session_.interaction.transport.boxDrag)
      left = "a drag of the transport box";
    else if (session_.interaction.palette.draggedIcon != 0)
      left = "a palette icon on the pointer";
    else if (std::any_of(buttons.begin(), buttons.end(), [](uint8_t b) { return b != 0; }))
      left = "a pressed transport or file button";
    else if (p.pressedTitleButton != NoTitleButton || p.titleDrag)
      left = "a title bar press";
    return left ? std::string("every button is up, yet the editor keeps ") + left : std::string();
  }

  // The transport box and the keypad stay whole inside the window.
  std::string CheckOnScreen() {
    const int w = L().clientWidth, h = L().clientHeight;
    const Point box = session_.interaction.transport.box;
    if (box.x < 2 || box.x + 112 > w - 2 || box.y < 20 || box.y + 34 > h)
      return "the transport box stands at (" + std::to_string(box.x) + ", " + std::to_string(box.y) + ")";
    const KeypadState& k = session_.interaction.keypad;
    if (k.open && (k.x < 0 || k.x + KeypadWidth > w || k.y < TitleBarBottom || k.y + KeypadHeight > h))
      return "the keypad stands at (" + std::to_string(k.x) + ", " + std::to_string(k.y) + ")";
    return {};
  }

  static bool IsDirectory(const std::string& path) {
    std::error_code ignored;
    return fs::is_directory(path, ignored);
  }

  // What a save wrote loads back as the document's table.
  std::string CheckSave() {
    std::error_code ignored;
    const std::string& target = before_.saveTarget;
    const bool written = fs::is_regular_file(target, ignored);
    if (!written) {
      if (before_.saveExpected && !IsDirectory(target))
        return "the save button wrote no " + target;
      return {};
    }
    ++stats_.saves;
    SoundDocument reloaded;
    if (LoadParameterFile(reloaded, target, LoadMode::Replace) != LoadResult::Loaded)
      return "the saved " + target + " does not load";
    const std::string difference = support::DescribeTableDifference(document_, reloaded);
    return difference.empty() ? difference : "the saved file loads back different: " + difference;
  }

  // An export holds the trimmed last mix, header and all.
  std::string CheckExport(const Event& e) {
    std::error_code ignored;
    const std::string& target = before_.exportTarget;
    int first = 0, last = 0;
    const bool audible = FindTrimmedRange(engine_.pcmBuffer.data(), first, last);
    const bool written = fs::is_regular_file(target, ignored);
    if (!written) {
      if (before_.exportExpected && audible && !IsDirectory(target))
        return std::string(e.type == EventType::KeyDown ? "W" : "the Wav button") + " wrote no " + target;
      return {};
    }
    ++stats_.exports;
    if (!audible)
      return "a silent mix was exported";
    const std::vector<uint8_t> bytes = support::ReadBytes(target);
    const size_t expected = WavHeaderBytes + 2 * static_cast<size_t>(last - first + 1);
    if (bytes.size() != expected || std::string(bytes.begin(), bytes.begin() + 4) != "RIFF")
      return "the exported " + target + " holds " + std::to_string(bytes.size()) + " bytes, not " +
             std::to_string(expected);
    return {};
  }

  // [SECTION] Reporting

  void Remember(const Event& e) {
    history_.push_back(Describe(e, files_));
    if (history_.size() > RememberedEvents)
      history_.pop_front();
  }

  std::string Report(const std::string& fault) const {
    std::string text = "event " + std::to_string(stats_.events) + " of the stream of seed " +
                       std::to_string(seed_) + " (" + history_.back() + "): " + fault +
                       "\nthe events up to it, oldest first:\n";
    for (const std::string& line : history_)
      text += "  " + line + "\n";
    return text;
  }

  uint32_t seed_;
  std::mt19937 random_;
  fs::path directory_;
  std::vector<DropFile> files_;
  Layout layout_;
  SpriteSheets sheets_;
  bool sheetsLoaded_ = false;

  QuietWindow window_;
  ClockPort clock_;
  CountingDevice device_;
  NoText text_;
  EditorSession session_{KindGenerators()};
  SoundDocument& document_ = session_.document;
  Engine& engine_ = session_.engine;

  EditorPorts Ports() { return {&window_, &clock_, &device_, nullptr, &text_}; }

  std::deque<Event> queue_;
  Point planned_;  // where the planned events leave the pointer
  Point pointer_;  // where the events sent so far left it
  bool leftHeld_ = false, rightHeld_ = false;
  bool windowMove_ = false;
  std::array<bool, VirtualKeyCount> heldKeys_{};
  bool altHeld_ = false;
  BeforeEvent before_;
  Statistics stats_;
  std::deque<std::string> history_;
};

// [SECTION] The runs

uint32_t SeedFromEnvironment() {
  const char* text = std::getenv("KORVANE_MONKEY_SEED");
  return text ? static_cast<uint32_t>(std::strtoul(text, nullptr, 0)) : DefaultSeed;
}

int EventsFromEnvironment() {
  const char* text = std::getenv("KORVANE_MONKEY_EVENTS");
  return text ? std::max(1, std::atoi(text)) : DefaultEventsPerScreen;
}

struct Screen {
  const char* name;
  int workWidth, workHeight;
};

// A wide, tall window; the narrow one with the content at the left edge; and the short one, where the
// panel is drawn over the lower part of the canvas.
constexpr Screen Screens[] = {{"1024x768", 1024, 768}, {"800x600", 800, 600}, {"820x500", 820, 500}};

class MonkeyTest : public ::testing::TestWithParam<Screen> {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "korvane-monkey-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    directory_ = pattern;
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(directory_, ignored);
  }
  fs::path directory_;
};

TEST_P(MonkeyTest, RandomInputKeepsTheDocumentWhole) {
  const Screen screen = GetParam();
  // Each screen gets a stream of its own.
  const uint32_t baseSeed = SeedFromEnvironment();
  const uint32_t seed = baseSeed + static_cast<uint32_t>(screen.workWidth * 7 + screen.workHeight);
  const int events = EventsFromEnvironment();
  Monkey monkey(ComputeLayout(screen.workWidth, screen.workHeight), seed, directory_);
  ASSERT_TRUE(monkey.SheetsLoaded());

  const auto began = std::chrono::steady_clock::now();
  const std::string fault = monkey.Run(events);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
  EXPECT_TRUE(fault.empty()) << "On the " << screen.name << " screen, " << fault
                             << "Replay: KORVANE_MONKEY_SEED=" << baseSeed
                             << " and this test alone; KORVANE_MONKEY_EVENTS=" << monkey.Stats().events + 1
                             << " ends the run at the failing event.";

  std::printf("[ monkey   ] %s, seed %u, %.1f s: %s\n", screen.name, seed, seconds,
              Summary(monkey.Stats()).c_str());
}

INSTANTIATE_TEST_SUITE_P(Screens, MonkeyTest, ::testing::ValuesIn(Screens),
                         [](const ::testing::TestParamInfo<Screen>& info) {
                           return std::string("Screen") + std::to_string(info.param.workWidth) + "x" +
                                  std::to_string(info.param.workHeight);
                         });

}  // namespace
}  // namespace korvane
