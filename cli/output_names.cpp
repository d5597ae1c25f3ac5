/*
 * Checks, fills in and compares the names of output files. CheckNamePattern judges a pattern by
 * what it becomes once filled with sample values, because ExpandNamePattern later substitutes
 * without checking anything. SharedTarget then works on finished paths, not on patterns.
 */
#include "cli/output_names.h"

#include <set>

namespace korvane {

namespace {

constexpr const char* NamePlaceholder = "{name}";
constexpr const char* VariantPlaceholder = "{variant}";

std::string ReplaceAll(std::string text, const std::string& placeholder, const std::string& value) {
  // The search goes on behind the inserted value, so a value that holds the placeholder itself is
  // not expanded again and the loop ends.
  for (std::size_t at = text.find(placeholder); at != std::string::npos;
       at = text.find(placeholder, at + value.size()))
    text.replace(at, placeholder.size(), value);
  return text;
}

}  // namespace

bool CheckNamePattern(const std::string& pattern, bool forVariants, std::string& problem) {
  // Both known placeholders turn into plain text here, so a brace that remains belongs to
  // something unknown: "{name}_{take}" becomes "n_{take}" and is refused below.
  const std::string filled = ReplaceAll(ReplaceAll(pattern, NamePlaceholder, "n"), VariantPlaceholder, "01");
  if (pattern.empty() || filled == "." || filled == "..") {
    problem = "--name needs a file name pattern such as {name}_{variant}";
    return false;
  }
  if (filled.find('/') != std::string::npos || filled.find('\0') != std::string::npos) {
    problem = "--name makes a file name inside the output folder: no / in " + pattern;
    return false;
  }
  if (filled.find('{') != std::string::npos || filled.find('}') != std::string::npos) {
    problem = "--name knows {name} and {variant} only, not " + pattern;
    return false;
  }
  if (forVariants && pattern.find(VariantPlaceholder) == std::string::npos) {
    problem = "--name must hold {variant}, or every variant would get the same name";
    return false;
  }
  return true;
}

std::string ExpandNamePattern(const std::string& pattern, const std::string& name, int variant) {
  const std::string named = ReplaceAll(pattern, NamePlaceholder, name);
  // With variant 0 a "{variant}" in the pattern stays in the name as written.
  return variant > 0 ? ReplaceAll(named, VariantPlaceholder, VariantNumber(variant)) : named;
}

std::string VariantNumber(int number) {
  // 7 gives "07" and 12 gives "12"; a number above 99 simply grows longer.
  return (number < 10 ? "0" : "") + std::to_string(number);
}

std::string SharedTarget(const std::vector<std::string>& targets) {
  std::set<std::string> seen;
  for (const std::string& target : targets) {
    if (!seen.insert(target).second)
      return target;
  }
  return "";
}

}  // namespace korvane
