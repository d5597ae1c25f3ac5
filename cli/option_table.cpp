/*
 * Builds the name an option is shown by and finds options by long name, walking a table's groups
 * in order until the first match.
 */
#include "cli/option_table.h"

namespace korvane {

std::string OptionName(const Option& option) {
  if (!option.longName.empty())
    return std::string(option.longName);
  // The braces matter: in parentheses these two arguments would mean 45 copies of the letter, '-'
  // being taken as a count.
  return std::string{'-', option.shortName};
}

const Option* FindOption(const CommandLine& table, std::string_view longName) {
  for (const OptionGroup& group : table.groups) {
    for (const Option& option : group.options) {
      if (option.longName == longName)
        return &option;
    }
  }
  return nullptr;
}

}  // namespace korvane
