// The parts of a file's name that the writer and its temporaries read.
#pragma once

#include <string>

namespace korvane {

// True when the text is one or more decimal digits and nothing else.
bool IsDecimalNumber(const std::string& text);

}  // namespace korvane
