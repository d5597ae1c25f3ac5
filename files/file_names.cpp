#include "files/file_names.h"

namespace korvane {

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
