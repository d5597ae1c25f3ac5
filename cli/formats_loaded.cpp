// The formats of the korvane executable: korvane-formats.so, loaded on the first command that needs it.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "cli/formats.h"
#include "cli/program_library.h"

namespace korvane {

namespace {

const FormatsTable* loaded = nullptr;

}  // namespace

bool RequireFormats() {
  if (loaded)
    return true;
  using Entry = const FormatsTable* (*)();
  std::string failure;
  const auto entry = reinterpret_cast<Entry>(LoadProgramLibraryEntry(
      KORVANE_FORMATS_LIBRARY_NAME, KORVANE_FORMATS_LIBRARY_FROM_BINARY, KORVANE_FORMATS_ENTRY, failure));
  if (entry)
    loaded = entry();
  if (!loaded)
    std::fprintf(stderr, "korvane: the audio formats cannot be loaded: %s\n", failure.c_str());
  return loaded != nullptr;
}

const FormatsTable& Formats() {
  if (!loaded)
    std::abort();  // a command went on without asking RequireFormats()
  return *loaded;
}

}  // namespace korvane
