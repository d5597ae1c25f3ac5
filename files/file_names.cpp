#include "files/file_names.h"

namespace korvane {

std::filesystem::path DirectoryHolding(const std::string& target) {
  const std::filesystem::path directory = std::filesystem::path(target).parent_path();
  return directory.empty() ? std::filesystem::path(".") : directory;
}

bool IsDecimalNumber(const std::string& text) {
  if (text.empty())
    return false;
  for (char c : text) {
    if (c < '0' || c > '9')
      return false;
  }
  return true;
}

}  // namespace korvane
