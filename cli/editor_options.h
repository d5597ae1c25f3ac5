// The program's own arguments, when they name no command: the editor's options and what it opens, and
// --help and --version. One table (cli/option_table.h) for the headless side, which reports a usage
// error before the editor is loaded, and for the editor, which takes the values.
#pragma once

#include <string>

#include "cli/option_table.h"

namespace korvane {

constexpr int SmallestScale = 1, LargestScale = 4;

// "1" … "4" and nothing else.
bool ParseScale(const std::string& text, int& scale);

const CommandLine& ProgramCommandLine();

// What the editor is started with: `--scale N` (or `--scale=N`), and at most one parameter file or
// preset, or `--recover`.
struct EditorArguments {
  int scale = 0;  // 0: KORVANE_SCALE, or else the automatic choice
  std::string file;
  bool recover = false;  // open the newest work an editor left unsaved
  bool help = false;     // --help: the program's help, and nothing else
  bool version = false;  // --version
};

// argv[1 …]; false with a one-line reason when they are not the program's.
bool ParseEditorArguments(int argc, char** argv, EditorArguments& arguments, std::string& problem);

}  // namespace korvane
