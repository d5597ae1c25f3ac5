// Keys and the play and export commands.
#include "document/wav_export.h"
#include "editor/editor.h"
#include "engine/render.h"

namespace korvane {

namespace {

// Stop, mix what changed, show the new waveform, and play the two seconds from their beginning.
void Play(Editor& editor, SoundDocument& document, Engine& engine) {
  if (editor.playback)
    editor.playback->StopPlayback();
  RenderAndMix(document, engine);
  ComposeCanvas(editor, document);
  RedrawFrame(editor, document);
  PresentFrame(editor);
  if (editor.playback)
    editor.playback->StartPlayback();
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
  // Failures stay silent in the editor: a silent output writes nothing, an unwritable path is skipped.
  ExportWav(document, editor.wavHeader, engine.pcmBuffer.data());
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
    default:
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
  (void)engine;
  // Every drag ends at a release; a band that was drawn is taken off the canvas.
  CanvasEditing& canvas = editor.canvas;
  const bool bandWasActive = canvas.bandState != BandIdle;
  canvas.bandState = BandIdle;
  canvas.dragMode = NoDrag;
  canvas.movePending = false;
  canvas.copyPreview = false;
  editor.transport.boxDrag = false;
  editor.slider.dragging = false;
  editor.slider.columnMark.fill(0);
  if (bandWasActive) {
    ComposeCanvas(editor, document);
    RedrawFrame(editor, document);
  }
}

}  // namespace korvane
