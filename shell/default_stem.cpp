/*
 * Builds an unnamed work's path, falling back to a bare relative name.
 */
#include "shell/default_stem.h"

#include <filesystem>
#include <system_error>

namespace korvane {

std::string DefaultStem() {
  // Makes current_path report a failure, such as a deleted directory, instead of throwing.
  std::error_code error;
  const std::filesystem::path directory = std::filesystem::current_path(error);
  return error ? std::string("new") : (directory / "new").string();
}

}  // namespace korvane
