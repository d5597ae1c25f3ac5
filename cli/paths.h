// The names the commands derive from the names they are given, and the checks that keep one command's
// output off another's input.
#pragma once

#include <string>

namespace korvane {

// Where `korvane render FILE.krva` writes when no -o is given: the file's stem + ".wav".
std::string RenderOutputBeside(const std::string& parameterFile);

// True when rendering parameterFile later, without -o, would write over sample itself.
bool RenderWouldReplace(const std::string& parameterFile, const std::string& sample);

// A parameter file name beside `wanted` whose render lands on no existing file: "NAME_import.krva",
// then "NAME_import2.krva" and on.
std::string SafeParameterFileName(const std::string& wanted);

}  // namespace korvane
