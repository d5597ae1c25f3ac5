// A picture of a sound for a README or a review: its waveform above its spectrogram (log frequency,
// colour in dB), time in milliseconds along both.
#pragma once

#include <string>
#include <vector>

#include "formats/rgb_image.h"

namespace korvane {

// The picture's fixed geometry: every plot is the same size, its columns spread over the sound.
struct PlotLayout {
  static constexpr int Width = 960;
  static constexpr int Height = 560;
  static constexpr int PlotLeft = 70;    // first column of the waveform and the spectrogram
  static constexpr int PlotWidth = 800;  // columns, the sound's duration spread over them
  static constexpr int WaveTop = 34;
  static constexpr int WaveHeight = 140;  // rows, full scale at both edges
  static constexpr int SpectrumTop = 196;
  static constexpr int SpectrumHeight = 300;
  static constexpr int ColourBarLeft = 886;
  static constexpr int ColourBarWidth = 14;
};

constexpr double PlotFloorDb = -100;  // the spectrogram's colour scale: −100 … 0 dB of a full-scale sine
constexpr double PlotLowestHz = 20;

// The colour of a level on the spectrogram's scale; everything at or below the floor is its darkest.
Rgb SpectrogramColour(double decibels);
// What a waveform column shows where the sound has something.
Rgb WaveformColour();

// Draws `mono` (full scale ±1.0) at `rate`; `title` goes above the waveform.
RgbImage DrawSoundPlot(const std::vector<double>& mono, int rate, const std::string& title);

}  // namespace korvane
