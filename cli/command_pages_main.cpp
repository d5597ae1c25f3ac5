// Writes the files that the build makes from the option tables (cli/command_pages.h):
//   korvane_command_line_pages COMPLETION MANUAL_SOURCE MANUAL
// COMPLETION gets the bash completion; MANUAL gets MANUAL_SOURCE with its synopsis made anew.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "cli/command_line.h"
#include "cli/command_pages.h"
#include "cli/editor_options.h"

namespace {

bool WriteText(const char* path, const std::string& text) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file << text;
  file.close();
  if (!file)
    std::fprintf(stderr, "korvane_command_line_pages: %s cannot be written\n", path);
  return static_cast<bool>(file);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: korvane_command_line_pages COMPLETION MANUAL_SOURCE MANUAL\n");
    return 1;
  }
  std::ifstream source(argv[2], std::ios::binary);
  const std::string page{std::istreambuf_iterator<char>(source), {}};
  const std::vector<const korvane::CommandLine*> commands = korvane::CommandTables();
  const korvane::CommandLine& program = korvane::ProgramCommandLine();
  std::string manual;
  if (!source || !korvane::WithSynopsis(page, korvane::ManualSynopsis(program, commands), manual)) {
    std::fprintf(stderr, "korvane_command_line_pages: %s has no SYNOPSIS section\n", argv[2]);
    return 1;
  }
  return WriteText(argv[1], korvane::BashCompletion(program, commands)) && WriteText(argv[3], manual) ? 0 : 1;
}
