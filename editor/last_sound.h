// The sound last played, as the editor shows it: its levels beside the waveform (sample peak, true
// peak and loudness, measured as `korvane info` measures the exported file) with a warning when it
// clips, its spectrogram in place of the waveform while that view is on, and where it ends, for the
// playhead.
#pragma once

#include <string>

#include "editor/surface.h"
#include "formats/output_analysis.h"

namespace korvane {

struct EditorSession;

struct LastSound {
  bool onCanvas = false;  // the canvas's background shows the last mix
  int end = 0;            // one past its last sample that is not silent; 0 for silence
  OutputLevels levels;
  bool spectrogramShown = false;  // the view: the canvas's background is the spectrogram
};

// The last mix was drawn behind the canvas (or the background was cleared).
void NoteMixShown(EditorSession& session, const int16_t* output);
void NoteMixCleared(EditorSession& session);
// The mix just started playing: its levels are measured, and its spectrogram drawn when the view
// is on. Runs once the sound is playing, so that none of it delays the sound.
void MeasureLastSound(EditorSession& session);
// The spectrogram view on or off; the background follows at once.
void ToggleSpectrogram(EditorSession& session);

// The levels as the canvas shows them, e.g. "peak -0.4 dBFS  true -0.1 dBTP  -14.2 LUFS".
std::string LevelsText(const OutputLevels& levels);
// The levels in the top right corner of the canvas's background, beside the waveform they measure.
void DrawLevels(EditorSession& session);

}  // namespace korvane
