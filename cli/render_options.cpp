#include "cli/render_options.h"

#include <charconv>
#include <cmath>
#include <filesystem>

namespace korvane {

const char* const ExportOptionsHelp =
    "Export options (without them the file is the editor's: 16-bit 44100 Hz mono WAV, trimmed):\n"
    "  --format wav|flac|ogg|opus|mp3   the file type (Ogg Vorbis for ogg); without it, the extension of\n"
    "                                   -o OUT chooses (a name without an extension is a WAV)\n"
    "  --rate HZ                        8000 ... 192000, resampled from 44100 Hz with libsoxr at its very\n"
    "                                   high quality (Opus: 8000, 12000, 16000, 24000 or 48000, and 48000\n"
    "                                   when not given; MP3: 8000 ... 48000 in its nine rates)\n"
    "  --bits 16|24|32f                 WAV and FLAC (FLAC: 16 or 24). 24-bit and float keep the mix\n"
    "                                   before its rounding to 16 bits, after the same end fade and knee\n"
    "  --channels 1|2                   2: two equal channels\n"
    "  --normalize peak:DBFS            scale so the sample peak is DBFS (at most 0)\n"
    "  --normalize truepeak:DBFS        scale so the true peak (between samples too) is DBFS (at most 0)\n"
    "  --normalize lufs:TARGET          scale to TARGET integrated loudness (EBU R128, -70 ... 0 LUFS),\n"
    "                                   but never so far that the true peak passes the limit below; when\n"
    "                                   the target needs more gain than that, the gain stops at the limit\n"
    "                                   and a note on standard error says the loudness reached\n"
    "  --true-peak-limit DBTP           that limit, -20 ... 0 (default -1 dBTP)\n"
    "  --no-trim                        keep the whole two seconds, silence included\n"
    "  --verbose                        print each file written, its gain and its loudness\n"
    "Loudness is measured on the exported signal, at its rate and channels. A sound shorter than the\n"
    "400 ms measurement window is measured as if silence followed it to 400 ms: one window then holds\n"
    "all of it, and a meter that needs a whole window reads the same of the file padded with silence.\n";

namespace {

bool ReadNumber(const std::string& text, double& value) {
  const char* end = text.data() + text.size();
  const auto [stop, failure] = std::from_chars(text.data(), end, value);
  return failure == std::errc() && stop == end && std::isfinite(value);
}

bool ReadWhole(const std::string& text, int& value) {
  const char* end = text.data() + text.size();
  const auto [stop, failure] = std::from_chars(text.data(), end, value);
  return failure == std::errc() && stop == end;
}

bool ReadDepth(const std::string& text, SampleDepth& depth) {
  if (text == "16")
    depth = SampleDepth::Pcm16;
  else if (text == "24")
    depth = SampleDepth::Pcm24;
  else if (text == "32f")
    depth = SampleDepth::Float32;
  else
    return false;
  return true;
}

bool ReadNormalisation(const std::string& text, ExportSettings& settings, std::string& problem) {
  const std::size_t colon = text.find(':');
  const std::string kind = text.substr(0, colon);
  double target = 0;
  if (colon == std::string::npos || !ReadNumber(text.substr(colon + 1), target)) {
    problem = "--normalize takes peak:DBFS, truepeak:DBFS or lufs:TARGET";
    return false;
  }
  if (kind == "peak" || kind == "truepeak") {
    if (target > 0) {
      problem = "--normalize " + kind + " takes a level of at most 0 dB: more would clip";
      return false;
    }
    settings.normalisation = kind == "peak" ? Normalisation::SamplePeak : Normalisation::TruePeak;
  } else if (kind == "lufs") {
    if (target > 0 || target < -70) {
      problem = "--normalize lufs takes a target from -70 to 0 LUFS";
      return false;
    }
    settings.normalisation = Normalisation::Loudness;
  } else {
    problem = "--normalize takes peak:DBFS, truepeak:DBFS or lufs:TARGET";
    return false;
  }
  settings.target = target;
  return true;
}

// Reads the value of one option; false with the problem.
bool ReadOptionValue(const std::string& name, const std::string& value, RenderOptions& options,
                     std::string& problem) {
  ExportSettings& settings = options.settings;
  if (name == "--format") {
    options.formatGiven = FormatFromName(value, settings.format);
    if (!options.formatGiven)
      problem = "--format takes wav, flac, ogg, opus or mp3, not " + value;
    return options.formatGiven;
  }
  if (name == "--rate") {
    options.rateGiven = ReadWhole(value, settings.rate) && settings.rate >= LowestExportRate &&
                        settings.rate <= HighestExportRate;
    if (!options.rateGiven)
      problem = "--rate takes a rate from 8000 to 192000 Hz, not " + value;
    return options.rateGiven;
  }
  if (name == "--bits") {
    options.depthGiven = ReadDepth(value, settings.depth);
    if (!options.depthGiven)
      problem = "--bits takes 16, 24 or 32f, not " + value;
    return options.depthGiven;
  }
  if (name == "--channels") {
    if (value != "1" && value != "2") {
      problem = "--channels takes 1 or 2, not " + value;
      return false;
    }
    settings.channels = value == "1" ? 1 : 2;
    return true;
  }
  if (name == "--true-peak-limit") {
    options.limitGiven = ReadNumber(value, settings.truePeakLimit) && settings.truePeakLimit <= 0 &&
                         settings.truePeakLimit >= -20;
    if (!options.limitGiven)
      problem = "--true-peak-limit takes a level from -20 to 0 dBTP, not " + value;
    return options.limitGiven;
  }
  return ReadNormalisation(value, settings, problem);
}

bool TakesValue(const std::string& name) {
  static const char* const Names[] = {"--format",   "--rate",      "--bits",
                                      "--channels", "--normalize", "--true-peak-limit"};
  for (const char* known : Names) {
    if (name == known)
      return true;
  }
  return false;
}

std::string ExtensionOf(const std::string& path) {
  const std::string extension = std::filesystem::path(path).extension().string();
  return extension.empty() ? extension : extension.substr(1);
}

bool CheckRateOfFormat(const ExportSettings& settings, std::string& problem) {
  const std::vector<int> rates = RatesOf(settings.format);
  if (rates.empty())
    return true;
  for (int rate : rates) {
    if (rate == settings.rate)
      return true;
  }
  problem = std::string(FormatName(settings.format)) + " cannot be written at " +
            std::to_string(settings.rate) + " Hz; it takes";
  for (int rate : rates)
    problem += " " + std::to_string(rate);
  return false;
}

}  // namespace

bool RenderNeedsFormats(const RenderOptions& options) {
  return !IsEditorExport(options.settings) || options.verbose;
}

OptionRead ReadExportOption(int argc, char** argv, int& index, RenderOptions& options, std::string& problem) {
  const std::string argument = argv[index];
  if (argument == "--no-trim") {
    options.settings.trim = false;
    return OptionRead::Read;
  }
  if (argument == "--verbose") {
    options.verbose = true;
    return OptionRead::Read;
  }
  const std::size_t equals = argument.find('=');
  const std::string name = argument.substr(0, equals);
  if (!TakesValue(name))
    return OptionRead::NotExportOption;
  std::string value;
  if (equals != std::string::npos) {
    value = argument.substr(equals + 1);
  } else if (index + 1 < argc) {
    value = argv[++index];
  } else {
    problem = name + " needs a value";
    return OptionRead::Bad;
  }
  return ReadOptionValue(name, value, options, problem) ? OptionRead::Read : OptionRead::Bad;
}

bool FinishExportOptions(RenderOptions& options, const std::string* output, std::string& problem) {
  ExportSettings& settings = options.settings;
  if (!options.formatGiven && output) {
    const std::string extension = ExtensionOf(*output);
    if (!extension.empty() && !FormatFromName(extension, settings.format)) {
      problem = "the extension of " + *output +
                " names no format this export writes (wav, flac, ogg, opus, "
                "mp3); give --format";
      return false;
    }
  }
  if (!options.rateGiven && settings.format == AudioFormat::Opus)
    settings.rate = 48000;
  if (!CarriesDepth(settings.format)) {
    if (options.depthGiven) {
      problem = std::string("--bits applies to wav and flac; ") + FormatName(settings.format) +
                " codes its own samples";
      return false;
    }
    settings.depth = SampleDepth::Lossy;
  }
  if (!HoldsDepth(settings.format, settings.depth)) {
    problem = "flac holds 16- or 24-bit samples, not float";
    return false;
  }
  if (options.limitGiven && settings.normalisation != Normalisation::Loudness) {
    problem = "--true-peak-limit goes with --normalize lufs:TARGET";
    return false;
  }
  return CheckRateOfFormat(settings, problem);
}

std::string ExportPathOf(const std::string& stem, const ExportSettings& settings) {
  return stem + "." + FormatName(settings.format);
}

}  // namespace korvane
