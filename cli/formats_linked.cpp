// The formats linked into the program that uses the commands (the tests).
#include "cli/formats.h"

namespace korvane {

bool RequireFormats() {
  return true;
}

const FormatsTable& Formats() {
  return LinkedFormats();
}

}  // namespace korvane
