// Other programs judging what the executable writes: sox decodes and resamples, ffprobe names what a
// file holds, ffmpeg's ebur128 filter measures loudness and true peak.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "cli_test_support.h"

namespace korvane::judges {

using cli_support::CommandOutcome;
using cli_support::RunProgram;
using support::ScratchDirectory;

// The file's samples as sox decodes them, interleaved, full scale ±1 (no dither: -D).
inline std::vector<float> DecodedBySox(const std::string& path, const ScratchDirectory& scratch) {
  const std::string raw = scratch.File("decoded.f32");
  const CommandOutcome run =
      RunProgram("sox", {"-D", path, "-t", "raw", "-e", "floating-point", "-b", "32", raw}, scratch);
  EXPECT_EQ(run.status, 0) << run.err;
  const std::vector<uint8_t> bytes = support::ReadBytes(raw);
  std::vector<float> samples(bytes.size() / sizeof(float));
  std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(float));
  return samples;
}

// The file's samples as ffmpeg decodes them, one channel, at the file's own rate.
inline std::vector<float> DecodedByFfmpeg(const std::string& path, const ScratchDirectory& scratch) {
  const std::string raw = scratch.File("ffmpeg.f32");
  const CommandOutcome run =
      RunProgram("ffmpeg", {"-v", "error", "-y", "-i", path, "-ac", "1", "-f", "f32le", raw}, scratch);
  EXPECT_EQ(run.status, 0) << run.err;
  const std::vector<uint8_t> bytes = support::ReadBytes(raw);
  std::vector<float> samples(bytes.size() / sizeof(float));
  std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(float));
  return samples;
}

// ffprobe's view of the first stream: "codec_name=… sample_rate=… channels=… bits=…".
struct StreamFacts {
  std::string codec;
  int rate = 0;
  int channels = 0;
  std::string sampleFormat;
  int bits = 0;  // bits_per_sample or bits_per_raw_sample, whichever ffprobe knows
};

inline StreamFacts ProbedStream(const std::string& path, const ScratchDirectory& scratch) {
  const CommandOutcome run =
      RunProgram("ffprobe",
                 {"-v", "error", "-select_streams", "a:0", "-show_entries",
                  "stream=codec_name,sample_rate,channels,sample_fmt,bits_per_sample,bits_per_raw_sample",
                  "-of", "default=noprint_wrappers=1", path},
                 scratch);
  EXPECT_EQ(run.status, 0) << run.err;
  StreamFacts facts;
  std::istringstream lines(run.out);
  for (std::string line; std::getline(lines, line);) {
    const std::size_t equals = line.find('=');
    const std::string key = line.substr(0, equals), value = line.substr(equals + 1);
    if (key == "codec_name")
      facts.codec = value;
    else if (key == "sample_rate")
      facts.rate = std::stoi(value);
    else if (key == "channels")
      facts.channels = std::stoi(value);
    else if (key == "sample_fmt")
      facts.sampleFormat = value;
    else if ((key == "bits_per_sample" || key == "bits_per_raw_sample") && value != "N/A" && value != "0")
      facts.bits = std::stoi(value);
  }
  return facts;
}

struct MeasuredLoudness {
  double integratedLufs = NAN;
  double truePeakDbtp = NAN;
};

// ffmpeg's ebur128 summary. It reads nothing of a file shorter than one 400 ms window (it reports the
// −70 LUFS floor), so a shorter file is first padded with silence to 450 ms: one window then holds the
// whole sound and no second window starts, which is how korvane measures a short sound.
inline MeasuredLoudness LoudnessByFfmpeg(const std::string& path, const ScratchDirectory& scratch) {
  std::string measured = path;
  const CommandOutcome length = RunProgram("soxi", {"-D", path}, scratch);
  if (length.status == 0 && std::stod(length.out) < 0.4) {
    measured = scratch.File("padded.wav");
    RunProgram("sox",
               {path, "-e", "floating-point", "-b", "32", measured, "pad", "0",
                std::to_string(0.45 - std::stod(length.out))},
               scratch);
  }
  const CommandOutcome run = RunProgram(
      "ffmpeg", {"-hide_banner", "-nostats", "-i", measured, "-af", "ebur128=peak=true", "-f", "null", "-"},
      scratch);
  EXPECT_EQ(run.status, 0) << run.err;
  MeasuredLoudness result;
  const std::size_t summary = run.err.rfind("Summary:");
  std::istringstream lines(run.err.substr(summary == std::string::npos ? 0 : summary));
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    std::string label;
    double value = 0;
    if (!(words >> label >> value))
      continue;
    if (label == "I:")
      result.integratedLufs = value;
    else if (label == "Peak:")
      result.truePeakDbtp = value;
  }
  return result;
}

// The true peak in dBTP as ffmpeg's ebur128 filter finds it, to the precision of its per-frame figures
// (its summary prints one decimal, too coarse to hold a ceiling).
inline double TruePeakByFfmpeg(const std::string& path, const ScratchDirectory& scratch) {
  const CommandOutcome run = RunProgram(
      "ffmpeg",
      {"-hide_banner", "-nostats", "-i", path, "-af",
       "ebur128=peak=true:metadata=1,ametadata=mode=print:key=lavfi.r128.true_peak", "-f", "null", "-"},
      scratch);
  EXPECT_EQ(run.status, 0) << run.err;
  const std::string key = "lavfi.r128.true_peak=";
  double loudest = 0;
  for (std::size_t at = run.err.find(key); at != std::string::npos; at = run.err.find(key, at + 1))
    loudest = std::max(loudest, std::stod(run.err.substr(at + key.size())));
  return loudest > 0 ? 20 * std::log10(loudest) : -INFINITY;
}

// The sample peak in dBFS as sox's stats effect reports it.
inline double SamplePeakBySox(const std::string& path, const ScratchDirectory& scratch) {
  const CommandOutcome run = RunProgram("sox", {path, "-n", "stats"}, scratch);
  EXPECT_EQ(run.status, 0) << run.err;
  std::istringstream lines(run.err);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("Pk lev dB", 0) == 0)
      return std::stod(line.substr(9));
  }
  return NAN;
}

// Pearson correlation over the common length.
inline double Correlation(const std::vector<float>& a, const std::vector<float>& b) {
  const std::size_t n = std::min(a.size(), b.size());
  double meanA = 0, meanB = 0;
  for (std::size_t i = 0; i < n; ++i) {
    meanA += a[i];
    meanB += b[i];
  }
  meanA /= static_cast<double>(n);
  meanB /= static_cast<double>(n);
  double ab = 0, aa = 0, bb = 0;
  for (std::size_t i = 0; i < n; ++i) {
    ab += (a[i] - meanA) * (b[i] - meanB);
    aa += (a[i] - meanA) * (a[i] - meanA);
    bb += (b[i] - meanB) * (b[i] - meanB);
  }
  return ab / std::sqrt(aa * bb);
}

}  // namespace korvane::judges
