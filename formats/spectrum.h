// Magnitude spectra of Hann-windowed frames, through FFTW.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

namespace korvane {

class SpectrumAnalyser {
 public:
  // frameLength samples are windowed and zero-padded to transformLength (≥ frameLength).
  SpectrumAnalyser(int frameLength, int transformLength);
  ~SpectrumAnalyser();
  SpectrumAnalyser(const SpectrumAnalyser&) = delete;
  SpectrumAnalyser& operator=(const SpectrumAnalyser&) = delete;

  int FrameLength() const { return frameLength_; }
  int BinCount() const { return transformLength_ / 2 + 1; }
  // The frame of frameLength samples centred on `centre` (samples outside 0 … count − 1 are silence),
  // windowed; magnitudes of bins 0 … BinCount() − 1, where a full-scale sine at a bin's frequency reads
  // 1.0.
  const std::vector<double>& MagnitudesAt(const double* samples, long count, long centre);

 private:
  struct Plan;
  int frameLength_;
  int transformLength_;
  double windowGain_;  // the sum of the window over 2: what a unit sine's bin reads before scaling
  std::vector<double> window_;
  std::vector<double> magnitudes_;
  std::unique_ptr<Plan> plan_;
};

// The power-weighted mean frequency of the sound's spectrum: frames of 2048 samples every 512, summed,
// so louder frames weigh more (and the faint splatter where a sound starts or stops hardly at all);
// NaN for silence.
double SpectralCentroid(const std::vector<double>& mono, int rate);

// The same centroid fed block by block, holding no more of the sound than one frame and one block.
class CentroidMeter {
 public:
  explicit CentroidMeter(int rate);
  void Add(const double* mono, std::size_t count);
  // After the last samples: the centroid, the frames that reach past the end included.
  double Finish();

 private:
  void AddFrame(const double* frame, long samples);

  SpectrumAnalyser analyser_;
  int rate_;
  std::vector<double> pending_;  // the samples from the next frame's start on
  double weighted_ = 0;
  double total_ = 0;
};

}  // namespace korvane
