// Libraries of the program's own that the executable loads only when a command first needs one: the
// editor (korvane-editor.so) and the audio formats (korvane-formats.so). Each is found beside the
// executable (the build tree) or where the install puts it, from the executable's own place only,
// never from the environment.
#pragma once

#include <string>

namespace korvane {

// The function `entry` of the library `file`, looked for beside the executable and then at
// `fromExecutable`, a path relative to the executable's directory. The library stays loaded until the
// process ends. nullptr, with the reason in a few words in `failure`, when it cannot be loaded.
void* LoadProgramLibraryEntry(const char* file, const char* fromExecutable, const char* entry,
                              std::string& failure);

}  // namespace korvane
