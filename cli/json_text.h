// Text for JSON output.
#pragma once

#include <string>

namespace korvane {

// JSON text for a name: quotes, backslashes and control characters escaped; bytes that are not UTF-8
// become U+FFFD so that the output stays valid JSON.
std::string JsonString(const std::string& text);

}  // namespace korvane
