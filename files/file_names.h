// The parts of a file's name that the writer and its temporaries read.
#pragma once

#include <filesystem>
#include <string>

namespace korvane {

// The directory that holds target ("." for a bare file name).
std::filesystem::path DirectoryHolding(const std::string& target);

// True when the text is one or more decimal digits and nothing else.
bool IsDecimalNumber(const std::string& text);

}  // namespace korvane
