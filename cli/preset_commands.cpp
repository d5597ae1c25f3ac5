/*
 * Prints the built-in presets by category, and writes a chosen one out as a parameter file. Both
 * commands parse their arguments with ReadArguments against a constant table and read the same
 * library from BuiltInPresets. RunNewCommand finds the preset first, then settles the target path,
 * then looks for an existing file, and writes last. A name that is not found ends in a usage error
 * with similar names from the library.
 */
#include "cli/preset_commands.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>

#include "cli/command_line.h"
#include "cli/option_parser.h"
#include "files/file_names.h"
#include "files/output_file.h"
#include "presets/preset_library.h"

namespace korvane {

namespace {

// Keeps the error message short; further matches are left out without a word.
constexpr int MostSuggestions = 6;

// The operands are left at their defaults, so least and most are both 0 and the command takes no
// words.
constexpr CommandLine PresetsTable{
    .name = "presets",
    .summary = "list the built-in presets by category",
    .description =
        "Lists the built-in presets by category, each with what it sounds like. Start from one "
        "with `korvane new NAME` (writes NAME.krva) or open it in the editor with `korvane NAME`.",
};

// These ids count within NewOptions alone. The unnamed namespace lets other commands' sources have
// an Output of their own.
enum NewOption { Output, Force };

constexpr Option NewOptions[] = {
    {.id = Output,
     .shortName = 'o',
     .value = "FILE.krva",
     .help = "write the preset to FILE.krva instead",
     .completes = Completion::ParameterFiles,
     .repeats = Repeats::Refused},
    {.id = Force, .longName = "--force", .shortName = 'f', .help = "replace an existing file of that name"},
};

constexpr OptionGroup NewGroups[] = {{"", NewOptions}};

constexpr CommandLine NewTable{
    .name = "new",
    .summary = "start from a preset: write NAME.krva",
    .operands = {.name = "NAME",
                 .least = 1,
                 .most = 1,
                 .completes = Completion::Presets,
                 .whenMissing = "which preset? (korvane presets lists them)",
                 .whenTooMany = "one preset at a time"},
    .groups = NewGroups,
    .description =
        "Writes the preset NAME as a parameter file: NAME.krva in the working directory, or "
        "FILE.krva. An existing file is kept unless --force is given. `korvane presets` lists the "
        "names.",
};

// Counts bytes, as the width in printf's %-*s does, so the two agree. An empty library gives 0.
std::size_t LongestName(const PresetLibrary& library) {
  std::size_t longest = 0;
  for (const Preset& preset : library.presets)
    longest = std::max(longest, preset.name.size());
  return longest;
}

// The names that contain what was typed, to offer when it names no preset.
std::string Suggestions(const PresetLibrary& library, const std::string& typed) {
  std::string names;
  int found = 0;
  for (const Preset& preset : library.presets) {
    // A plain substring test that heeds case: "kick" finds "deep-kick" but not "Kick". An empty
    // text would match each name. Once the limit is reached, the remaining presets are passed
    // over.
    if (preset.name.find(typed) == std::string::npos || found == MostSuggestions)
      continue;
    // The count is read before it goes up, so the first match gets no comma in front: "a", then
    // "a, b".
    names += (found++ ? ", " : "") + preset.name;
  }
  return names;
}

struct NewArguments {
  std::string name;
  std::optional<std::string> output;
  bool force = false;
};

}  // namespace

const CommandLine& PresetsCommandLine() {
  return PresetsTable;
}

const CommandLine& NewCommandLine() {
  return NewTable;
}

int RunPresetsCommand(int argc, char** argv) {
  ParsedArguments parsed;
  if (const auto stop = ReadArguments(PresetsTable, argc, argv, parsed, [](const GivenOption&, std::string&) {
        return true;  // it has no options
      }))
    return *stop;
  const PresetLibrary& library = BuiltInPresets();
  // printf takes the width for * as an int, hence the cast from size_t.
  const int nameWidth = static_cast<int>(LongestName(library));
  bool first = true;
  for (const PresetCategory& category : library.categories) {
    std::printf("%s%s\n", first ? "" : "\n", category.title.c_str());
    first = false;
    // The whole library is gone through once for each category, so presets keep the library's
    // order within their category. One whose category matches no folder is not listed, and a
    // category without presets still prints its title.
    for (const Preset& preset : library.presets) {
      if (preset.category == category.folder)
        std::printf("  %-*s  %s\n", nameWidth, preset.name.c_str(), preset.description.c_str());
    }
  }
  return ExitSuccess;
}

int RunNewCommand(int argc, char** argv) {
  NewArguments arguments;
  ParsedArguments parsed;
  if (const auto stop =
          ReadArguments(NewTable, argc, argv, parsed, [&](const GivenOption& given, std::string&) {
            // Whatever is not -o counts as --force, so a third option needs a case of its own
            // here.
            if (given.option->id == Output)
              arguments.output = given.value;
            else
              arguments.force = true;
            return true;
          }))
    return *stop;
  // front() needs an operand to be there; this relies on ReadArguments having enforced the table's
  // least of 1.
  arguments.name = parsed.operands.front();

  const PresetLibrary& library = BuiltInPresets();
  const Preset* preset = FindPreset(library, arguments.name);
  if (!preset) {
    const std::string near = Suggestions(library, arguments.name);
    // With matches the message ends in "(perhaps a, b; korvane presets lists them)", without any
    // in "(korvane presets lists them)".
    return ReportUsageError(NewTable, "no preset is named " + arguments.name + " (" +
                                          (near.empty() ? "" : "perhaps " + near + "; ") +
                                          "korvane presets lists them)");
  }
  const std::string target = arguments.output ? *arguments.output : preset->name + ".krva";
  // A designer's own file of that name may hold work; a device or pipe is simply written to.
  std::error_code ignored;
  // Given an error code, the test answers false instead of throwing when the path cannot be
  // examined, and the outcome is then left to the write below.
  if (!arguments.force && std::filesystem::is_regular_file(target, ignored)) {
    std::fprintf(stderr, "korvane new: %s: already exists; --force replaces it\n",
                 NameForMessage(target).c_str());
    return ExitBadInput;
  }
  // No inputs are named to the writer: the bytes come from the library, so there is no source file
  // to protect.
  const WriteResult written = WriteOutputFile(target, preset->bytes);
  if (!written) {
    std::fprintf(stderr, "korvane new: %s: %s\n", NameForMessage(target).c_str(),
                 DescribeWriteFailure(written).c_str());
    return ExitBadInput;
  }
  return ExitSuccess;
}

}  // namespace korvane
