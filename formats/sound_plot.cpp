/*
 * Draws a mono signal as one picture: a waveform above a spectrogram, with axes and a colour bar.
 * DrawSoundPlot creates the image and passes it to one drawing function after another, which share
 * no state but the image and the layout constants. Waveform and spectrogram both divide the sound
 * evenly over the same columns, so one time axis serves both. The spectrogram's rows are spaced
 * logarithmically in frequency, and its levels pass through SpectrogramColour, which the colour
 * bar uses too, so the bar is a true key to the picture.
 */
#include "formats/sound_plot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "formats/loudness.h"
#include "formats/plot_font.h"
#include "formats/spectrum.h"

namespace korvane {

namespace {

using Layout = PlotLayout;

constexpr Rgb Background{23, 24, 28};
constexpr Rgb PanelBackground{12, 13, 16};
constexpr Rgb GuideLine{46, 48, 56};
constexpr Rgb TextColour{206, 208, 214};
constexpr Rgb FaintText{140, 144, 154};
constexpr Rgb Waveform{94, 200, 240};

constexpr int SpectrumFrameLength = 1024;      // 23 ms at 44.1 kHz: short enough for attacks
constexpr int SpectrumTransformLength = 4096;  // zero-padded, so that low rows interpolate finely
constexpr int TickLength = 4;
constexpr int MostTimeTicks = 10;

// Our colour ramp from the floor to full scale: night blue, sea green, leaf, straw, white.
struct ColourStop {
  double position;  // 0 at the floor, 1 at 0 dB
  Rgb colour;
};
// Positions must rise from 0 to 1 without repeats, because SpectrogramColour divides by the
// distance between neighbours.
constexpr ColourStop Ramp[] = {
    {0.00, {6, 7, 14}},     {0.22, {16, 34, 92}},   {0.45, {18, 122, 138}},
    {0.68, {132, 200, 74}}, {0.86, {250, 222, 80}}, {1.00, {255, 255, 255}},
};

// The difference is taken as int, so falling values work too: halfway from 138 to 74 gives 106.
uint8_t Blend(uint8_t a, uint8_t b, double t) {
  return static_cast<uint8_t>(std::lround(a + (b - a) * t));
}

std::string Formatted(const char* format, double value) {
  char text[48];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

// The sample range [first, end) that column `column` stands for; at least one sample when any exist.
void ColumnRange(std::size_t count, int column, std::size_t& first, std::size_t& end) {
  // Each column ends where the next begins, so with at least as many samples as columns none is
  // skipped or drawn twice. With fewer, neighbouring columns share a sample.
  first = count * static_cast<std::size_t>(column) / Layout::PlotWidth;
  end = count * static_cast<std::size_t>(column + 1) / Layout::PlotWidth;
  if (end <= first && first < count)
    end = first + 1;
}

int WaveRow(double sample) {
  // Full scale meets the panel's edges: 1 gives WaveTop, -1 gives WaveTop + WaveHeight - 1.
  // Samples beyond full scale are drawn at the edge.
  const double half = (Layout::WaveHeight - 1) / 2.0;
  const double clamped = std::clamp(sample, -1.0, 1.0);
  return Layout::WaveTop + static_cast<int>(std::lround(half - clamped * half));
}

void DrawWaveform(RgbImage& image, const std::vector<double>& mono) {
  image.FillBox(Layout::PlotLeft, Layout::WaveTop, Layout::PlotWidth, Layout::WaveHeight, PanelBackground);
  const int centre = WaveRow(0);
  for (int x = 0; x < Layout::PlotWidth; ++x)
    image.Set(Layout::PlotLeft + x, centre, GuideLine);
  for (int column = 0; column < Layout::PlotWidth; ++column) {
    std::size_t first = 0, end = 0;
    ColumnRange(mono.size(), column, first, end);
    if (first >= end)
      continue;
    // Drawing from the lowest to the highest sample keeps even a peak one sample wide visible.
    const auto [low, high] = std::minmax_element(mono.begin() + static_cast<std::ptrdiff_t>(first),
                                                 mono.begin() + static_cast<std::ptrdiff_t>(end));
    if (*low == 0 && *high == 0)
      continue;  // silence leaves the column as it is
    // Rows grow downwards, so the higher sample has the smaller row.
    for (int row = WaveRow(*high); row <= WaveRow(*low); ++row)
      image.Set(Layout::PlotLeft + column, row, Waveform);
  }
  DrawLabel(image, Layout::PlotLeft - 8 - LabelWidth("+1"), Layout::WaveTop, "+1", FaintText);
  DrawLabel(image, Layout::PlotLeft - 8 - LabelWidth("0"), centre - 3, "0", FaintText);
  DrawLabel(image, Layout::PlotLeft - 8 - LabelWidth("-1"),
            Layout::WaveTop + Layout::WaveHeight - GlyphHeight, "-1", FaintText);
}

double RowFrequency(double row, double highestHz) {
  // Row 0 gives highestHz and row SpectrumHeight gives PlotLowestHz; equal steps between them
  // divide the frequency by equal factors.
  const double fromTop = row / Layout::SpectrumHeight;
  return PlotLowestHz * std::pow(highestHz / PlotLowestHz, 1 - fromTop);
}

// The level a row shows: the loudest bin within its band, or, where the band is narrower than a bin,
// the level between the two nearest bins.
double RowLevel(const std::vector<double>& magnitudes, int row, double binHz, double highestHz) {
  const double top = RowFrequency(row, highestHz), bottom = RowFrequency(row + 1, highestHz);
  const std::size_t firstBin = static_cast<std::size_t>(std::ceil(bottom / binHz));
  const std::size_t lastBin =
      std::min(static_cast<std::size_t>(std::floor(top / binHz)), magnitudes.size() - 1);
  double magnitude = 0;
  // At 44100 Hz a bin is about 10.77 Hz wide. A band from 100 to 101 Hz gives firstBin 10 and
  // lastBin 9, so it holds no bin; its geometric middle lies at position 9.33, and bins 9 and 10
  // are mixed about 2 to 1.
  if (firstBin <= lastBin) {
    for (std::size_t bin = firstBin; bin <= lastBin; ++bin)
      magnitude = std::max(magnitude, magnitudes[bin]);
  } else {
    const double position = std::sqrt(top * bottom) / binHz;
    // At most the second-last bin, so that below + 1 still exists.
    const std::size_t below = std::min(static_cast<std::size_t>(position), magnitudes.size() - 2);
    const double t = position - static_cast<double>(below);
    magnitude = magnitudes[below] * (1 - t) + magnitudes[below + 1] * t;
  }
  return DecibelsOf(magnitude);
}

void DrawSpectrogram(RgbImage& image, const std::vector<double>& mono, int rate) {
  SpectrumAnalyser analyser(SpectrumFrameLength, SpectrumTransformLength);
  const double binHz = static_cast<double>(rate) / SpectrumTransformLength;
  const double highestHz = rate / 2.0;
  const long count = static_cast<long>(mono.size());
  for (int column = 0; column < Layout::PlotWidth; ++column) {
    // The half places the transform on the middle of the column's time span.
    const long centre = static_cast<long>((column + 0.5) * static_cast<double>(count) / Layout::PlotWidth);
    const std::vector<double>& magnitudes = analyser.MagnitudesAt(mono.data(), count, centre);
    for (int row = 0; row < Layout::SpectrumHeight; ++row) {
      image.Set(Layout::PlotLeft + column, Layout::SpectrumTop + row,
                SpectrogramColour(RowLevel(magnitudes, row, binHz, highestHz)));
    }
  }
}

void DrawFrequencyAxis(RgbImage& image, int rate) {
  static const double Marks[] = {50, 100, 200, 500, 1000, 2000, 5000, 10000, 20000};
  const double highestHz = rate / 2.0;
  for (double hz : Marks) {
    // At a rate of 8000 Hz the scale ends at 4000 Hz, so the marks from 5000 up are left out.
    if (hz >= highestHz)
      continue;
    // RowFrequency solved for the row, so the marks line up with the spectrogram.
    const double fromTop = 1 - std::log(hz / PlotLowestHz) / std::log(highestHz / PlotLowestHz);
    const int y = Layout::SpectrumTop + static_cast<int>(std::lround(fromTop * Layout::SpectrumHeight));
    image.FillBox(Layout::PlotLeft - TickLength, y, TickLength, 1, FaintText);
    const std::string label = hz >= 1000 ? Formatted("%.0fk", hz / 1000) : Formatted("%.0f", hz);
    DrawLabel(image, Layout::PlotLeft - TickLength - 4 - LabelWidth(label), y - 3, label, FaintText);
  }
  DrawLabel(image, Layout::PlotLeft - 8 - LabelWidth("Hz"), Layout::SpectrumTop - 14, "Hz", TextColour);
}

// A round step (1, 2 or 5 times a power of ten) that gives at most MostTimeTicks ticks.
double TimeStep(double milliseconds) {
  for (double decade = 0.1;; decade *= 10) {
    for (double factor : {1.0, 2.0, 5.0}) {
      if (milliseconds / (decade * factor) <= MostTimeTicks)
        return decade * factor;
    }
  }
}

void DrawTimeAxis(RgbImage& image, double milliseconds) {
  const int axisTop = Layout::SpectrumTop + Layout::SpectrumHeight;
  // Below 1 ms the step stays at 0.1 ms, and an empty sound gets the tick at 0 alone.
  const double step = TimeStep(std::max(milliseconds, 1.0));
  // The tiny allowance keeps the last tick when repeated addition lands just past the end.
  for (double t = 0; t <= milliseconds + 1e-9; t += step) {
    const int x = Layout::PlotLeft +
                  static_cast<int>(std::lround(t / std::max(milliseconds, 1e-9) * Layout::PlotWidth));
    image.FillBox(x, axisTop, 1, TickLength, FaintText);
    image.FillBox(x, Layout::WaveTop + Layout::WaveHeight, 1, TickLength, FaintText);
    const std::string label = Formatted(step < 1 ? "%.1f" : "%.0f", t);
    DrawLabel(image, x - LabelWidth(label) / 2, axisTop + TickLength + 3, label, FaintText);
  }
  const std::string title = "time (ms)";
  DrawLabel(image, Layout::PlotLeft + (Layout::PlotWidth - LabelWidth(title)) / 2, axisTop + 26, title,
            TextColour);
}

void DrawColourBar(RgbImage& image) {
  for (int row = 0; row < Layout::SpectrumHeight; ++row) {
    // The level falls evenly from 0 dB in the top row to PlotFloorDb in the bottom one; the ticks
    // below invert this to find their rows.
    const double decibels = PlotFloorDb * row / (Layout::SpectrumHeight - 1);
    image.FillBox(Layout::ColourBarLeft, Layout::SpectrumTop + row, Layout::ColourBarWidth, 1,
                  SpectrogramColour(decibels));
  }
  for (int level = 0; level >= PlotFloorDb; level -= 20) {
    const int y = Layout::SpectrumTop +
                  static_cast<int>(std::lround(level / PlotFloorDb * (Layout::SpectrumHeight - 1)));
    const int right = Layout::ColourBarLeft + Layout::ColourBarWidth;
    image.FillBox(right, y, TickLength, 1, FaintText);
    DrawLabel(image, right + TickLength + 3, y - 3, std::to_string(level), FaintText);
  }
  DrawLabel(image, Layout::ColourBarLeft, Layout::SpectrumTop - 14, "dB", TextColour);
}

}  // namespace

Rgb SpectrogramColour(double decibels) {
  // Levels under the floor, minus infinity included, take the first colour, and levels above 0 dB
  // the last.
  const double position = std::clamp((decibels - PlotFloorDb) / -PlotFloorDb, 0.0, 1.0);
  for (std::size_t k = 1; k < std::size(Ramp); ++k) {
    if (position <= Ramp[k].position) {
      // Position 0.11 lies halfway between the stops at 0 and 0.22, which gives the colour 11, 21,
      // 53.
      const double t = (position - Ramp[k - 1].position) / (Ramp[k].position - Ramp[k - 1].position);
      const Rgb a = Ramp[k - 1].colour, b = Ramp[k].colour;
      return Rgb{Blend(a.r, b.r, t), Blend(a.g, b.g, t), Blend(a.b, b.b, t)};
    }
  }
  // The last stop stands at 1 and the position is clamped to 1, so only a level that is not a
  // number gets here.
  return Ramp[std::size(Ramp) - 1].colour;
}

Rgb WaveformColour() {
  return Waveform;
}

RgbImage DrawSoundPlot(const std::vector<double>& mono, int rate, const std::string& title) {
  RgbImage image(Layout::Width, Layout::Height, Background);
  const double milliseconds = rate > 0 ? 1000.0 * static_cast<double>(mono.size()) / rate : 0;
  DrawLabel(image, Layout::PlotLeft, 10, title, TextColour);
  DrawWaveform(image, mono);
  DrawSpectrogram(image, mono, rate);
  DrawFrequencyAxis(image, rate);
  DrawTimeAxis(image, milliseconds);
  DrawColourBar(image);
  return image;
}

}  // namespace korvane
