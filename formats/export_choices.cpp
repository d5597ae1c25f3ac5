// The export's names and choices, and decibels: the part of this library that calls none of the field's
// libraries, so that the executable parses and checks a command's options with these linked in and
// loads the rest (korvane-formats.so, formats/formats_table.h) only for a command that encodes,
// resamples, measures or draws.
#include <cctype>
#include <cmath>
#include <limits>

#include "formats/audio_encoding.h"
#include "formats/loudness.h"
#include "formats/sound_export.h"

namespace korvane {

namespace {

struct NamedFormat {
  AudioFormat format;
  const char* name;
};

const NamedFormat Names[] = {
    {AudioFormat::Wav, "wav"},   {AudioFormat::Flac, "flac"}, {AudioFormat::Ogg, "ogg"},
    {AudioFormat::Opus, "opus"}, {AudioFormat::Mp3, "mp3"},
};

}  // namespace

const char* FormatName(AudioFormat format) {
  for (const NamedFormat& entry : Names) {
    if (entry.format == format)
      return entry.name;
  }
  return "wav";
}

bool FormatFromName(const std::string& name, AudioFormat& format) {
  std::string lower;
  for (char c : name)
    lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (lower == "wave")
    lower = "wav";
  if (lower == "oga")
    lower = "ogg";
  for (const NamedFormat& entry : Names) {
    if (lower == entry.name) {
      format = entry.format;
      return true;
    }
  }
  return false;
}

bool CarriesDepth(AudioFormat format) {
  return format == AudioFormat::Wav || format == AudioFormat::Flac;
}

bool HoldsDepth(AudioFormat format, SampleDepth depth) {
  if (!CarriesDepth(format))
    return depth == SampleDepth::Lossy;
  if (format == AudioFormat::Flac)
    return depth == SampleDepth::Pcm16 || depth == SampleDepth::Pcm24;
  return depth != SampleDepth::Lossy;
}

std::vector<int> RatesOf(AudioFormat format) {
  if (format == AudioFormat::Opus)
    return {8000, 12000, 16000, 24000, 48000};
  if (format == AudioFormat::Mp3)
    return {8000, 11025, 12000, 16000, 22050, 24000, 32000, 44100, 48000};
  return {};
}

bool UsesUnroundedSamples(const ExportSettings& settings) {
  return settings.depth != SampleDepth::Pcm16 || settings.rate != RenderRate ||
         settings.normalisation != Normalisation::None || settings.limit;
}

bool IsEditorExport(const ExportSettings& settings) {
  return settings.format == AudioFormat::Wav && settings.channels == 1 && settings.trim &&
         !UsesUnroundedSamples(settings);
}

double DecibelsOf(double amplitude) {
  if (amplitude <= 0)
    return -std::numeric_limits<double>::infinity();
  return 20 * std::log10(amplitude);
}

}  // namespace korvane
