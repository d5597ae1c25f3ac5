#include "cli/command_help.h"

#include <algorithm>
#include <cctype>

namespace korvane {

namespace {

using Words = std::vector<SynopsisWord>;
using Kind = SynopsisWord::Kind;

constexpr std::size_t HelpWidth = 100;          // columns of every help text
constexpr std::size_t WidestOptionColumn = 36;  // an option wider than this has its help below it
constexpr std::size_t SummaryColumn = 55;       // where `korvane --help` gives each form's summary
const std::string Indent = "  ";

void Append(Words& words, const Words& more) {
  words.insert(words.end(), more.begin(), more.end());
}

Words Bracketed(const Words& inner) {
  Words words{{Kind::Symbol, "["}};
  Append(words, inner);
  words.push_back({Kind::Symbol, "]"});
  return words;
}

// The option, its value, and the options that go with it, each in brackets inside.
Words OptionWords(const CommandLine& table, const Option& option) {
  Words words{{Kind::Name, OptionName(option)}};
  if (!option.value.empty())
    words.push_back({Kind::Value, std::string(option.value)});
  for (const OptionGroup& group : table.groups) {
    for (const Option& other : group.options) {
      if (!option.longName.empty() && other.within == option.longName)
        Append(words, Bracketed(OptionWords(table, other)));
    }
  }
  return words;
}

Words OperandWords(const Operands& operands) {
  if (operands.name.empty())
    return {};
  Words words{{Kind::Value, std::string(operands.name)}};
  if (operands.most < 0 || operands.most > 1)
    words.push_back({Kind::Symbol, "..."});
  return operands.least == 0 ? Bracketed(words) : words;
}

Words OptionsWords(const CommandLine& table) {
  Words words;
  bool folded = false;
  for (const OptionGroup& group : table.groups) {
    for (const Option& option : group.options) {
      if (option.place == Place::Apart || option.place == Place::InsteadOfOperands || !option.within.empty())
        continue;
      if (option.place == Place::AmongOptions) {
        if (!folded)
          Append(words, Bracketed({{Kind::Value, "OPTIONS"}}));
        folded = true;
        continue;
      }
      const Words optionWords = OptionWords(table, option);
      Append(words, option.whenMissing.empty() ? Bracketed(optionWords) : optionWords);
    }
  }
  return words;
}

Words ProgramName(const CommandLine& table) {
  Words words{{Kind::Name, "korvane"}};
  if (!table.name.empty())
    words.push_back({Kind::Name, std::string(table.name)});
  return words;
}

// The form with the operands, or with `instead` in their place.
Words Form(const CommandLine& table, const Option* instead) {
  Words words = ProgramName(table);
  const Words operands = instead ? OptionWords(table, *instead) : OperandWords(table.operands);
  const Words options = OptionsWords(table);
  Append(words, table.optionsFirst ? options : operands);
  Append(words, table.optionsFirst ? operands : options);
  return words;
}

// "korvane --help | --version": the program's options that stand apart.
Words ProgramOwnForm(const CommandLine& program) {
  Words words{{Kind::Name, "korvane"}, {Kind::Name, "--help"}};
  for (const OptionGroup& group : program.groups) {
    for (const Option& option : group.options) {
      if (option.place == Place::Apart) {
        words.push_back({Kind::Symbol, "|"});
        words.push_back({Kind::Name, OptionName(option)});
      }
    }
  }
  return words;
}

// A unit stays on the line of the number it follows ("400 ms").
bool IsUnit(std::string_view word) {
  static constexpr std::string_view Units[] = {"ms", "s", "Hz", "kHz", "dB", "dBFS", "dBTP", "LUFS", "%"};
  for (std::string_view unit : Units) {
    if (word.substr(0, unit.size()) == unit &&
        (word.size() == unit.size() || word.find_first_of(",.;:)") == unit.size()))
      return true;
  }
  return false;
}

// The words of a line, a unit joined to its number.
std::vector<std::string> WordsOf(std::string_view line) {
  std::vector<std::string> words;
  for (std::size_t at = 0; at < line.size();) {
    const std::size_t end = std::min(line.find(' ', at), line.size());
    const std::string_view word = line.substr(at, end - at);
    at = end + 1;
    if (word.empty())
      continue;
    const bool followsNumber =
        !words.empty() && std::isdigit(static_cast<unsigned char>(words.back().back()));
    if (followsNumber && IsUnit(word))
      words.back() += " " + std::string(word);
    else
      words.emplace_back(word);
  }
  return words;
}

// One line of text, its words filled into lines of `width` columns, every line after the first indented
// by `indent` columns.
std::string FilledLine(std::string_view line, std::size_t indent, std::size_t width) {
  std::string filled;
  std::size_t column = indent;
  for (const std::string& word : WordsOf(line)) {
    if (column > indent && column + 1 + word.size() > width) {
      filled += "\n" + std::string(indent, ' ');
      column = indent;
    } else if (column > indent) {
      filled += ' ';
      ++column;
    }
    filled += word;
    column += word.size();
  }
  return filled;
}

// The text filled into lines of `width` columns, every line after the first indented by `indent`
// columns. A line break in the text starts a new line, an empty line a new paragraph, and a line that
// begins with a space is set as it is (a small table).
std::string Wrapped(std::string_view text, std::size_t indent, std::size_t width) {
  std::string wrapped;
  for (std::size_t at = 0; at <= text.size();) {
    const std::size_t end = std::min(text.find('\n', at), text.size());
    const std::string_view line = text.substr(at, end - at);
    if (at > 0)
      wrapped += line.empty() ? "\n" : "\n" + std::string(indent, ' ');
    wrapped += line.rfind(' ', 0) == 0 ? std::string(line) : FilledLine(line, indent, width);
    at = end + 1;
  }
  return wrapped + "\n";
}

// "  --rate HZ" and the like, as the help lists the option.
std::string OptionTag(const Option& option) {
  std::string tag = Indent + OptionName(option);
  if (!option.value.empty())
    tag += " " + std::string(option.value);
  return tag;
}

// The option lines, the help of each at one column.
std::string OptionLines(std::span<const Option> options, std::size_t helpColumn) {
  std::string lines;
  for (const Option& option : options) {
    if (option.place == Place::Apart)
      continue;
    const std::string tag = OptionTag(option);
    if (tag.size() + 2 > helpColumn)
      lines += tag + "\n" + std::string(helpColumn, ' ');
    else
      lines += tag + std::string(helpColumn - tag.size(), ' ');
    lines += Wrapped(option.help, helpColumn, HelpWidth);
  }
  return lines;
}

std::size_t HelpColumn(std::span<const OptionGroup> groups) {
  std::size_t widest = 0;
  for (const OptionGroup& group : groups) {
    for (const Option& option : group.options) {
      const std::size_t width = OptionTag(option).size() + 3;
      if (width <= WidestOptionColumn)
        widest = std::max(widest, width);
    }
  }
  return widest;
}

std::string GroupsText(std::span<const OptionGroup> groups, bool titledOnly) {
  const std::size_t column = HelpColumn(groups);
  std::string text;
  for (const OptionGroup& group : groups) {
    const std::string lines = OptionLines(group.options, column);
    if (lines.empty() || (titledOnly && group.title.empty()))
      continue;
    text += "\n" + Wrapped(std::string(group.title.empty() ? "Options" : group.title) + ":", 0, HelpWidth) +
            lines;
  }
  return text;
}

// One line of `korvane --help`: the form, and its summary at SummaryColumn (below it when the form is
// wider).
std::string FormLine(const Words& form, std::string_view summary) {
  std::string line = Indent + SynopsisText(form);
  if (summary.empty())
    return line + "\n";
  if (line.size() + 2 > SummaryColumn)
    line += "\n" + std::string(SummaryColumn, ' ');
  else
    line += std::string(SummaryColumn - line.size(), ' ');
  return line + Wrapped(summary, SummaryColumn, HelpWidth);
}

std::vector<const Option*> InsteadOfOperands(const CommandLine& table) {
  std::vector<const Option*> options;
  for (const OptionGroup& group : table.groups) {
    for (const Option& option : group.options) {
      if (option.place == Place::InsteadOfOperands)
        options.push_back(&option);
    }
  }
  return options;
}

}  // namespace

std::vector<std::vector<SynopsisWord>> Synopses(const CommandLine& table) {
  std::vector<Words> forms = {Form(table, nullptr)};
  for (const Option* option : InsteadOfOperands(table))
    forms.push_back(Form(table, option));
  if (table.name.empty()) {
    forms.push_back({{Kind::Name, "korvane"}, {Kind::Value, "COMMAND"}, {Kind::Name, "--help"}});
    forms.push_back(ProgramOwnForm(table));
  }
  return forms;
}

std::string SynopsisText(const std::vector<SynopsisWord>& words) {
  std::string text;
  for (std::size_t i = 0; i < words.size(); ++i) {
    const bool joined = i == 0 || words[i - 1].text == "[" || words[i].text == "]" || words[i].text == "...";
    text += (joined ? "" : " ") + words[i].text;
  }
  return text;
}

std::string SynopsisText(const CommandLine& table) {
  return SynopsisText(Synopses(table).front());
}

std::string CommandHelp(const CommandLine& table) {
  std::string help;
  for (const Words& form : Synopses(table))
    help += (help.empty() ? "usage: " : "       ") + SynopsisText(form) + "\n";
  if (!table.description.empty())
    help += "\n" + Wrapped(table.description, 0, HelpWidth);
  help += GroupsText(table.groups, false);
  if (!table.notes.empty())
    help += "\n" + Wrapped(table.notes, 0, HelpWidth);
  return help;
}

std::string ProgramHelp(const CommandLine& program, std::span<const CommandLine* const> commands,
                        const CommandLine& detailed) {
  std::string help = "Usage:\n";
  const std::vector<Words> programForms = Synopses(program);
  // The editor's forms, then the commands', then COMMAND --help and --help | --version.
  const std::vector<const Option*> instead = InsteadOfOperands(program);
  for (std::size_t i = 0; i + 2 < programForms.size(); ++i)
    help += FormLine(programForms[i], i == 0 ? program.summary : instead[i - 1]->help);
  for (const CommandLine* command : commands) {
    const std::vector<Words> forms = Synopses(*command);
    for (std::size_t i = 0; i < forms.size(); ++i)
      help += FormLine(forms[i], i == 0 ? command->summary : "");
  }
  help += FormLine(programForms[programForms.size() - 2], "what one command does, in full");
  help += FormLine(programForms.back(), "this text, or the version and the licence");
  help += GroupsText(program.groups, false);
  if (!program.description.empty())
    help += "\n" + Wrapped(program.description, 0, HelpWidth);
  help += GroupsText(detailed.groups, true);
  if (!program.notes.empty())
    help += "\n" + Wrapped(program.notes, 0, HelpWidth);
  return help;
}

}  // namespace korvane
