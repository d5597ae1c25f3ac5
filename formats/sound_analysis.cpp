/*
 * Measures loudness and peaks first, then fills the figures from them, from the signal's own size
 * and from the spectral centroid of its channels' sum.
 */
#include "formats/sound_analysis.h"

#include "formats/loudness.h"
#include "formats/spectrum.h"

namespace korvane {

bool AnalyseSound(const AudioSignal& signal, SoundFigures& figures, std::string& error) {
  LoudnessFigures loudness;
  // Nothing is assigned before this point, so a failure leaves figures as the caller passed it.
  if (!MeasureLoudness(signal, loudness, error))
    return false;
  figures.rate = signal.rate;
  figures.channels = signal.channels;
  figures.frames = static_cast<int64_t>(signal.Frames());
  figures.durationSeconds = signal.Seconds();
  figures.samplePeakDbfs = loudness.samplePeakDbfs;
  figures.truePeakDbtp = loudness.truePeakDbtp;
  figures.integratedLufs = loudness.integratedLufs;
  figures.maxMomentaryLufs = loudness.maxMomentaryLufs;
  figures.spectralCentroidHz = SpectralCentroid(SumOfChannels(signal), signal.rate);
  return true;
}

}  // namespace korvane
