/*
 * Fetches the editor's entry point from its library at run time and calls it with the caller's
 * arguments; a failed load prints the reason and becomes exit status 1.
 */
#include "shell/editor_library.h"

#include <cstdio>
#include <string>

#include "cli/program_library.h"

namespace korvane {

int RunEditorFromLibrary(int argc, char** argv) {
  using EditorEntry = int (*)(int, char**);
  std::string failure;
  const auto entry = reinterpret_cast<EditorEntry>(LoadProgramLibraryEntry(
      KORVANE_EDITOR_LIBRARY_NAME, KORVANE_EDITOR_LIBRARY_FROM_BINARY, KORVANE_EDITOR_ENTRY, failure));
  if (!entry) {
    std::fprintf(stderr, "korvane: the editor cannot be loaded: %s\n", failure.c_str());
    return 1;
  }
  return entry(argc, argv);
}

}  // namespace korvane
