#include "cli/option_parser.h"

#include <getopt.h>

#include <cstdio>

#include "cli/command_help.h"
#include "cli/command_line.h"
#include "files/file_names.h"

namespace korvane {

namespace {

// getopt_long gives the k-th long option as this plus k, above every short option's character.
constexpr int LongOptionBase = 256;
// What it gives for an operand, once the option string begins with '-' (operands kept in their order).
constexpr int OperandCode = 1;

const Option HelpOption{.id = -1, .longName = "--help", .shortName = 'h'};

// Every option the table knows, --help last: the index is the one getopt_long gives back.
std::vector<const Option*> KnownOptions(const CommandLine& table) {
  std::vector<const Option*> known;
  for (const OptionGroup& group : table.groups) {
    for (const Option& option : group.options)
      known.push_back(&option);
  }
  known.push_back(&HelpOption);
  return known;
}

// What getopt_long is told of the options: "-:" (operands in order, no messages of its own) and each
// short name, followed by ':' when it takes a value; the long names without their "--".
struct GetoptTables {
  std::string shortOptions = "-:";
  std::vector<std::string> longNames;
  std::vector<option> longOptions;

  explicit GetoptTables(const std::vector<const Option*>& known) {
    for (const Option* option : known) {
      if (option->shortName != 0)
        shortOptions += std::string{option->shortName} + (option->value.empty() ? "" : ":");
      longNames.emplace_back(option->longName.empty() ? "" : option->longName.substr(2));
    }
    for (std::size_t k = 0; k < known.size(); ++k) {
      if (!known[k]->longName.empty())
        longOptions.push_back({longNames[k].c_str(),
                               known[k]->value.empty() ? no_argument : required_argument, nullptr,
                               LongOptionBase + static_cast<int>(k)});
    }
    longOptions.push_back({nullptr, 0, nullptr, 0});
  }
};

const Option* ByCode(const std::vector<const Option*>& known, int code) {
  if (code >= LongOptionBase && code - LongOptionBase < static_cast<int>(known.size()))
    return known[static_cast<std::size_t>(code - LongOptionBase)];
  for (const Option* option : known) {
    if (option->shortName != 0 && option->shortName == code)
      return option;
  }
  return nullptr;
}

// The option's name as typed in `word`, without a value after '='.
std::string TypedName(const char* word) {
  const std::string typed = word;
  return typed.substr(0, typed.find('='));
}

// getopt_long also takes a long name cut short ("--verb"); these commands take only the whole name.
bool TypedWhole(const char* word, const Option& option) {
  return TypedName(word) == option.longName;
}

// What getopt_long refused, in words: `code` is '?' or ':', `word` the argument it was reading.
std::string Refusal(const std::vector<const Option*>& known, int code, const char* word) {
  const Option* option = ByCode(known, optopt);
  if (code == ':' && option)
    return OptionName(*option) + " needs a value (" + std::string(option->value) + ")";
  if (option && optopt >= LongOptionBase)
    return OptionName(*option) + " takes no value";
  if (optopt != 0)
    return std::string("unknown option -") + static_cast<char>(optopt);
  return "unknown option " + TypedName(word);
}

bool Given(const ParsedArguments& parsed, const Option& option) {
  for (const GivenOption& given : parsed.options) {
    if (given.option == &option)
      return true;
  }
  return false;
}

// What the table asks of the arguments as a whole.
bool CheckTogether(const CommandLine& table, const ParsedArguments& parsed, std::string& problem) {
  const Operands& operands = table.operands;
  const int count = static_cast<int>(parsed.operands.size());
  if (count < operands.least) {
    problem = operands.whenMissing;
    return false;
  }
  if (operands.most >= 0 && count > operands.most) {
    problem = operands.whenTooMany.empty()
                  ? "unexpected argument " + parsed.operands[static_cast<std::size_t>(operands.most)]
                  : std::string(operands.whenTooMany);
    return false;
  }
  for (const OptionGroup& group : table.groups) {
    for (const Option& option : group.options) {
      const bool given = Given(parsed, option);
      if (!given && !option.whenMissing.empty()) {
        problem = option.whenMissing;
        return false;
      }
      const Option* goesWith = option.within.empty() ? nullptr : FindOption(table, option.within);
      if (given && goesWith && !Given(parsed, *goesWith)) {
        problem = OptionName(option) + " goes with " + OptionName(*goesWith);
        return false;
      }
      if (given && option.place == Place::InsteadOfOperands && count > 0) {
        problem = "give " + OptionName(option) + " or " + std::string(operands.name) + ", not both";
        return false;
      }
    }
  }
  return true;
}

}  // namespace

const std::string* ParsedArguments::Last(int id) const {
  for (auto given = options.rbegin(); given != options.rend(); ++given) {
    if (given->option->id == id)
      return &given->value;
  }
  return nullptr;
}

bool ParseArguments(const CommandLine& table, int argc, char** argv, ParsedArguments& parsed,
                    std::string& problem) {
  const std::vector<const Option*> known = KnownOptions(table);
  const GetoptTables tables(known);
  // getopt_long may reorder what it is given; the caller's argv stays as it was.
  std::vector<char*> words(argv, argv + argc);
  words.push_back(nullptr);
  optind = 0;  // a fresh scan
  opterr = 0;
  for (;;) {
    const int word = optind == 0 ? 1 : optind;
    const int code =
        getopt_long(argc, words.data(), tables.shortOptions.c_str(), tables.longOptions.data(), nullptr);
    if (code == -1)
      break;
    if (code == OperandCode) {
      parsed.operands.emplace_back(optarg);
      continue;
    }
    const Option* option = code == '?' || code == ':' ? nullptr : ByCode(known, code);
    if (!option) {
      problem = Refusal(known, code, words[static_cast<std::size_t>(word)]);
      return false;
    }
    if (code >= LongOptionBase && !TypedWhole(words[static_cast<std::size_t>(word)], *option)) {
      problem = "unknown option " + TypedName(words[static_cast<std::size_t>(word)]);
      return false;
    }
    if (option == &HelpOption) {
      parsed.help = true;
      return true;
    }
    if (option->repeats == Repeats::Refused && Given(parsed, *option)) {
      problem = OptionName(*option) + " given twice";
      return false;
    }
    parsed.options.push_back({option, option->value.empty() || !optarg ? "" : optarg});
  }
  for (int i = optind; i < argc; ++i)
    parsed.operands.emplace_back(argv[i]);  // after "--"
  return CheckTogether(table, parsed, problem);
}

int ReportUsageError(const CommandLine& table, const std::string& given) {
  // The problem quotes what was typed: a file's name, an option's value.
  const std::string problem = NameForMessage(given);
  if (table.name.empty())
    std::fprintf(stderr, "korvane: %s; see korvane --help\n", problem.c_str());
  else
    std::fprintf(stderr, "korvane %.*s: %s; usage: %s\n", static_cast<int>(table.name.size()),
                 table.name.data(), problem.c_str(), SynopsisText(table).c_str());
  return ExitUsage;
}

std::optional<int> ReadArguments(const CommandLine& table, int argc, char** argv, ParsedArguments& parsed,
                                 const OptionTaker& take, const ArgumentCheck& check) {
  std::string problem;
  if (!ParseArguments(table, argc, argv, parsed, problem))
    return ReportUsageError(table, problem);
  if (parsed.help) {
    std::fputs(CommandHelp(table).c_str(), stdout);
    return ExitSuccess;
  }
  for (const GivenOption& given : parsed.options) {
    if (!take(given, problem))
      return ReportUsageError(table, problem);
  }
  if (check && !check(problem))
    return ReportUsageError(table, problem);
  return std::nullopt;
}

}  // namespace korvane
