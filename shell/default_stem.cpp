/*
 * Finds the running program's directory through the /proc/self/exe link and builds the stem there.
 */
#include "shell/default_stem.h"

#include <unistd.h>

#include <filesystem>
#include <system_error>

namespace korvane {

std::string DefaultStem() {
  std::error_code error;
  const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
  std::filesystem::path directory = error ? std::filesystem::path() : executable.parent_path();
  // A failed link read leaves the directory empty, which leads to the same fallback.
  if (directory.empty() || access(directory.c_str(), W_OK) != 0) {
    directory = std::filesystem::current_path(error);
  }
  return (directory / "new").string();
}

}  // namespace korvane
