#include "cli/preset_commands.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "cli/command_line.h"
#include "files/output_file.h"
#include "presets/preset_library.h"

namespace korvane {

namespace {

constexpr const char* PresetsUsage = "usage: korvane presets";
constexpr const char* NewUsage = "usage: korvane new NAME [-o FILE.krva] [--force]";
constexpr int MostSuggestions = 6;

const char* const PresetsHelp =
    "\n"
    "Lists the built-in presets by category, each with what it sounds like. Start from one with\n"
    "`korvane new NAME` (writes NAME.krva) or open it in the editor with `korvane NAME`.\n";

const char* const NewHelp =
    "\n"
    "Writes the preset NAME as a parameter file: NAME.krva in the working directory, or FILE.krva.\n"
    "An existing file is kept unless --force is given. `korvane presets` lists the names.\n";

int UsageError(const char* command, const std::string& reason, const char* usage) {
  std::fprintf(stderr, "korvane %s: %s; %s\n", command, reason.c_str(), usage);
  return ExitUsage;
}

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
    if (preset.name.find(typed) == std::string::npos || found == MostSuggestions)
      continue;
    names += (found++ ? ", " : "") + preset.name;
  }
  return names;
}

struct NewArguments {
  std::string name;
  std::string output;
  bool haveOutput = false;
  bool force = false;
  bool help = false;
};

std::string ParseNewArguments(int argc, char** argv, NewArguments& arguments) {
  bool haveName = false, optionsEnded = false;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (optionsEnded || argument.empty() || argument[0] != '-') {
      if (haveName)
        return "one preset at a time";
      arguments.name = argument;
      haveName = true;
    } else if (argument == "--") {
      optionsEnded = true;
    } else if (argument == "--help" || argument == "-h") {
      arguments.help = true;
      return "";
    } else if (argument == "--force" || argument == "-f") {
      arguments.force = true;
    } else if (argument == "-o") {
      if (arguments.haveOutput)
        return "-o given twice";
      if (i + 1 >= argc)
        return "-o needs the name of the parameter file to write";
      arguments.output = argv[++i];
      arguments.haveOutput = true;
    } else {
      return "unknown option " + argument;
    }
  }
  return haveName ? "" : "which preset? (korvane presets lists them)";
}

}  // namespace

int RunPresetsCommand(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      std::printf("%s\n%s", PresetsUsage, PresetsHelp);
      return ExitSuccess;
    }
    return UsageError("presets", std::string("unexpected argument ") + argv[i], PresetsUsage);
  }
  const PresetLibrary& library = BuiltInPresets();
  const int nameWidth = static_cast<int>(LongestName(library));
  bool first = true;
  for (const PresetCategory& category : library.categories) {
    std::printf("%s%s\n", first ? "" : "\n", category.title.c_str());
    first = false;
    for (const Preset& preset : library.presets) {
      if (preset.category == category.folder)
        std::printf("  %-*s  %s\n", nameWidth, preset.name.c_str(), preset.description.c_str());
    }
  }
  return ExitSuccess;
}

int RunNewCommand(int argc, char** argv) {
  NewArguments arguments;
  const std::string problem = ParseNewArguments(argc, argv, arguments);
  if (!problem.empty())
    return UsageError("new", problem, NewUsage);
  if (arguments.help) {
    std::printf("%s\n%s", NewUsage, NewHelp);
    return ExitSuccess;
  }

  const PresetLibrary& library = BuiltInPresets();
  const Preset* preset = FindPreset(library, arguments.name);
  if (!preset) {
    const std::string near = Suggestions(library, arguments.name);
    return UsageError(
        "new", "no preset is named " + arguments.name + (near.empty() ? "" : " (perhaps " + near + ")"),
        "korvane presets lists them");
  }
  const std::string target = arguments.haveOutput ? arguments.output : preset->name + ".krva";
  // A designer's own file of that name may hold work; a device or pipe is simply written to.
  std::error_code ignored;
  if (!arguments.force && std::filesystem::is_regular_file(target, ignored)) {
    std::fprintf(stderr, "korvane new: %s: already exists; --force replaces it\n", target.c_str());
    return ExitBadInput;
  }
  const WriteResult written = WriteOutputFile(target, preset->bytes);
  if (!written) {
    std::fprintf(stderr, "korvane new: %s: %s\n", target.c_str(), DescribeWriteFailure(written).c_str());
    return ExitBadInput;
  }
  return ExitSuccess;
}

}  // namespace korvane
