// A picture of a sound for a README or a review: its waveform above its spectrogram (log frequency,
// colour in dB), time in milliseconds along both.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "formats/audio_reading.h"
#include "formats/audio_signal.h"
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

// The plot's spectrogram alone, `width` columns over the sound and `height` rows over log frequency
// (the floor's colour for silence).
RgbImage DrawSpectrogram(const std::vector<double>& mono, int rate, int width, int height);

// Draws a sound fed to it in blocks, holding nothing of it but the columns' extremes and one
// spectrogram frame. The columns are spread over `samples`, the count of mono samples (full scale
// ±1.0) that will be fed; samples past it are left out.
class SoundPlotter {
 public:
  SoundPlotter(int64_t samples, int rate);
  ~SoundPlotter();
  SoundPlotter(const SoundPlotter&) = delete;
  SoundPlotter& operator=(const SoundPlotter&) = delete;

  void Add(const double* mono, std::size_t count);
  // The picture, with `title` above the waveform.
  RgbImage Finish(const std::string& title);

 private:
  struct Columns;
  std::unique_ptr<Columns> columns_;
};

// The title of a plot: the file's name, the length drawn (and, when only the first part of a longer
// recording is drawn, the whole length), the rate and the sample peak of what is drawn.
std::string PlotTitle(const std::string& file, int64_t drawnFrames, int64_t wholeFrames, int rate,
                      double peak);

// Draws a sound (its channels summed and divided by their count) under the title of `file`.
RgbImage DrawSoundPlot(const AudioSignal& signal, const std::string& file);

// Draws an audio file decoded block by block: at most its first LongestMeasuredSeconds. `drawnFrames`
// is how many frames were drawn (0: the file holds no sound). Not Read with a reason when the file
// cannot be read.
AudioReadResult PlotAudioFile(const std::string& path, RgbImage& image, int64_t& drawnFrames,
                              std::string& reason);

}  // namespace korvane
