// Keys and button releases: play, solo play, export, save, delete, the end of a drag, quitting.
#include "editor/commands.h"

#include "document/kinds.h"
#include "document/parameter_file.h"
#include "document/wav_export.h"
#include "editor/compare.h"
#include "editor/document_files.h"
#include "editor/file_browser.h"
#include "editor/frame.h"
#include "editor/match_drop.h"
#include "editor/notices.h"
#include "editor/overlays.h"
#include "editor/panel.h"
#include "editor/recovery.h"
#include "editor/session.h"
#include "editor/settings.h"
#include "engine/render.h"

namespace korvane {

namespace {

// Stop, mix what changed, show the new waveform, and play the two seconds from their beginning.
void Play(EditorSession& session) {
  PlaybackDevice* playback = session.ports.playback;
  if (playback)
    playback->StopPlayback();
  RenderAndMix(session.document, session.engine);
  NoteRenderings(session.history.renderings, session.document);
  MarkChanged(session, ChangedCanvas | ChangedFrame | ChangedScreen);
  if (playback)
    playback->StartPlayback();
  session.hasPlayed = true;
  FollowPlayback(session);
  MeasureLastSound(session);
}

// Whether a play would render or mix anything: what was last played is not the document's sound.
bool MixOutOfDate(const SoundDocument& document) {
  if (document.mixStale)
    return true;
  for (int i = 0; i < document.count; ++i) {
    const SoundElement& element = document.elements[i];
    if (element.needsRender && element.kind != Sample && element.samples)
      return true;
  }
  return false;
}

// A band that was drawn is taken off the canvas; the transport box stays where it was let go.
void EndTransientDrags(EditorSession& session) {
  CanvasEditing& canvas = session.interaction.canvas;
  session.interaction.transport.boxDrag = false;
  const bool bandWasStarted = canvas.bandState != BandIdle;
  canvas.bandState = BandIdle;
  if (bandWasStarted)
    MarkChanged(session, ChangedCanvas | ChangedFrame);
}

// Below this row the pointer is over the parameter panel: the moved selection is thrown away there.
constexpr int DiscardBelowY = 360;

void EndCanvasMove(EditorSession& session) {
  SoundDocument& document = session.document;
  CanvasEditing& canvas = session.interaction.canvas;
  if (canvas.dragMode == MoveDrag) {
    if (canvas.copyPreview) {
      // The preview goes before the canvas is drawn again: the copies stand where it was shown.
      canvas.copyPreview = false;
      if (document.count >= MaxElements)
        ShowNotice(session, FullNotice);  // moved, not copied
      DuplicateSelected(document, canvas.saved);
      MarkChanged(session, ChangedCanvas | ChangedFrame);
    } else if (session.input.pointer.y > DiscardBelowY) {
      DeleteSelected(document);
    }
  }
  canvas.dragMode = NoDrag;
  canvas.movePending = false;
  canvas.copyPreview = false;
}

// A palette icon let go over the canvas becomes a new element there, with its kind's sound.
void EndIconDrag(EditorSession& session) {
  SoundDocument& document = session.document;
  PaletteState& palette = session.interaction.palette;
  const int kind = palette.draggedIcon;
  if (kind < Swing || kind > Eq)
    return;
  palette.position = palette.home;
  palette.picked.fill(false);
  palette.draggedIcon = 0;
  const int x = session.input.pointer.x, y = session.input.pointer.y;
  const Layout& layout = session.view.layout;
  if (OverCanvasArea(layout, x, y)) {
    if (document.count < MaxElements) {
      const int before = document.count;
      AddElement(document, kind, x - layout.contentX, y - CanvasTop);
      if (document.count > before)
        ApplyKindDefaults(document, document.count - 1);
    }
    MarkChanged(session, ChangedCanvas);
  }
  MarkChanged(session, ChangedFrame);
}

// A release over the button completes its command.
bool ReleasedOver(const EditorSession& session, Control button) {
  const PointerState& pointer = session.input.pointer;
  return PlaceOf(session, {button}).reach.Contains(pointer.x, pointer.y);
}

// Returns whether a play command ran, which ends the release.
bool ReleasePlayButtons(EditorSession& session) {
  auto& state = session.interaction.transport.buttonState;
  const bool play = state[PlayButton] != 0, solo = state[SoloButton] != 0;
  if (!play && !solo)
    return false;
  state[PlayButton] = state[SoloButton] = 0;
  MarkChanged(session, ChangedTransport | ChangedScreen);
  if (session.document.count < 1)
    return false;
  if (play && ReleasedOver(session, Control::Play)) {
    PlayAll(session);
    return true;
  }
  if (solo && ReleasedOver(session, Control::Solo)) {
    PlaySolo(session);
    return true;
  }
  return false;
}

void ReleaseFileButtons(EditorSession& session) {
  auto& state = session.interaction.transport.buttonState;
  const bool save = state[SaveButton] != 0, exportWav = state[ExportButton] != 0;
  if (!save && !exportWav)
    return;
  if (session.document.count >= 1) {
    // Failures stay silent: an unwritable place keeps whatever file was there.
    if (save && ReleasedOver(session, Control::Save))
      SaveDocumentFile(session, session.input.keyboard.ctrl);
    if (exportWav && ReleasedOver(session, Control::Export))
      ExportCurrentWav(session);
  }
  state[SaveButton] = state[ExportButton] = 0;
  MarkChanged(session, ChangedTransport | ChangedScreen);
}

}  // namespace

void PlayAll(EditorSession& session) {
  SoundDocument& document = session.document;
  if (document.soloMode)
    document.mixStale = true;
  document.soloMode = false;
  Play(session);
}

void PlaySolo(EditorSession& session) {
  SoundDocument& document = session.document;
  if (!document.soloMode)
    document.mixStale = true;
  document.soloMode = true;
  Play(session);
}

void PlayAgain(EditorSession& session) {
  if (session.document.soloMode) {
    PlaySolo(session);
  } else {
    PlayAll(session);
  }
}

void PlayChange(EditorSession& session) {
  // What the change's own command played (R, M) is heard already: the mix is up to date.
  if (SettingOn(session.settings, PlayOnChangeSetting, true) && MixOutOfDate(session.document))
    PlayAgain(session);
}

void TogglePlayOnChange(EditorSession& session) {
  SetSettingOn(session.settings, PlayOnChangeSetting,
               !SettingOn(session.settings, PlayOnChangeSetting, true));
  DrawPlayOnChangeMark(session);
  MarkChanged(session, ChangedScreen);
  ShowNotice(session, SettingOn(session.settings, PlayOnChangeSetting, true) ? "Play on change: on (P)"
                                                                             : "Play on change: off (P)");
}

void ExportCurrentWav(EditorSession& session) {
  // A silent output writes nothing and an unwritable path is skipped; the title strip says which.
  const int16_t* output = session.engine.pcmBuffer.data();
  const ExportResult result = ExportWav(session.document, session.wavHeader, output);
  TellExported(session, session.document.stem + ".wav", result, output);
}

void OnKeyDown(EditorSession& session, int virtualKey) {
  if (virtualKey < 0 || virtualKey >= VirtualKeyCount)
    return;
  KeyboardState& keyboard = session.input.keyboard;
  if (keyboard.down[virtualKey])
    return;  // the keyboard's auto-repeat
  keyboard.down[virtualKey] = true;
  if (KeypadKeyDown(session, virtualKey) || VariantsKeyDown(session, virtualKey))
    return;
  switch (virtualKey) {
    case keys::Enter:
    case keys::A:
      PlayAll(session);
      break;
    case keys::Shift:
      keyboard.shift = true;
      break;
    case keys::Ctrl:
      keyboard.ctrl = true;
      break;
    case keys::Alt:
      keyboard.alt = true;
      break;
    case keys::Delete:
      DeleteSelected(session.document);
      break;
    case keys::S:
      // Ctrl+Shift+S alone of the combinations with S is Save As; S plays solo with or without the others.
      if (keyboard.ctrl && keyboard.shift && !keyboard.alt) {
        OpenSaveAs(session);
      } else {
        PlaySolo(session);
      }
      break;
    case keys::W:
      ExportCurrentWav(session);
      break;
    case keys::F4:
      if (keyboard.alt)
        RequestQuit(session);
      break;
    case keys::F1:
      OpenHelp(session);
      break;
    case keys::Escape:
      CancelMatch(session);
      break;
    case keys::P:
      if (!keyboard.ctrl && !keyboard.alt)
        TogglePlayOnChange(session);
      break;
    case keys::G:
      if (!keyboard.ctrl && !keyboard.alt)
        ToggleSpectrogram(session);
      break;
    default:
      EditingKeyDown(session, virtualKey);
      break;
  }
}

void OnKeyUp(EditorSession& session, int virtualKey) {
  if (virtualKey < 0 || virtualKey >= VirtualKeyCount)
    return;
  KeyboardState& keyboard = session.input.keyboard;
  keyboard.down[virtualKey] = false;
  if (virtualKey == keys::Shift)
    keyboard.shift = false;
  if (virtualKey == keys::Ctrl)
    keyboard.ctrl = false;
  if (virtualKey == keys::Alt)
    keyboard.alt = false;
}

void OnButtonRelease(EditorSession& session) {
  EndTransientDrags(session);
  EndCanvasMove(session);
  EndIconDrag(session);
  CanvasEditing& canvas = session.interaction.canvas;
  if (canvas.reorderNeeded) {
    RebuildOrder(session.document);
    canvas.reorderNeeded = false;
  }
  SliderState& slider = session.interaction.slider;
  slider.dragging = false;
  slider.columnMark.fill(0);
  if (ReleasePlayButtons(session))
    return;
  ReleaseFileButtons(session);
}

}  // namespace korvane
