/*
 * Turns the export options of a command line into a checked RenderOptions and works out where a
 * render is written. TakeExportOption judges each value by itself and notes in the flags which
 * settings the user chose. FinishExportOptions has to run after the last option, because it fills
 * in what was left open and tests the options against each other. The path functions come after
 * it, since they take the extension from the settled format. Both steps refuse by returning false
 * with the reason in `problem`.
 */
#include "cli/render_options.h"

#include <filesystem>

#include "cli/option_parser.h"
#include "cli/output_names.h"

namespace korvane {

namespace {

// The ids run without a gap from 1000 (Format) to 1009 (Name), the range IsExportOption tests. An
// option added before Name needs LastExportOption raised by one, or its id would equal Name's and
// the switch in TakeExportOption would not compile.
enum ExportOption {
  Format = FirstExportOption,
  Rate,
  Bits,
  Channels,
  Normalize,
  TruePeakLimit,
  Limit,
  NoTrim,
  OutDir,
  Name = LastExportOption,
};

constexpr Option ExportOptionTable[] = {
    {.id = Format,
     .longName = "--format",
     .value = "wav|flac|ogg|opus|mp3",
     .help = "the file type (Ogg Vorbis for ogg); without it, the extension of -o OUT chooses (a name "
             "without an extension is a WAV)",
     .completes = Completion::Words,
     .words = "wav flac ogg opus mp3",
     .place = Place::AmongOptions},
    {.id = Rate,
     .longName = "--rate",
     .value = "HZ",
     .help = "8000 ... 192000, resampled from 44100 Hz with libsoxr at its very high quality (Opus: 8000, "
             "12000, 16000, 24000 or 48000, and 48000 when not given; MP3: 8000 ... 48000 in its nine rates)",
     .completes = Completion::Words,
     .words = "8000 11025 16000 22050 24000 32000 44100 48000 96000",
     .place = Place::AmongOptions},
    {.id = Bits,
     .longName = "--bits",
     .value = "16|24|32f",
     .help = "WAV and FLAC (FLAC: 16 or 24). 24-bit and float keep the mix before its rounding to 16 bits, "
             "after the same end fade and knee",
     .completes = Completion::Words,
     .words = "16 24 32f",
     .place = Place::AmongOptions},
    {.id = Channels,
     .longName = "--channels",
     .value = "1|2",
     .help = "2: two equal channels",
     .completes = Completion::Words,
     .words = "1 2",
     .place = Place::AmongOptions},
    {.id = Normalize,
     .longName = "--normalize",
     .value = "peak:DBFS|truepeak:DBFS|lufs:TARGET",
     .help = "peak:DBFS scales so the sample peak is DBFS (at most 0);\n"
             "truepeak:DBFS so the true peak (between samples too) is DBFS (at most 0);\n"
             "lufs:TARGET to TARGET integrated loudness (EBU R128, -70 ... 0 LUFS), but never so far that "
             "the true peak passes the limit below; when the target needs more gain than that, the gain "
             "stops at the limit and a note on standard error says the loudness reached",
     .completes = Completion::WordPrefixes,
     .words = "peak: truepeak: lufs:",
     .place = Place::AmongOptions},
    {.id = TruePeakLimit,
     .longName = "--true-peak-limit",
     .value = "DBTP",
     .help = "that limit, -20 ... 0 (default -1 dBTP)",
     .place = Place::AmongOptions},
    {.id = Limit,
     .longName = "--limit",
     .help = "after the gain, a true-peak limiter (1.5 ms lookahead, peaks found on the signal oversampled "
             "4 times, 60 ms release) holds the true peak at the limit above: --normalize lufs:TARGET then "
             "reaches its target however peaky the sound",
     .place = Place::AmongOptions},
    {.id = NoTrim,
     .longName = "--no-trim",
     .help = "keep the whole two seconds, silence included",
     .place = Place::AmongOptions},
    {.id = OutDir,
     .longName = "--out-dir",
     .value = "DIR",
     .help = "write every output into DIR (made if missing)",
     .completes = Completion::Directories,
     .place = Place::AmongOptions},
    {.id = Name,
     .longName = "--name",
     .value = "PATTERN",
     .help = "the outputs' names without extension: {name} is the source's name, {variant} a variant's "
             "number 01 ... (render: {name}; vary: {name}_{variant}); a name, never a path",
     .place = Place::AmongOptions},
};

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

// Splits the value at the first colon: `lufs:-18` gives the kind `lufs` and the target -18.
// `settings` is written only after the kind and the range have passed, so a refused value leaves
// the earlier normalisation as it was.
bool ReadNormalisation(const std::string& text, ExportSettings& settings, std::string& problem) {
  const std::size_t colon = text.find(':');
  const std::string kind = text.substr(0, colon);
  double target = 0;
  // The colon is tested first because npos + 1 wraps to 0, and `substr` would then take the whole
  // text as the number: a bare `-3` would pass this test.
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

// The dot is dropped because FormatFromName is given bare names: `hit.flac` gives `flac`, while
// `hit` and `hit.` both give an empty string.
std::string ExtensionOf(const std::string& path) {
  const std::string extension = std::filesystem::path(path).extension().string();
  return extension.empty() ? extension : extension.substr(1);
}

// An empty list from RatesOf lets any rate pass here; TakeExportOption has already held a given
// rate between LowestExportRate and HighestExportRate.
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

// The table is constexpr and so ready before any dynamic initialisation, which lets a table in
// another source file, such as VaryGroups, call this at start-up. The span stays valid for the
// whole run.
std::span<const Option> ExportOptions() {
  return ExportOptionTable;
}

bool TakeExportOption(const GivenOption& given, RenderOptions& options, std::string& problem) {
  ExportSettings& settings = options.settings;
  const std::string& value = given.value;
  switch (given.option->id) {
    case Format:
      options.formatGiven = FormatFromName(value, settings.format);
      if (!options.formatGiven)
        problem = "--format takes wav, flac, ogg, opus or mp3, not " + value;
      return options.formatGiven;
    case Rate:
      options.rateGiven = ReadNumber(value, settings.rate) && settings.rate >= LowestExportRate &&
                          settings.rate <= HighestExportRate;
      if (!options.rateGiven)
        problem = "--rate takes a rate from 8000 to 192000 Hz, not " + value;
      return options.rateGiven;
    case Bits:
      options.depthGiven = ReadDepth(value, settings.depth);
      if (!options.depthGiven)
        problem = "--bits takes 16, 24 or 32f, not " + value;
      return options.depthGiven;
    case Channels:
      if (value != "1" && value != "2") {
        problem = "--channels takes 1 or 2, not " + value;
        return false;
      }
      settings.channels = value == "1" ? 1 : 2;
      return true;
    case Normalize:
      return ReadNormalisation(value, settings, problem);
    case TruePeakLimit:
      options.limitGiven = ReadNumber(value, settings.truePeakLimit) && settings.truePeakLimit <= 0 &&
                           settings.truePeakLimit >= -20;
      if (!options.limitGiven)
        problem = "--true-peak-limit takes a level from -20 to 0 dBTP, not " + value;
      return options.limitGiven;
    case Limit:
      settings.limit = true;
      return true;
    case NoTrim:
      settings.trim = false;
      return true;
    case OutDir:
      options.outputDirectory = value;
      // An empty folder is refused because PlacedOutputPath and MakeOutputDirectory take an empty
      // string to mean that --out-dir was not given.
      if (value.empty())
        problem = "--out-dir needs a folder";
      return !value.empty();
    case Name:
      options.namePattern = value;
      // `false` here, while CheckVaryArguments checks the pattern again with `true`: a set of
      // variants needs {variant} in its names, a single render does not.
      return CheckNamePattern(value, false, problem);
    default:
      problem = "not an export option: " + OptionName(*given.option);
      return false;
  }
}

bool RenderNeedsFormats(const RenderOptions& options) {
  return !IsEditorExport(options.settings) || options.verbose;
}

// The order matters: the format is settled first, because the default rate, the depth and the last
// check depend on it. For `-o hit.opus` with no other option the extension sets Opus, the rate
// becomes 48000 and the depth Lossy, and only then is the rate compared with the format's list.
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
  // A format that codes its own samples has no use for a depth, so --bits is refused rather than
  // silently dropped; without it, Lossy replaces whatever depth the settings held.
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
  // The limit matters only to loudness normalisation and to the limiter. With `--normalize
  // peak:-3` alone it would change nothing, so giving it there is an error.
  if (options.limitGiven && settings.normalisation != Normalisation::Loudness && !settings.limit) {
    problem = "--true-peak-limit goes with --normalize lufs:TARGET or --limit";
    return false;
  }
  return CheckRateOfFormat(settings, problem);
}

// The extension is appended as text: a stem `hit.v2` keeps its `.v2`, which replace_extension
// would cut off.
std::string ExportPathOf(const std::string& stem, const ExportSettings& settings) {
  return stem + "." + FormatName(settings.format);
}

// With source `sfx/hit.krva`, pattern `{name}_{variant}`, variant 3 and --out-dir `out`, the
// result is `out/hit_03` plus the format's extension; without --out-dir it is `sfx/hit_03` plus
// the same. A source without a folder has an empty parent path, which leaves the bare name,
// relative to the working directory.
std::string PlacedOutputPath(const RenderOptions& options, const std::string& source, int variant,
                             const std::string& defaultPattern) {
  const std::filesystem::path sourcePath(source);
  const std::filesystem::path folder = options.outputDirectory.empty()
                                           ? sourcePath.parent_path()
                                           : std::filesystem::path(options.outputDirectory);
  const std::string pattern = options.namePattern.empty() ? defaultPattern : options.namePattern;
  const std::string name = ExpandNamePattern(pattern, sourcePath.stem().string(), variant);
  return (folder / name).string() + "." + FormatName(options.settings.format);
}

bool MakeOutputDirectory(const RenderOptions& options, std::string& problem) {
  if (options.outputDirectory.empty())
    return true;
  std::error_code failed;
  std::filesystem::create_directories(options.outputDirectory, failed);
  // create_directories also returns false, without an error, when the folder is already there, so
  // its result is left unread and `failed` and is_directory decide. The message has no subject and
  // has to follow the folder's name.
  if (failed || !std::filesystem::is_directory(options.outputDirectory)) {
    problem = "is not a folder that can be made or written";
    return false;
  }
  return true;
}

}  // namespace korvane
