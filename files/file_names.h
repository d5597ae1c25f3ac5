// The parts of a file's name that the writer and its temporaries read.
#pragma once

#include <string>

namespace korvane {

// True when the text is one or more decimal digits and nothing else.
bool IsDecimalNumber(const std::string& text);

// A file's name as a message shows it: a control character (a newline, an escape that would drive the
// terminal, C1's as well) and a byte that is not UTF-8 are written as \n, \t, \r or \xHH, so that no
// name can rewrite the terminal or fake a line of its own. Every other character stays as it is.
std::string NameForMessage(const std::string& name);

}  // namespace korvane
