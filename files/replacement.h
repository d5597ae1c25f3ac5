// Replacing a regular file whole: the bytes go into a temporary beside it, are synced, and the temporary
// is renamed over it, so a failed or interrupted write leaves the old file as it was.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <span>
#include <string>

#include "files/write_result.h"

namespace korvane {

// Writes the file `name` of the opened folder through a temporary beside it in that folder. old is the
// status of the file being replaced, whose mode, and owner and group where the process may set them,
// the replacement keeps; null when the file is new, which then gets what any new file gets under the
// umask. Temporaries of the file that a killed writer left are swept first. Every step acts relative
// to the folder, never through a name that could be changed on the way.
WriteResult ReplaceThroughTemporary(int folder, const std::string& name, const struct stat* old,
                                    std::span<const uint8_t> bytes);

}  // namespace korvane
