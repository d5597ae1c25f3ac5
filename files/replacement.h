// Replacing a regular file whole: the bytes go into a temporary beside it, are synced, and the temporary
// is renamed over it, so a failed or interrupted write leaves the old file as it was.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <span>
#include <string>

#include "files/write_result.h"

namespace korvane {

// Writes target through a temporary beside it. old is the status of the file being replaced, whose
// mode, and owner and group where the process may set them, the replacement keeps; null when target
// is new, which then gets what any new file gets under the umask. Temporaries of target that a killed
// writer left are swept first.
WriteResult ReplaceThroughTemporary(const std::string& target, const struct stat* old,
                                    std::span<const uint8_t> bytes);

}  // namespace korvane
