#include "shell/editor_library.h"

#include <dlfcn.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

namespace korvane {

namespace {

using EditorEntry = int (*)(int, char**);

// The executable's own directory, from the kernel rather than argv[0], which the caller chooses.
std::filesystem::path ExecutableDirectory() {
  std::error_code error;
  const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::filesystem::path() : executable.parent_path();
}

}  // namespace

int RunEditorFromLibrary(int argc, char** argv) {
  const std::filesystem::path directory = ExecutableDirectory();
  // Beside the executable in the build tree; below the library directory once installed.
  const std::filesystem::path candidates[] = {directory / KORVANE_EDITOR_LIBRARY_NAME,
                                              directory / KORVANE_EDITOR_LIBRARY_FROM_BINARY};
  std::string failure = "the executable's directory is unknown";
  for (const std::filesystem::path& candidate : candidates) {
    if (directory.empty())
      break;
    std::error_code error;
    if (!std::filesystem::is_regular_file(candidate, error)) {
      failure = candidate.string() + " is missing";
      continue;
    }
    void* library = dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library) {
      failure = dlerror();
      break;
    }
    const auto entry = reinterpret_cast<EditorEntry>(dlsym(library, KORVANE_EDITOR_ENTRY));
    if (!entry) {
      failure = candidate.string() + " has no editor in it";
      break;
    }
    return entry(argc, argv);  // the library stays loaded until the process ends
  }
  std::fprintf(stderr, "korvane: the editor cannot be loaded: %s\n", failure.c_str());
  return 1;
}

}  // namespace korvane
