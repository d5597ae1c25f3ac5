// The session's life: its records, its start through the shell's ports, the batches of events and
// their drawing, the sound core's notices, and its end.
#include "editor/session.h"

#include <random>

#include "editor/canvas.h"
#include "editor/frame.h"
#include "editor/greys.h"
#include "editor/match_drop.h"
#include "editor/panel.h"

namespace korvane {

namespace {

constexpr int WindowIconX = 5, WindowIconY = 2;

// Every editor draws other variations: the system's entropy, not anything of the document.
uint64_t FreshVariationSeed() {
  // The cast comes before the shift because random_device yields a 32-bit unsigned int, and
  // shifting that by 32 would be undefined. The first draw fills the upper half and the second the
  // lower, giving 64 random bits.
  std::random_device entropy;
  return (static_cast<uint64_t>(entropy()) << 32) ^ entropy();
}

void CreateTitleButton(EditorSession& session, int index, Control control, const char* name,
                       SpriteRect source) {
  const Rect at = PlaceOf(session, {control}).picture;
  session.view.titleButtons[index] = {false, name, at.x, at.y, at.width, at.height, source.x, source.y};
}

void CreateTitleButtons(EditorSession& session) {
  CreateTitleButton(session, CloseButton, Control::Close, "\xC3\x97", glyphs::CloseButton);
  CreateTitleButton(session, MinimiseButton, Control::Minimise, "_", glyphs::MinimiseButton);
  CreateTitleButton(session, AboutButton, Control::About, "ver", glyphs::AboutButton);
}

// Reads the layout and the swatch sheet from the view, so both must be in place before the call. A
// kind's colour is sampled from the swatch strip at twice its colour index: index 3 reads column
// 6.
void SetInitialState(EditorSession& session) {
  EditorView& view = session.view;
  PaletteState& palette = session.interaction.palette;
  for (int kind = 0; kind < KindCount; ++kind) {
    const Rect icon = PlaceOf(session, {Control::PaletteIcon, kind}).picture;
    palette.home[kind] = {icon.x, icon.y};
    palette.position[kind] = palette.home[kind];
    view.kindColour[kind] = GetPixel(view.sheets.swatchStrip, 2 * ColourIndexOf(kind), BlockHeight);
  }
  TransportState& transport = session.interaction.transport;
  transport.home = TransportHome(view.layout);
  transport.box = transport.home;
}

}  // namespace

// The document and the engine keep pointers to this session's own notices member, so a session
// copied or moved elsewhere would leave them pointing into the old one.
EditorSession::EditorSession(const GeneratorTable& generators) : engine(generators) {
  document.notices = &notices;
  engine.notices = &notices;
}

// Releases the lock but writes nothing and leaves the recovery file on disk, so a session
// destroyed without EndSession can still be restored from its last write. After EndSession the
// lock descriptor is already -1 and the close does nothing.
EditorSession::~EditorSession() {
  StopMatch(*this);
  CloseRecoveryFiles(recovery);
}

// Must come before ShowFirstFrame, whose offer reads the list of left files gathered here. On
// false, recovery stays off and the session runs without it.
bool OpenRecoveryStore(EditorSession& session, const std::string& directory) {
  return OpenRecoveryFiles(session.recovery, directory, RecoveryProcessName());
}

void StartSession(EditorSession& session, const EditorPorts& ports, const SessionStart& start,
                  SpriteSheets sheets) {
  session.ports = ports;
  if (!start.stem.empty())
    session.document.stem = start.stem;
  session.overlays.describeValue = start.describeValue;
  EditorView& view = session.view;
  view.unitsValue = start.unitsValue;
  view.unitsHeading = start.unitsHeading;
  // Without a settings file the session keeps the settings it was given (this run's alone).
  if (!start.settingsFile.empty())
    LoadSettings(session.settings, start.settingsFile);
  // Read after LoadSettings so that a stored choice counts. Without a units function the view
  // stays hidden whatever the setting says.
  view.unitsShown = view.unitsValue != nullptr && SettingOn(session.settings, UnitsViewSetting);
  view.layout = start.layout;
  view.backBuffer = MakeSurface(start.layout.clientWidth, start.layout.clientHeight, greys::DarkFace);
  view.screen = view.backBuffer;
  view.sheets = std::move(sheets);

  PaintFrame(session);
  CreateTitleButtons(session);
  view.canvasBuffer = MakeSurface(CanvasWidth, CanvasHeight);
  view.canvasBackground = MakeSurface(CanvasWidth, CanvasHeight);
  session.wavHeader = BuildWavHeader();
  // Needs the layout and sheets set above, and precedes the palette and transport drawing, which
  // would otherwise lack their starting positions.
  SetInitialState(session);

  ClearCanvasBackground(view);
  DrawPaletteBox(session);
  ComposeCanvas(session);
  DrawParameterPanel(session);
  DrawTransport(session);
  RedrawFrame(session);
  CopyRect(view.backBuffer, WindowIconX, WindowIconY, 16, 16, view.sheets.windowIcon, 0, 0);
  DrawTitleButtons(view);
  StartHistory(session);
  session.variation = SeedVariation(FreshVariationSeed());
  session.running = true;
}

void ShowFirstFrame(EditorSession& session, bool offerRecovery) {
  DrawTitleButtons(session.view);
  MarkChanged(session, ChangedFrame | ChangedScreen);
  // The offer's notice is set before FinishEvent so that it can appear in the first frame.
  if (offerRecovery)
    OfferRecovery(session);
  FinishEvent(session);
}

void EndSession(EditorSession& session) {
  StopMatch(session);
  QuitRecovery(session);
}

// [SECTION] Batches of events

void BeginEventBatch(EditorSession& session) {
  ++session.openBatches;
}

void EndEventBatch(EditorSession& session) {
  // An unmatched end leaves the count at 0. At -1, FinishEvent would take a batch to be open and
  // draw nothing. With nested batches the count goes 2, 1, 0, and only the last end draws.
  if (session.openBatches > 0)
    --session.openBatches;
  FinishEvent(session);
}

void FinishEvent(EditorSession& session) {
  if (session.openBatches != 0)
    return;
  DrawChangedParts(session);
}

// [SECTION] The sound core's notices

void SessionNotices::SelectionDeleted() {
  MarkChanged(session_, ChangedCanvas | ChangedFrame | ChangedScreen);
}

void SessionNotices::ShowDocumentName(const std::string& text) {
  // The qualifier is needed because the member of the same name hides the free function.
  korvane::ShowDocumentName(session_, text);
}

void SessionNotices::ClearCanvasBackground() {
  korvane::ClearCanvasBackground(session_.view);
  NoteMixCleared(session_);
}

void SessionNotices::ShowMixingIndicator() {
  korvane::ShowMixingIndicator(session_);
}

void SessionNotices::ShowMixWaveform(const int16_t* output) {
  korvane::ClearCanvasBackground(session_.view);
  DrawMixWaveform(session_.view, output);
  NoteMixShown(session_, output);
}

}  // namespace korvane
