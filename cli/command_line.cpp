#include "cli/command_line.h"

#include <cstdio>
#include <string>

#include "cli/command_help.h"
#include "cli/editor_options.h"
#include "cli/import_command.h"
#include "cli/info_command.h"
#include "cli/match_command.h"
#include "cli/option_parser.h"
#include "cli/plot_command.h"
#include "cli/preset_commands.h"
#include "cli/render_command.h"
#include "cli/sound_source.h"
#include "cli/vary_command.h"
#include "presets/preset_library.h"

namespace korvane {

namespace {

// After the version: who holds the copyright and under which licence (the LICENSE file's).
const char* const LicenceText =
    "Copyright (c) 2027 The Korvane developers\n"
    "Licence: MIT (SPDX-License-Identifier: MIT). This is free software: you may use, change and\n"
    "share it; there is NO WARRANTY, to the extent permitted by law.\n";

struct Command {
  const CommandLine& (*table)();
  int (*run)(int argc, char** argv);
};

// In the order `korvane --help` lists them.
constexpr Command Commands[] = {
    {RenderCommandLine, RunRenderCommand},   {ImportCommandLine, RunImportCommand},
    {InfoCommandLine, RunInfoCommand},       {PlotCommandLine, RunPlotCommand},
    {VaryCommandLine, RunVaryCommand},       {MatchCommandLine, RunMatchCommand},
    {PresetsCommandLine, RunPresetsCommand}, {NewCommandLine, RunNewCommand},
};

void PrintProgramHelp() {
  const std::vector<const CommandLine*> commands = CommandTables();
  std::fputs(ProgramHelp(ProgramCommandLine(), commands, RenderCommandLine()).c_str(), stdout);
}

}  // namespace

std::vector<const CommandLine*> CommandTables() {
  std::vector<const CommandLine*> tables;
  for (const Command& command : Commands)
    tables.push_back(&command.table());
  return tables;
}

bool RunHeadlessCommand(int argc, char** argv, int& exitStatus) {
  exitStatus = ExitSuccess;
  if (argc <= 1)
    return false;
  for (const Command& command : Commands) {
    if (command.table().name == argv[1]) {
      exitStatus = command.run(argc - 1, argv + 1);
      return true;
    }
  }
  // The program's own arguments: the editor's, checked here so that a mistake is told before the editor
  // loads. The presets are looked up only for a name to open: a command starts without their table.
  const CommandLine& program = ProgramCommandLine();
  EditorArguments arguments;
  std::string problem;
  if (!ParseEditorArguments(argc, argv, arguments, problem)) {
    exitStatus = ReportUsageError(program, problem);
  } else if (arguments.help) {
    PrintProgramHelp();
  } else if (arguments.version) {
    std::printf("korvane %s\n%s", KORVANE_VERSION, LicenceText);
  } else if (!arguments.file.empty() && !IsParameterFileName(arguments.file) &&
             !FindPreset(BuiltInPresets(), arguments.file)) {
    exitStatus = ReportUsageError(program, "unknown command or file " + arguments.file);
  } else {
    return false;  // the editor opens the file, the preset, the unsaved work or a new composition
  }
  return true;
}

}  // namespace korvane
