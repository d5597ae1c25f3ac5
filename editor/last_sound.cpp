/*
 * Keeps the picture behind the canvas in step with the last mix: a waveform or a spectrogram, with
 * a line of levels painted into the same pixels. A newly shown mix first has its end recorded and
 * its old levels dropped; measuring comes as a separate, later step. Toggling the view redraws
 * from the session's PCM buffer and reuses the stored levels. Measuring and redrawing are skipped
 * while no mix is on the canvas.
 */
#include "editor/last_sound.h"

#include <cmath>
#include <cstdio>

#include "document/wav_export.h"
#include "editor/canvas.h"
#include "editor/frame.h"
#include "editor/greys.h"
#include "editor/session.h"

namespace korvane {

namespace {

constexpr Colour LevelsColour = greys::TitleText;
constexpr Colour ClipColour = Rgb(255, 84, 64);
constexpr Colour LevelsBack = greys::DarkFace;
constexpr int LevelsMargin = 4;
constexpr int LevelsTextHeight = 14;

// Infinity of either sign and NaN all read "-inf"; other values keep one decimal, so -14.23 gives
// "-14.2".
std::string Decibels(double value) {
  if (std::isinf(value) || std::isnan(value))
    return "-inf";
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", value);
  return text;
}

// False where there is no spectrum to draw (the browser's build has no FFTW).
bool DrawSpectrogramBackground(EditorSession& session) {
  const std::vector<uint32_t> pixels =
      OutputSpectrogram(session.engine.pcmBuffer.data(), CanvasWidth, CanvasHeight);
  // An empty result fails this test too, and the background is still untouched, so the caller can
  // draw the waveform instead.
  if (pixels.size() != session.view.canvasBackground.pixels.size())
    return false;
  session.view.canvasBackground.pixels.assign(pixels.begin(), pixels.end());
  return true;
}

// The background as the view wants it, from the last mix.
void RedrawBackground(EditorSession& session) {
  ClearCanvasBackground(session.view);
  if (!session.lastSound.spectrogramShown || !DrawSpectrogramBackground(session))
    DrawMixWaveform(session.view, session.engine.pcmBuffer.data());
  // Must come last: the spectrogram replaces every background pixel and would wipe the text.
  DrawLevels(session);
  MarkChanged(session, ChangedCanvas | ChangedFrame | ChangedScreen);
}

}  // namespace

void NoteMixShown(EditorSession& session, const int16_t* output) {
  LastSound& last = session.lastSound;
  last.onCanvas = true;
  int first = 0, lastSample = -1;
  last.end = FindTrimmedRange(output, first, lastSample) ? lastSample + 1 : 0;
  // The old figures belong to the previous mix and must not appear beside this one.
  last.levels = OutputLevels{};
}

void NoteMixCleared(EditorSession& session) {
  session.lastSound.onCanvas = false;
}

void MeasureLastSound(EditorSession& session) {
  LastSound& last = session.lastSound;
  if (!last.onCanvas)
    return;
  last.levels = MeasureOutputLevels(session.engine.pcmBuffer.data());
  if (last.spectrogramShown) {
    RedrawBackground(session);  // the levels with it
  } else {
    DrawLevels(session);
  }
}

void ToggleSpectrogram(EditorSession& session) {
  LastSound& last = session.lastSound;
  // Flips even with no mix on the canvas; the next measured mix then follows the new view.
  last.spectrogramShown = !last.spectrogramShown;
  if (last.onCanvas)
    RedrawBackground(session);
}

std::string LevelsText(const OutputLevels& levels) {
  if (!levels.measured)
    return levels.fullScaleSamples > 0 ? "" : "silent";
  const LoudnessFigures& f = levels.figures;
  return "peak " + Decibels(f.samplePeakDbfs) + " dBFS  true " + Decibels(f.truePeakDbtp) + " dBTP  " +
         Decibels(f.integratedLufs) + " LUFS";
}

void DrawLevels(EditorSession& session) {
  const LastSound& last = session.lastSound;
  if (!last.onCanvas || !session.ports.text)
    return;
  const OutputLevels& levels = last.levels;
  if (!levels.measured && levels.fullScaleSamples == 0)
    return;  // silence, or no meter (the browser)
  std::string text = LevelsText(levels);
  if (levels.Clips())
    text = "CLIP " + std::to_string(levels.fullScaleSamples) + " at full scale  " + text;
  TextRenderer& font = *session.ports.text;
  const int width = font.MeasureText(text);
  // Right-aligned: a text 300 wide starts at 492, and its box covers 488 to 795, four pixels short
  // of the canvas edge.
  const int x = CanvasWidth - width - 2 * LevelsMargin;
  const int y = LevelsMargin;
  Surface& background = session.view.canvasBackground;
  FillBox(background, x - LevelsMargin, y - 1, width + 2 * LevelsMargin, LevelsTextHeight, LevelsBack);
  font.DrawText(background, x, y, text, levels.Clips() ? ClipColour : LevelsColour, width);
  MarkChanged(session, ChangedCanvas | ChangedFrame | ChangedScreen);
}

}  // namespace korvane
