// Korvane: the headless commands, or the editor when no command is named. The editor and SDL are
// loaded only in the second case (shell/editor_library.h).
#include <cstdio>
#include <new>
#include <system_error>

#include "cli/command_line.h"
#include "shell/editor_library.h"

int main(int argc, char** argv) {
  int exitStatus = korvane::ExitSuccess;
  // What the commands could not do without (memory, a resource of the system) ends the program with
  // the reason and status 2, never an abort.
  try {
    if (korvane::RunHeadlessCommand(argc, argv, exitStatus))
      return exitStatus;
  } catch (const std::bad_alloc&) {
    std::fputs("korvane: not enough memory\n", stderr);
    return korvane::ExitBadInput;
  } catch (const std::system_error& error) {
    std::fprintf(stderr, "korvane: the system refused a resource (%s)\n", error.what());
    return korvane::ExitBadInput;
  }
  return korvane::RunEditorFromLibrary(argc, argv);
}
