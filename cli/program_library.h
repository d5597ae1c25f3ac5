// Libraries of the program's own that the executable loads only when a command first needs one: the
// editor (korvane-editor.so) and the audio formats (korvane-formats.so). Each is found beside the
// executable (the build tree) or where the install puts it, from the executable's own place only,
// never from the environment.
#pragma once

#include <cstdio>
#include <string>

namespace korvane {

// The function `entry` of the library `file`, looked for beside the executable and then at
// `fromExecutable`, a path relative to the executable's directory. The library stays loaded until the
// process ends. nullptr, with the reason in a few words in `failure`, when it cannot be loaded.
void* LoadProgramLibraryEntry(const char* file, const char* fromExecutable, const char* entry,
                              std::string& failure);

// The table a library of the program's own returns from its entry, loaded once; null, with one line on
// standard error naming `what` cannot be loaded, when it cannot be.
template <typename Table>
const Table* LoadProgramTable(const char* file, const char* fromExecutable, const char* entryName,
                              const char* what) {
  using Entry = const Table* (*)();
  std::string failure;
  const auto entry =
      reinterpret_cast<Entry>(LoadProgramLibraryEntry(file, fromExecutable, entryName, failure));
  const Table* table = entry ? entry() : nullptr;
  if (!table)
    std::fprintf(stderr, "korvane: %s cannot be loaded: %s\n", what, failure.c_str());
  return table;
}

}  // namespace korvane
