#include "formats/sound_plot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <new>
#include <optional>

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

void DrawWaveformPanel(RgbImage& image) {
  image.FillBox(Layout::PlotLeft, Layout::WaveTop, Layout::PlotWidth, Layout::WaveHeight, PanelBackground);
  const int centre = WaveRow(0);
  for (int x = 0; x < Layout::PlotWidth; ++x)
    image.Set(Layout::PlotLeft + x, centre, GuideLine);
}

void DrawWaveformLabels(RgbImage& image) {
  const int centre = WaveRow(0);
  DrawLabel(image, Layout::PlotLeft - 8 - LabelWidth("+1"), Layout::WaveTop, "+1", FaintText);
  DrawLabel(image, Layout::PlotLeft - 8 - LabelWidth("0"), centre - 3, "0", FaintText);
  DrawLabel(image, Layout::PlotLeft - 8 - LabelWidth("-1"),
            Layout::WaveTop + Layout::WaveHeight - GlyphHeight, "-1", FaintText);
}

double RowFrequency(double row, double highestHz, int height = Layout::SpectrumHeight) {
  const double fromTop = row / height;
  return PlotLowestHz * std::pow(highestHz / PlotLowestHz, 1 - fromTop);
}

// The level a row shows: the loudest bin within its band, or, where the band is narrower than a bin,
// the level between the two nearest bins.
double RowLevel(const std::vector<double>& magnitudes, int row, double binHz, double highestHz,
                int height = Layout::SpectrumHeight) {
  const double top = RowFrequency(row, highestHz, height), bottom = RowFrequency(row + 1, highestHz, height);
  const std::size_t firstBin = static_cast<std::size_t>(std::ceil(bottom / binHz));
  const std::size_t lastBin =
      std::min(static_cast<std::size_t>(std::floor(top / binHz)), magnitudes.size() - 1);
  double magnitude = 0;
  if (firstBin <= lastBin) {
    for (std::size_t bin = firstBin; bin <= lastBin; ++bin)
      magnitude = std::max(magnitude, magnitudes[bin]);
  } else {
    const double position = std::sqrt(top * bottom) / binHz;
    const std::size_t below = std::min(static_cast<std::size_t>(position), magnitudes.size() - 2);
    const double t = position - static_cast<double>(below);
    magnitude = magnitudes[below] * (1 - t) + magnitudes[below + 1] * t;
  }
  return DecibelsOf(magnitude);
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

RgbImage DrawSpectrogram(const std::vector<double>& mono, int rate, int width, int height) {
  RgbImage image(width, height, SpectrogramColour(PlotFloorDb));
  if (rate <= 0 || mono.empty())
    return image;
  SpectrumAnalyser analyser(SpectrumFrameLength, SpectrumTransformLength);
  const double binHz = static_cast<double>(rate) / SpectrumTransformLength;
  const double highestHz = rate / 2.0;
  const long count = static_cast<long>(mono.size());
  for (int column = 0; column < width; ++column) {
    const long centre = static_cast<long>((column + 0.5) * static_cast<double>(count) / width);
    const std::vector<double>& magnitudes = analyser.MagnitudesAt(mono.data(), count, centre);
    for (int row = 0; row < height; ++row)
      image.Set(column, row, SpectrogramColour(RowLevel(magnitudes, row, binHz, highestHz, height)));
  }
  return image;
}

Rgb WaveformColour() {
  return Waveform;
}

// [SECTION] The plotter

// What the plot keeps of the sound while it is fed: each waveform column's extremes, and the samples
// that the next spectrogram columns' frames still need.
struct SoundPlotter::Columns {
  Columns(int64_t samples, int sampleRate)
      : image(Layout::Width, Layout::Height, Background),
        count(static_cast<std::size_t>(std::max<int64_t>(samples, 0))),
        rate(sampleRate),
        analyser(SpectrumFrameLength, SpectrumTransformLength) {
    DrawWaveformPanel(image);
  }

  // The sample at the centre of a spectrogram column's frame.
  long Centre(int column) const {
    return static_cast<long>((column + 0.5) * static_cast<double>(count) / Layout::PlotWidth);
  }
  // The first sample a column's frame reads.
  std::size_t FrameStart(int column) const {
    return static_cast<std::size_t>(std::max<long>(0, Centre(column) - SpectrumFrameLength / 2));
  }
  // The samples a column's frame needs before it can be drawn.
  std::size_t FrameReach(int column) const {
    return std::min(count,
                    static_cast<std::size_t>(std::max<long>(0, Centre(column) + SpectrumFrameLength / 2)));
  }

  // Every column whose range holds sample `at` takes it: one column where there are more samples than
  // columns, several where there are fewer.
  void AddToWaveform(std::size_t at, double sample) {
    if (std::isnan(sample))
      return;  // a sample that is no number cannot be drawn
    std::size_t first = 0, end = 0;
    for (;;) {
      ColumnRange(count, waveColumn, first, end);
      if (end > at || waveColumn == Layout::PlotWidth - 1)
        break;
      ++waveColumn;
    }
    for (int column = waveColumn; column < Layout::PlotWidth; ++column) {
      ColumnRange(count, column, first, end);
      if (first > at)
        break;
      if (at >= end)
        continue;
      Extremes& extremes = waveform[static_cast<std::size_t>(column)];
      extremes.low = extremes.seen ? std::min(extremes.low, sample) : sample;
      extremes.high = extremes.seen ? std::max(extremes.high, sample) : sample;
      extremes.seen = true;
    }
  }

  void DrawSpectrogramColumn(int column) {
    const double binHz = static_cast<double>(rate) / SpectrumTransformLength;
    const double highestHz = rate / 2.0;
    const long held = static_cast<long>(std::min(pending.size(), count - pendingFirst));
    const std::vector<double>& magnitudes =
        analyser.MagnitudesAt(pending.data(), held, Centre(column) - static_cast<long>(pendingFirst));
    for (int row = 0; row < Layout::SpectrumHeight; ++row) {
      image.Set(Layout::PlotLeft + column, Layout::SpectrumTop + row,
                SpectrogramColour(RowLevel(magnitudes, row, binHz, highestHz)));
    }
  }

  // Draws every spectrogram column whose frame has come whole, and forgets the samples no later
  // column reads.
  void DrawReadySpectrogramColumns(bool ended) {
    while (spectrumColumn < Layout::PlotWidth && (ended || received >= FrameReach(spectrumColumn)))
      DrawSpectrogramColumn(spectrumColumn++);
    const std::size_t keepFrom = spectrumColumn < Layout::PlotWidth ? FrameStart(spectrumColumn) : received;
    if (keepFrom > pendingFirst) {
      const std::size_t dropped = std::min(keepFrom - pendingFirst, pending.size());
      pending.erase(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(dropped));
      pendingFirst += dropped;
    }
  }

  void DrawWaveformColumns() {
    for (int column = 0; column < Layout::PlotWidth; ++column) {
      const Extremes& extremes = waveform[static_cast<std::size_t>(column)];
      if (!extremes.seen || (extremes.low == 0 && extremes.high == 0))
        continue;  // silence leaves the column as it is
      for (int row = WaveRow(extremes.high); row <= WaveRow(extremes.low); ++row)
        image.Set(Layout::PlotLeft + column, row, Waveform);
    }
  }

  struct Extremes {
    double low = 0, high = 0;
    bool seen = false;
  };

  RgbImage image;
  std::size_t count;
  int rate;
  SpectrumAnalyser analyser;
  Extremes waveform[Layout::PlotWidth];
  int waveColumn = 0;           // the first column that may still take samples
  int spectrumColumn = 0;       // the next spectrogram column to draw
  std::vector<double> pending;  // the samples from pendingFirst on
  std::size_t pendingFirst = 0;
  std::size_t received = 0;
};

SoundPlotter::SoundPlotter(int64_t samples, int rate) : columns_(std::make_unique<Columns>(samples, rate)) {}

SoundPlotter::~SoundPlotter() = default;

void SoundPlotter::Add(const double* mono, std::size_t count) {
  Columns& columns = *columns_;
  count = std::min(count, columns.count - columns.received);
  for (std::size_t i = 0; i < count; ++i)
    columns.AddToWaveform(columns.received + i, mono[i]);
  columns.pending.insert(columns.pending.end(), mono, mono + count);
  columns.received += count;
  columns.DrawReadySpectrogramColumns(false);
}

RgbImage SoundPlotter::Finish(const std::string& title) {
  Columns& columns = *columns_;
  columns.DrawReadySpectrogramColumns(true);
  columns.DrawWaveformColumns();
  RgbImage& image = columns.image;
  const double milliseconds =
      columns.rate > 0 ? 1000.0 * static_cast<double>(columns.count) / columns.rate : 0;
  DrawLabel(image, Layout::PlotLeft, 10, title, TextColour);
  DrawWaveformLabels(image);
  DrawFrequencyAxis(image, columns.rate);
  DrawTimeAxis(image, milliseconds);
  DrawColourBar(image);
  return std::move(image);
}

// [SECTION] Plots of whole sounds and of files

std::string PlotTitle(const std::string& file, int64_t drawnFrames, int64_t wholeFrames, int rate,
                      double peak) {
  const std::size_t slash = file.find_last_of('/');
  const std::string name = file.substr(slash == std::string::npos ? 0 : slash + 1);
  const auto milliseconds = [rate](int64_t frames) {
    return rate > 0 ? 1000 * (static_cast<double>(frames) / rate) : 0.0;
  };
  const std::string length = wholeFrames > drawnFrames
                                 ? Formatted("the first %.0f ms of ", milliseconds(drawnFrames)) +
                                       Formatted("%.0f ms", milliseconds(wholeFrames))
                                 : Formatted("%.0f ms", milliseconds(drawnFrames));
  return name + "   " + length + Formatted(", %.0f Hz", rate) +
         Formatted(", sample peak %.1f dBFS", DecibelsOf(peak));
}

RgbImage DrawSoundPlot(const AudioSignal& signal, const std::string& file) {
  std::vector<double> mono = SumOfChannels(signal);
  for (double& sample : mono)
    sample /= signal.channels;
  double peak = 0;
  for (double sample : signal.samples)
    peak = std::max(peak, std::fabs(sample));
  SoundPlotter plotter(static_cast<int64_t>(mono.size()), signal.rate);
  plotter.Add(mono.data(), mono.size());
  const int64_t frames = static_cast<int64_t>(signal.Frames());
  return plotter.Finish(PlotTitle(file, frames, frames, signal.rate, peak));
}

namespace {

// One pass over the file, its columns spread over `spreadOver` frames, or when none is given over the
// length its header announces: the frames it decoded (at most the longest drawn), and the picture
// unless they were not the frames the columns were spread over.
AudioReadResult PlotPass(const std::string& path, std::optional<int64_t> spreadOver,
                         std::optional<RgbImage>& image, int64_t& decoded, std::string& reason) {
  AudioFileReader reader;
  AudioReadResult result = reader.Open(path, reason);
  if (result == AudioReadResult::Read)
    result = reader.CheckWhole(reason);  // a stream whose end is missing, before anything is decoded
  if (result != AudioReadResult::Read)
    return result;
  const int64_t longest = LongestMeasuredFrames(reader.Rate());
  const std::size_t channels = static_cast<std::size_t>(reader.Channels());
  const int64_t announced = std::min(reader.Facts().frames, longest);
  SoundPlotter plotter(spreadOver.value_or(announced), reader.Rate());
  std::vector<double> mono;
  double peak = 0;
  reader.ReadUntil(longest, [&](const double* block, std::size_t frames) {
    mono.assign(frames, 0.0);
    for (std::size_t frame = 0; frame < frames; ++frame) {
      for (std::size_t channel = 0; channel < channels; ++channel) {
        const double sample = block[frame * channels + channel];
        mono[frame] += sample;
        peak = std::max(peak, std::fabs(sample));
      }
      mono[frame] /= static_cast<double>(channels);
    }
    plotter.Add(mono.data(), frames);
    return true;
  });
  result = reader.CheckWhole(reason);
  if (result != AudioReadResult::Read)
    return result;
  decoded = std::min(reader.Position(), longest);
  if (spreadOver || decoded == announced)
    image = plotter.Finish(PlotTitle(path, decoded, reader.Facts().frames, reader.Rate(), peak));
  return AudioReadResult::Read;
}

}  // namespace

AudioReadResult PlotAudioFile(const std::string& path, RgbImage& image, int64_t& drawnFrames,
                              std::string& reason) {
  drawnFrames = 0;
  try {
    std::optional<RgbImage> drawn;
    int64_t decoded = 0;
    // The columns are spread over the length the header gives; where the stream held more than that,
    // it is drawn again over what it held.
    AudioReadResult result = PlotPass(path, std::nullopt, drawn, decoded, reason);
    if (result == AudioReadResult::Read && !drawn)
      result = PlotPass(path, decoded, drawn, decoded, reason);
    if (result != AudioReadResult::Read)
      return result;
    image = std::move(*drawn);
    drawnFrames = decoded;
    return AudioReadResult::Read;
  } catch (const std::bad_alloc&) {
    reason = "out of memory";
    return AudioReadResult::OutOfMemory;
  }
}

}  // namespace korvane
