// Reads a command's arguments by its table (cli/option_table.h), GNU-style, with the C library's
// getopt_long: `--name value` and `--name=value`, `-o value` and `-ovalue`, short flags together
// (`-fv`), options before and after the operands, `--` ends the options, and `-` is an operand (the
// standard output where a command writes). Long names are taken whole, never abbreviated, so an option
// added later cannot make a script's shortened name ambiguous. `--help` and `-h` belong to every
// command. Every usage error is reported the one way: one line on standard error that ends with the
// command's synopsis, and the exit status ExitUsage.
#pragma once

#include <charconv>
#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "cli/option_table.h"

namespace korvane {

struct GivenOption {
  const Option* option;
  std::string value;  // empty for a flag
};

struct ParsedArguments {
  std::vector<GivenOption> options;  // in the order given, repeats included
  std::vector<std::string> operands;
  bool help = false;  // --help or -h: nothing after it was read or checked

  // The last value given for the option, or null when it was not given.
  const std::string* Last(int id) const;
  bool Has(int id) const { return Last(id) != nullptr; }
};

// Reads argv[1 …] (argv[0] is the command's name) and checks what the table says of them: known
// options, their values present, no option twice that may come once, required options and operands
// there, an option only with the one it goes with. False with the problem in `problem`.
bool ParseArguments(const CommandLine& table, int argc, char** argv, ParsedArguments& parsed,
                    std::string& problem);

// The one way every usage error is reported: "korvane NAME: PROBLEM; usage: SYNOPSIS" on standard
// error. Returns ExitUsage.
int ReportUsageError(const CommandLine& table, const std::string& problem);

// Takes one option's value into the command's own record; false with the problem.
using OptionTaker = std::function<bool(const GivenOption& given, std::string& problem)>;
// Checks the record once every option is taken; false with the problem.
using ArgumentCheck = std::function<bool(std::string& problem)>;

// Parses argv, hands each option to `take` in the order given and then runs `check`. Returns the exit
// status when the command ends here: ExitSuccess once --help has printed the command's help, ExitUsage
// once a usage error is reported. Nothing when the command goes on to its work.
std::optional<int> ReadArguments(const CommandLine& table, int argc, char** argv, ParsedArguments& parsed,
                                 const OptionTaker& take, const ArgumentCheck& check = {});

// An option's value as a number: the whole text in the C locale's plain form, within the type's range,
// and finite for a floating-point one. The command checks its own range after.
template <typename Number>
bool ReadNumber(std::string_view text, Number& value) {
  const char* end = text.data() + text.size();
  const auto [stop, failure] = std::from_chars(text.data(), end, value);
  if (failure != std::errc() || stop != end)
    return false;
  if constexpr (std::is_floating_point_v<Number>)
    return std::isfinite(value);
  return true;
}

// ReadNumber within [least, most], the range the option's help states.
template <typename Number>
bool ReadNumberWithin(std::string_view text, Number& value, Number least, Number most) {
  return ReadNumber(text, value) && value >= least && value <= most;
}

// For a command's taker: `return ReadNumber(value, n) || Refuse(problem, "-n takes …");`.
inline bool Refuse(std::string& problem, std::string_view reason) {
  problem = reason;
  return false;
}

}  // namespace korvane
