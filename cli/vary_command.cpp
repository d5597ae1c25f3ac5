// Variants of one composition for a game to pick from: each with new generator seeds and, when asked,
// sliders moved a little. Every variant is rendered before anything is written, so a failure leaves
// no half set behind.
#include "cli/vary_command.h"

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "cli/formats.h"
#include "cli/option_parser.h"
#include "cli/output_names.h"
#include "cli/render_export.h"
#include "cli/render_options.h"
#include "cli/rendered_sound.h"
#include "document/parameter_file.h"
#include "document/sound_document.h"
#include "document/variation.h"
#include "document/wav_export.h"
#include "engine/engine.h"
#include "engine/render.h"
#include "files/file_identity.h"
#include "files/file_names.h"
#include "files/input_file.h"
#include "files/output_file.h"
#include "generators/generators.h"

namespace korvane {

namespace {

constexpr int MostVariants = 99;
constexpr std::size_t LargestReadBytes = 8u << 20;  // beyond any parameter file

// These ids, 0 to 4, stay below FirstExportOption (1000), which lets TakeVaryOption tell its own
// options from the export options by id alone.
enum VaryOption { Count, Mutate, Seed, Directory, Verbose };

constexpr Option VaryOptions[] = {
    {.id = Count,
     .shortName = 'n',
     .value = "N",
     .help = "how many variants, 1 ... 99",
     .repeats = Repeats::Refused,
     .whenMissing = "how many variants? (-n N)"},
    {.id = Mutate,
     .longName = "--mutate",
     .value = "PERCENT",
     .help = "also move every slider but the volume and the seed by a random amount of up to PERCENT % of "
             "its range (0 ... 100; 8 is a light touch, 20 a strong one)",
     .repeats = Repeats::Refused},
    {.id = Seed,
     .longName = "--seed",
     .value = "S",
     .help = "the seed of the variation's draws (0 ... 18446744073709551615); the same file and seed give "
             "the same variants. Default: derived from the file's bytes",
     .repeats = Repeats::Refused},
    {.id = Directory,
     .shortName = 'o',
     .value = "DIR",
     .help = "write the variants into DIR (made if missing)",
     .completes = Completion::Directories,
     .repeats = Repeats::Refused},
    {.id = Verbose,
     .longName = "--verbose",
     .shortName = 'v',
     .help = "print the name of every file written"},
};

const OptionGroup VaryGroups[] = {
    {"", VaryOptions},
    {"Export options of every variant's sound file (those of korvane render)", ExportOptions()},
};

// The notes spell out 20 draws, while the messages of RunVaryCommand take the number from
// DrawsPerVariant; a change of one has to be carried to the other.
const CommandLine VaryTable{
    .name = "vary",
    .summary = "write N variants STEM_01.krva ... with WAVs",
    .operands = {.name = "FILE.krva",
                 .least = 1,
                 .most = 1,
                 .completes = Completion::ParameterFiles,
                 .whenMissing = "no parameter file given",
                 .whenTooMany = "one parameter file at a time"},
    .groups = VaryGroups,
    .description =
        "Writes N variants of FILE.krva, STEM_01.krva ... STEM_N.krva, each with its WAV beside "
        "it, next to FILE.krva or into DIR. A game that picks one at random each time never "
        "plays the same attack twice in a row.",
    .notes =
        "Without --mutate only the seeds of the generator elements change: the sound keeps its design "
        "and takes another random texture. Samples and effects keep their sliders unless --mutate is "
        "given. Every variant sounds different from the original and from the others, and none is "
        "silent: a draw that fails this is drawn again, up to 20 times, after which nothing is "
        "written. The export options shape every variant's sound file alike: --normalize lufs:-18 "
        "--limit gives a set that plays at one loudness, --out-dir DIR is -o DIR, and --name names the "
        "variants (it must hold {variant}; the parameter files take the same names).",
};

// `input` is filled in only after the arguments are read; the rest comes from the options. The
// folder is held twice, here and in `exportOptions.outputDirectory`, and the two agree once
// CheckVaryArguments has returned true. `haveSeed` is needed because 0 is a seed like any other.
struct VaryArguments {
  std::string input;
  int count = 0;
  bool mutate = false;
  double mutatePercent = 0;
  bool haveSeed = false;
  uint64_t seed = 0;
  bool haveDirectory = false;
  std::string directory;
  bool verbose = false;
  RenderOptions exportOptions;
};

// Prints `korvane vary: FILE: REASON` and hands the status back, so that a caller can report and
// leave in one statement. The reason has to read on from the file's name, as `is the input itself`
// does.
int FileError(const std::string& path, const std::string& reason, int status = ExitBadInput) {
  std::fprintf(stderr, "korvane vary: %s: %s\n", NameForMessage(path).c_str(), reason.c_str());
  return status;
}

bool TakeVaryOption(const GivenOption& given, VaryArguments& arguments, std::string& problem) {
  if (IsExportOption(given))
    return TakeExportOption(given, arguments.exportOptions, problem);
  const std::string& value = given.value;
  switch (given.option->id) {
    case Count:
      if (!ReadNumber(value, arguments.count) || arguments.count < 1 || arguments.count > MostVariants)
        return Refuse(problem, "-n takes a count from 1 to 99");
      return true;
    case Mutate:
      arguments.mutate = true;
      return (ReadNumber(value, arguments.mutatePercent) && arguments.mutatePercent >= 0 &&
              arguments.mutatePercent <= 100) ||
             Refuse(problem, "--mutate takes a percentage from 0 to 100");
    case Seed:
      arguments.haveSeed = true;
      return ReadNumber(value, arguments.seed) || Refuse(problem, "--seed takes a whole number from 0 up");
    case Directory:
      arguments.haveDirectory = true;
      arguments.directory = value;
      return !value.empty() || Refuse(problem, "-o needs a directory");
    case Verbose:
      // This is not `exportOptions.verbose`, which RenderNeedsFormats reads: --verbose here lists
      // the written files and by itself does not call for the formats' table.
      arguments.verbose = true;
      return true;
  }
  return true;
}

// The checks between options, once every argument is read.
bool CheckVaryArguments(VaryArguments& arguments, std::string& problem) {
  RenderOptions& exportOptions = arguments.exportOptions;
  // Makes -o and --out-dir one setting. TakeExportOption refuses an empty --out-dir, so a
  // non-empty string means it was given; its value then goes into `directory`, the one
  // VariantBases and WriteVariants read. With -o alone the copy goes the other way below.
  if (!exportOptions.outputDirectory.empty()) {
    if (arguments.haveDirectory)
      return Refuse(problem, "-o and --out-dir name the same folder; give one");
    arguments.directory = exportOptions.outputDirectory;
    arguments.haveDirectory = true;
  }
  exportOptions.outputDirectory = arguments.directory;
  if (!exportOptions.namePattern.empty() && !CheckNamePattern(exportOptions.namePattern, true, problem))
    return false;
  return FinishExportOptions(exportOptions, nullptr, problem);
}

// Plays the document as `korvane render` does and returns its output; `unrounded`, when given,
// receives the samples before their rounding.
std::vector<int16_t> Render(SoundDocument& document, Engine& engine,
                            std::vector<double>* unrounded = nullptr) {
  // The vector gets its full size before the engine receives its address, as a later growth could
  // move the samples.
  if (unrounded) {
    unrounded->assign(OutputCapacity, 0.0);
    engine.unroundedOutput = unrounded->data();
  }
  // The same steps as in LoadAndRender of cli/rendered_sound.cpp: a variant judged here then
  // sounds as `korvane render` will play its saved file, so both places have to change together.
  document.soloMode = false;
  document.mixStale = true;
  RenderAndMix(document, engine);
  // Cleared so that the next render without `unrounded` does not write into the vector of an
  // earlier one.
  engine.unroundedOutput = nullptr;
  return std::vector<int16_t>(engine.pcmBuffer.begin(), engine.pcmBuffer.begin() + OutputCapacity);
}

// STEM_01 … beside the input or in the chosen directory, without an extension.
std::vector<std::string> VariantBases(const VaryArguments& arguments, int count) {
  // For `sfx/hit.krva`, three variants and the default pattern this gives `sfx/hit_01`,
  // `sfx/hit_02` and `sfx/hit_03`. Entry v, counted from 0, belongs to `variants[v]` and carries
  // the number v + 1. Both files of a variant are named from this one base.
  const std::filesystem::path input(arguments.input);
  const std::filesystem::path directory =
      arguments.haveDirectory ? std::filesystem::path(arguments.directory) : input.parent_path();
  std::vector<std::string> bases;
  const std::string& pattern =
      arguments.exportOptions.namePattern.empty() ? VariantNamePattern : arguments.exportOptions.namePattern;
  for (int v = 1; v <= count; ++v)
    bases.push_back((directory / ExpandNamePattern(pattern, input.stem().string(), v)).string());
  return bases;
}

// `unrounded`: each variant's samples before their rounding, or empty ones when the export keeps none.
int WriteVariants(SoundDocument& document, const std::vector<Variant>& variants,
                  const std::vector<std::vector<double>>& unrounded, const VaryArguments& arguments) {
  // The folder is made only now, after the draws have succeeded, so a set that fails earlier
  // leaves no new folder behind.
  if (arguments.haveDirectory) {
    std::error_code failed;
    std::filesystem::create_directories(arguments.directory, failed);
    if (failed || !std::filesystem::is_directory(arguments.directory))
      return FileError(arguments.directory, "is not a directory that can be made or written");
  }
  const std::vector<std::string> bases = VariantBases(arguments, static_cast<int>(variants.size()));
  // The writer refuses each output that reaches the input; checking them all first writes no half set.
  const std::vector<std::string> inputs{arguments.input};
  for (const std::string& base : bases) {
    // With --name a base can meet the input: for `hit_01.krva` and the pattern `hit_{variant}` the
    // first variant would be saved as the input itself.
    for (const std::string& path : {base + ".krva", ExportPathOf(base, arguments.exportOptions.settings)}) {
      if (IsOneOf(path, inputs))
        return FileError(path, "is the input itself; nothing written");
    }
  }
  const OutputOptions options{inputs};
  // A set is written whole or not at all: when a file cannot be written (a full disk, say), the files
  // this run wrote before it are removed again, so that no .krva stands without its WAV and no first
  // half of a set passes for the whole.
  std::vector<std::string> written;
  // An error while removing is dropped, so the remaining files are still tried and the message
  // stays about the write that failed.
  const auto removeWritten = [&] {
    for (const std::string& done : written) {
      std::error_code ignored;
      std::filesystem::remove(done, ignored);
    }
  };
  const auto fail = [&](const std::string& path, const WriteResult& result) {
    removeWritten();
    return FileError(path, DescribeWriteFailure(result) + "; no variant written");
  };
  for (std::size_t v = 0; v < variants.size(); ++v) {
    const std::string parameterPath = bases[v] + ".krva";
    const std::string wavPath = ExportPathOf(bases[v], arguments.exportOptions.settings);
    // The one document takes on the variant's sliders before it is saved, so the parameter file
    // matches the samples in `variants[v].output` written next.
    SetParams(document, variants[v].params);
    WriteResult result;
    if (WriteParameterFile(document, parameterPath, options, result) != SaveResult::Written)
      return fail(parameterPath, result);
    written.push_back(parameterPath);
    if (RenderNeedsFormats(arguments.exportOptions)) {
      const RenderedSound sound{bases[v], variants[v].output, unrounded[v]};
      // WriteRenderedSound has already printed its line when it fails, so this path only removes
      // the files and passes its status on; `fail` would report a second time.
      if (const int status =
              WriteRenderedSound(parameterPath, sound, arguments.exportOptions, wavPath, options);
          status != ExitSuccess) {
        removeWritten();
        return status;
      }
    } else if (WriteWav(wavPath, BuildWavHeader(), variants[v].output.data(), options, result) !=
               ExportResult::Written) {
      return fail(wavPath, result);
    }
    written.push_back(wavPath);
  }
  // Printed once the whole set stands, so standard output does not name a file that was removed
  // again.
  if (arguments.verbose) {
    for (const std::string& path : written)
      std::printf("%s\n", NameForMessage(path).c_str());
  }
  return ExitSuccess;
}

}  // namespace

const CommandLine& VaryCommandLine() {
  return VaryTable;
}

int RunVaryCommand(int argc, char** argv) {
  VaryArguments arguments;
  ParsedArguments parsed;
  // A value in `stop` ends the command with that exit status. The first function takes one option
  // at a time; the second tests them together, which is why it must come after the last option.
  if (const auto stop = ReadArguments(
          VaryTable, argc, argv, parsed,
          [&](const GivenOption& given, std::string& problem) {
            return TakeVaryOption(given, arguments, problem);
          },
          [&](std::string& problem) { return CheckVaryArguments(arguments, problem); }))
    return *stop;
  arguments.input = parsed.operands.front();

  // The bytes are read here rather than by LoadParameterFile because they serve twice: the
  // document is loaded from them and, without --seed, ContentSeed derives the seed from them.
  std::vector<uint8_t> bytes;
  ReadFailure failure;
  const ReadStatus read = ReadFileBytes(arguments.input, LargestReadBytes, bytes, failure);
  if (read == ReadStatus::OutOfMemory)
    return FileError(arguments.input, "not enough memory to read it");
  if (read != ReadStatus::Read)
    return FileError(arguments.input, "cannot be read (" + DescribeReadFailure(failure) + ")");
  SoundDocument document;
  LoadDetail detail;
  const LoadResult loaded =
      LoadParameterBytes(document, bytes.data(), bytes.size(), LoadMode::Replace, &detail);
  if (loaded != LoadResult::Loaded)
    return FileError(arguments.input, DescribeLoadResult(loaded, detail.damage));
  // Checked before any rendering: with fixed sliders and no seed that matters, the draws would
  // repeat the original until they ran out.
  if (!arguments.mutate && !HasPlayingGenerator(document))
    return FileError(
        arguments.input,
        "has no generator element that plays, so new seeds change nothing; --mutate moves sliders too");

  // Asked before the renders so that a missing table ends the run early; WriteVariants tests the
  // same condition to choose its writer.
  if (RenderNeedsFormats(arguments.exportOptions) && !RequireFormats())
    return ExitBadInput;
  Engine engine(KindGenerators());
  // `haveSeed` decides, not the value, so `--seed 0` is used as given.
  VariationRandom random =
      SeedVariation(arguments.haveSeed ? arguments.seed : ContentSeed(bytes.data(), bytes.size()));
  const VariantRequest request{arguments.count, arguments.mutate, arguments.mutatePercent};
  const VariantSet set = DrawVariants(document, random, request,
                                      [&engine](SoundDocument& drawn) { return Render(drawn, engine); });
  const std::string which = "variant " + std::to_string(set.failedVariant);
  // A variant that stays silent ends the command with ExitSilent, one that repeats an earlier
  // sound with FileError's default, ExitBadInput.
  if (set.outcome == VariantOutcome::AllSilent)
    return FileError(
        arguments.input,
        which + " stayed silent in " + std::to_string(DrawsPerVariant) + " draws; nothing written",
        ExitSilent);
  if (set.outcome == VariantOutcome::NoneNew)
    return FileError(arguments.input, which + " sounded like an earlier one in " +
                                          std::to_string(DrawsPerVariant) + " draws; nothing written");
  const std::vector<Variant>& variants = set.variants;
  // An export that keeps the mix before its rounding plays each variant drawn once more to take it; the
  // same sliders give the same samples.
  std::vector<std::vector<double>> unrounded(variants.size());
  // `unrounded` has an entry for each variant either way, because WriteVariants indexes it by v;
  // without this pass the entries stay empty. The sliders are set before each render, since one
  // document serves the whole set.
  if (UsesUnroundedSamples(arguments.exportOptions.settings)) {
    for (std::size_t v = 0; v < variants.size(); ++v) {
      SetParams(document, variants[v].params);
      Render(document, engine, &unrounded[v]);
    }
  }
  return WriteVariants(document, variants, unrounded, arguments);
}

}  // namespace korvane
