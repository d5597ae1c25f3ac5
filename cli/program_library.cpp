/*
 * Looks for a shared library at two places relative to the running executable, opens it and
 * returns the address of one function in it. The first regular file found decides: one that is
 * present but cannot be opened, or lacks the function, is reported and the second place is not
 * tried.
 */
#include "cli/program_library.h"

#include <dlfcn.h>

#include <filesystem>
#include <system_error>

namespace korvane {

namespace {

// The executable's own directory, from the kernel rather than argv[0], which the caller chooses.
std::filesystem::path ExecutableDirectory() {
  std::error_code error;
  const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
  // An empty path stands for failure, which the caller tests before joining names to it.
  return error ? std::filesystem::path() : executable.parent_path();
}

}  // namespace

void* LoadProgramLibraryEntry(const char* file, const char* fromExecutable, const char* entry,
                              std::string& failure) {
  const std::filesystem::path directory = ExecutableDirectory();
  if (directory.empty()) {
    failure = "the executable's directory is unknown";
    return nullptr;
  }
  for (const std::filesystem::path& candidate : {directory / file, directory / fromExecutable}) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(candidate, error)) {
      // Overwritten by the second place, so when both are missing the message names the last one
      // tried.
      failure = candidate.string() + " is missing";
      continue;
    }
    // RTLD_NOW resolves the library's functions here, so an unresolved one fails at opening and
    // not in the middle of a command.
    void* library = dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library) {
      const char* reason = dlerror();
      failure = reason ? reason : candidate.string() + " cannot be opened";
      return nullptr;
    }
    if (void* function = dlsym(library, entry))
      return function;
    failure = candidate.string() + " has no " + entry + " in it";
    return nullptr;
  }
  return nullptr;
}

}  // namespace korvane
