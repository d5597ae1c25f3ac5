// Keys and button releases: play, solo play, export, save, delete, the end of a drag, quitting.
#include "document/kinds.h"
#include "document/parameter_file.h"
#include "document/wav_export.h"
#include "editor/editor.h"
#include "editor/notices.h"
#include "editor/recovery.h"
#include "engine/render.h"

namespace korvane {

namespace {

// Stop, mix what changed, show the new waveform, and play the two seconds from their beginning.
void Play(Editor& editor, SoundDocument& document, Engine& engine) {
  if (editor.playback)
    editor.playback->StopPlayback();
  RenderAndMix(document, engine);
  NoteRenderings(editor.renderings, document);
  ComposeCanvas(editor, document);
  RedrawFrame(editor, document);
  PresentFrame(editor);
  if (editor.playback)
    editor.playback->StartPlayback();
  editor.hasPlayed = true;
  FollowPlayback(editor);
}

// A band that was drawn is taken off the canvas; the transport box stays where it was let go.
void EndTransientDrags(Editor& editor, const SoundDocument& document) {
  CanvasEditing& canvas = editor.canvas;
  editor.transport.boxDrag = false;
  const bool bandWasStarted = canvas.bandState != BandIdle;
  canvas.bandState = BandIdle;
  if (bandWasStarted) {
    ComposeCanvas(editor, document);
    RedrawFrame(editor, document);
  }
}

// Below this row the pointer is over the parameter panel: the moved selection is thrown away there.
constexpr int DiscardBelowY = 360;

void EndCanvasMove(Editor& editor, SoundDocument& document) {
  CanvasEditing& canvas = editor.canvas;
  if (canvas.dragMode == MoveDrag) {
    if (canvas.copyPreview) {
      // The preview goes before the canvas is drawn again: the copies stand where it was shown.
      canvas.copyPreview = false;
      if (document.count >= MaxElements)
        ShowNotice(editor, FullNotice);  // moved, not copied
      DuplicateSelected(document, canvas.saved);
      ComposeCanvas(editor, document);
      RedrawFrame(editor, document);
    } else if (editor.pointer.y > DiscardBelowY) {
      DeleteSelected(document);
    }
  }
  canvas.dragMode = NoDrag;
  canvas.movePending = false;
  canvas.copyPreview = false;
}

// A palette icon let go over the canvas becomes a new element there, with its kind's sound.
void EndIconDrag(Editor& editor, SoundDocument& document) {
  PaletteState& palette = editor.palette;
  const int kind = palette.draggedIcon;
  if (kind < Swing || kind > Eq)
    return;
  palette.position = palette.home;
  palette.picked.fill(false);
  palette.draggedIcon = 0;
  const int x = editor.pointer.x, y = editor.pointer.y;
  if (OverCanvasArea(editor.layout, x, y)) {
    if (document.count < MaxElements) {
      const int before = document.count;
      AddElement(document, kind, x - editor.layout.contentX, y - CanvasTop);
      if (document.count > before)
        ApplyKindDefaults(document, document.count - 1);
    }
    ComposeCanvas(editor, document);
  }
  RedrawFrame(editor, document);
}

// A release over the button completes its command.
bool ReleasedOver(const Editor& editor, Control button) {
  return PlaceOf(editor, {button}).reach.Contains(editor.pointer.x, editor.pointer.y);
}

// Returns whether a play command ran, which ends the release.
bool ReleasePlayButtons(Editor& editor, SoundDocument& document, Engine& engine) {
  auto& state = editor.transport.buttonState;
  const bool play = state[PlayButton] != 0, solo = state[SoloButton] != 0;
  if (!play && !solo)
    return false;
  state[PlayButton] = state[SoloButton] = 0;
  DrawTransport(editor);
  PresentFrame(editor);
  if (document.count < 1)
    return false;
  if (play && ReleasedOver(editor, Control::Play)) {
    PlayAll(editor, document, engine);
    return true;
  }
  if (solo && ReleasedOver(editor, Control::Solo)) {
    PlaySolo(editor, document, engine);
    return true;
  }
  return false;
}

void SaveDocument(Editor& editor, const SoundDocument& document, bool asCopy) {
  const SaveResult result = SaveParameterFile(document, asCopy);
  TellSaved(editor, document.stem + (asCopy ? "_copy" : "") + ".krva", result);
  if (result == SaveResult::Written && !asCopy) {
    MarkDocumentSaved(editor, document);
    RecoveryAfterChange(editor);  // the recovery file goes: the file holds the work now
  }
}

void ReleaseFileButtons(Editor& editor, const SoundDocument& document, const Engine& engine) {
  auto& state = editor.transport.buttonState;
  const bool save = state[SaveButton] != 0, exportWav = state[ExportButton] != 0;
  if (!save && !exportWav)
    return;
  if (document.count >= 1) {
    // Failures stay silent: an unwritable place keeps whatever file was there.
    if (save && ReleasedOver(editor, Control::Save))
      SaveDocument(editor, document, editor.keyboard.ctrl);
    if (exportWav && ReleasedOver(editor, Control::Export))
      ExportCurrentWav(editor, document, engine);
  }
  state[SaveButton] = state[ExportButton] = 0;
  DrawTransport(editor);
  PresentFrame(editor);
}

}  // namespace

void PlayAll(Editor& editor, SoundDocument& document, Engine& engine) {
  if (document.soloMode)
    document.mixStale = true;
  document.soloMode = false;
  Play(editor, document, engine);
}

void PlaySolo(Editor& editor, SoundDocument& document, Engine& engine) {
  if (!document.soloMode)
    document.mixStale = true;
  document.soloMode = true;
  Play(editor, document, engine);
}

void ExportCurrentWav(Editor& editor, const SoundDocument& document, const Engine& engine) {
  // A silent output writes nothing and an unwritable path is skipped; the title strip says which.
  const ExportResult result = ExportWav(document, editor.wavHeader, engine.pcmBuffer.data());
  TellExported(editor, document.stem + ".wav", result, engine.pcmBuffer.data());
}

void OnKeyDown(Editor& editor, SoundDocument& document, Engine& engine, int virtualKey) {
  if (virtualKey < 0 || virtualKey >= VirtualKeyCount)
    return;
  KeyboardState& keyboard = editor.keyboard;
  if (keyboard.down[virtualKey])
    return;  // the keyboard's auto-repeat
  keyboard.down[virtualKey] = true;
  switch (virtualKey) {
    case keys::Enter:
    case keys::A:
      PlayAll(editor, document, engine);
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
      DeleteSelected(document);
      break;
    case keys::S:
      PlaySolo(editor, document, engine);
      break;
    case keys::W:
      ExportCurrentWav(editor, document, engine);
      break;
    case keys::F4:
      if (keyboard.alt)
        editor.running = false;
      break;
    case keys::F1:
      OpenHelp(editor);
      break;
    default:
      EditingKeyDown(editor, document, engine, virtualKey);
      break;
  }
}

void OnKeyUp(Editor& editor, int virtualKey) {
  if (virtualKey < 0 || virtualKey >= VirtualKeyCount)
    return;
  KeyboardState& keyboard = editor.keyboard;
  keyboard.down[virtualKey] = false;
  if (virtualKey == keys::Shift)
    keyboard.shift = false;
  if (virtualKey == keys::Ctrl)
    keyboard.ctrl = false;
  if (virtualKey == keys::Alt)
    keyboard.alt = false;
}

void OnButtonRelease(Editor& editor, SoundDocument& document, Engine& engine) {
  EndTransientDrags(editor, document);
  EndCanvasMove(editor, document);
  EndIconDrag(editor, document);
  if (editor.canvas.reorderNeeded) {
    RebuildOrder(document);
    editor.canvas.reorderNeeded = false;
  }
  editor.slider.dragging = false;
  editor.slider.columnMark.fill(0);
  if (ReleasePlayButtons(editor, document, engine))
    return;
  ReleaseFileButtons(editor, document, engine);
}

}  // namespace korvane
