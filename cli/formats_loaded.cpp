// The formats of the korvane executable: korvane-formats.so, loaded on the first command that needs it.
#include <cstdlib>

#include "cli/formats.h"
#include "cli/program_library.h"

namespace korvane {

namespace {

const FormatsTable* loaded = nullptr;

}  // namespace

bool RequireFormats() {
  if (!loaded)
    loaded = LoadProgramTable<FormatsTable>(KORVANE_FORMATS_LIBRARY_NAME, KORVANE_FORMATS_LIBRARY_FROM_BINARY,
                                            KORVANE_FORMATS_ENTRY, "the audio formats");
  return loaded != nullptr;
}

const FormatsTable& Formats() {
  if (!loaded)
    std::abort();  // a command went on without asking RequireFormats()
  return *loaded;
}

}  // namespace korvane
