// Where the commands that write many sounds put them: a folder of the user's choosing and a name
// pattern, "{name}" standing for the source's name without its extension and "{variant}" for a
// variant's two-digit number. A pattern names a file inside the folder and nothing else: no folder
// separator and no "." or "..", so no name it makes can lead out of the folder.
#pragma once

#include <string>
#include <vector>

namespace korvane {

constexpr const char* SourceNamePattern = "{name}";
constexpr const char* VariantNamePattern = "{name}_{variant}";

// False with the problem when the pattern holds an unknown placeholder, a separator, or is empty;
// `forVariants`: the pattern must tell variants apart ({variant}).
bool CheckNamePattern(const std::string& pattern, bool forVariants, std::string& problem);

// The pattern with its placeholders filled in; `variant` 0 has none.
std::string ExpandNamePattern(const std::string& pattern, const std::string& name, int variant);

// "01" … "99".
std::string VariantNumber(int number);

// The first name that two of the targets share, or an empty text.
std::string SharedTarget(const std::vector<std::string>& targets);

}  // namespace korvane
