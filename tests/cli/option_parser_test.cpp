// The arguments read by a command's table: the GNU forms every command accepts, the refusals in their
// words, and the files made from the tables, which the committed copies must match.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "cli/command_pages.h"
#include "cli/editor_options.h"
#include "cli/option_parser.h"

namespace korvane {
namespace {

// These ids link the table to the checks: an option's .id is what Has and Last are asked for after
// parsing.
enum { Out, Into, Convert, From, Force, Verbose };

// A made-up table with one option for each rule under test. -o has only a short name, must be
// given and may not repeat; --into has only a long name and may repeat; --from counts only
// together with --convert. Options without .value are flags, and the two with short names can be
// joined, as in -fv.
constexpr Option SampleOptions[] = {
    {.id = Out, .shortName = 'o', .value = "OUT", .repeats = Repeats::Refused, .whenMissing = "no -o given"},
    {.id = Into, .longName = "--into", .value = "BASE"},
    {.id = Convert, .longName = "--convert"},
    {.id = From, .longName = "--from", .value = "SECONDS", .within = "--convert"},
    {.id = Force, .longName = "--force", .shortName = 'f'},
    {.id = Verbose, .longName = "--verbose", .shortName = 'v'},
};
constexpr OptionGroup SampleGroups[] = {{"", SampleOptions}};
// One or two files are accepted: with "a b c" the third is refused as unexpected, and with none
// the text of whenMissing is given.
constexpr CommandLine SampleTable{
    .name = "sample",
    .operands = {.name = "FILE", .least = 1, .most = 2, .whenMissing = "no file given"},
    .groups = SampleGroups,
};

// Keeps the result, the message and the arguments together, so that a test can check a refusal as
// easily as a success.
struct Parsed {
  bool ok = false;
  std::string problem;
  ParsedArguments arguments;
};

// Takes the words by value because argv needs pointers to writable characters. The program name
// has to go in before the pointers are collected, since inserting moves the strings and would
// leave earlier pointers stale.
Parsed Parse(std::vector<std::string> words) {
  words.insert(words.begin(), "sample");
  std::vector<char*> argv;
  for (std::string& word : words)
    argv.push_back(word.data());
  Parsed parsed;
  parsed.ok = ParseArguments(SampleTable, static_cast<int>(argv.size()), argv.data(), parsed.arguments,
                             parsed.problem);
  return parsed;
}

// The brackets keep the borders visible: operands a and c give <a><c>, while a single ac gives
// <ac> and an empty one <>.
std::string Operands(const ParsedArguments& arguments) {
  std::string joined;
  for (const std::string& operand : arguments.operands)
    joined += "<" + operand + ">";
  return joined;
}

TEST(OptionParser, TakesTheGnuForms) {
  const struct {
    std::vector<std::string> words;
    std::string out, into, operands;
  } cases[] = {
      {{"a", "-o", "x"}, "x", "", "<a>"},
      {{"-ox", "a"}, "x", "", "<a>"},
      {{"a", "--into=b", "-o", "x"}, "x", "b", "<a>"},
      {{"a", "--into", "b", "-o", "x", "c"}, "x", "b", "<a><c>"},
      // After "--" everything is an operand; "-" is one anywhere (standard output or input).
      {{"-o", "-", "--", "--into"}, "-", "", "<--into>"},
      {{"-", "-o", "x"}, "x", "", "<->"},
      // A value may itself begin with '-'.
      {{"a", "-o", "-v"}, "-v", "", "<a>"},
      {{"a", "--into", "--force", "-o", "x"}, "x", "--force", "<a>"},
      {{"a", "--into=", "-o", "x"}, "x", "", "<a>"},
  };
  for (const auto& c : cases) {
    const Parsed parsed = Parse(c.words);
    SCOPED_TRACE(c.words.front() + " … " + c.words.back());
    ASSERT_TRUE(parsed.ok) << parsed.problem;
    // Last can be dereferenced without asking Has first, because the table requires -o and parsing
    // has just succeeded.
    EXPECT_EQ(*parsed.arguments.Last(Out), c.out);
    // An --into that was not given is compared as an empty string, the same text that "--into="
    // gives.
    EXPECT_EQ(parsed.arguments.Has(Into) ? *parsed.arguments.Last(Into) : "", c.into);
    EXPECT_EQ(Operands(parsed.arguments), c.operands);
  }
}

TEST(OptionParser, ShortFlagsGoTogetherAndTheLastValueCounts) {
  // --into does not refuse repeats, so b is replaced by c without a complaint, unlike a second -o.
  const Parsed parsed = Parse({"a", "-fv", "--into", "b", "--into", "c", "-o", "x"});
  ASSERT_TRUE(parsed.ok) << parsed.problem;
  EXPECT_TRUE(parsed.arguments.Has(Force));
  EXPECT_TRUE(parsed.arguments.Has(Verbose));
  EXPECT_EQ(*parsed.arguments.Last(Into), "c");
}

TEST(OptionParser, RefusesWithTheProblemInWords) {
  // Each row breaks one rule and is otherwise complete, so the expected message does not hang on
  // the order in which the parser checks. An unknown long option is named without its value:
  // --loud=3 is reported as --loud.
  const struct {
    std::vector<std::string> words;
    std::string problem;
  } cases[] = {
      {{"a", "-o", "x", "--verb"}, "unknown option --verb"},  // long names are never abbreviated
      {{"a", "-o", "x", "--loud=3"}, "unknown option --loud"},
      {{"a", "-o", "x", "-z"}, "unknown option -z"},
      {{"a", "-o"}, "-o needs a value (OUT)"},
      {{"a", "-o", "x", "--into"}, "--into needs a value (BASE)"},
      {{"a", "-o", "x", "--force=yes"}, "--force takes no value"},
      {{"a", "-o", "x", "-o", "y"}, "-o given twice"},
      {{"a"}, "no -o given"},
      {{"-o", "x"}, "no file given"},
      {{"a", "b", "c", "-o", "x"}, "unexpected argument c"},
      {{"a", "-o", "x", "--from", "1"}, "--from goes with --convert"},
  };
  for (const auto& c : cases) {
    const Parsed parsed = Parse(c.words);
    EXPECT_FALSE(parsed.ok) << c.problem;
    EXPECT_EQ(parsed.problem, c.problem);
  }
  // The last refusal above turns into a success once --convert is there.
  EXPECT_TRUE(Parse({"a", "-o", "x", "--convert", "--from", "1"}).ok);
}

// Each line would be refused without the help option: the first has neither file nor -o, the
// second has the unknown --loud after -h, and the third gives -o twice. Neither -h nor --help is
// in the sample table, so the parser knows them by itself.
TEST(OptionParser, HelpStopsTheReadingWhereverItStands) {
  for (const std::vector<std::string>& words :
       {std::vector<std::string>{"--help"}, {"a", "-h", "--loud"}, {"-o", "x", "--help", "-o", "y"}}) {
    const Parsed parsed = Parse(words);
    EXPECT_TRUE(parsed.ok && parsed.arguments.help) << words.back() << ": " << parsed.problem;
  }
}

// Binary mode keeps every byte for the comparison. A file that cannot be opened reads as an empty
// string.
std::string ReadText(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), {}};
}

// The completion and the manual page are made from the tables at build time and installed from there;
// the copies kept in the tree must be what the tables give today.
TEST(CommandLinePages, CommittedCopiesAreWhatTheTablesMake) {
  const std::vector<const CommandLine*> commands = CommandTables();
  const std::string completion = ReadText(KORVANE_SOURCE_DIR "/packaging/korvane.bash-completion");
  EXPECT_EQ(BashCompletion(ProgramCommandLine(), commands), completion)
      << "run: cmake --build build --target korvane_update_command_line_pages";
  const std::string page = ReadText(KORVANE_SOURCE_DIR "/docs/korvane.1");
  std::string made;
  // The committed page is itself the input here, with the synopsis from the tables put into it, so
  // text outside the synopsis is compared with itself. If this step fails, made is of no use,
  // hence ASSERT.
  ASSERT_TRUE(WithSynopsis(page, ManualSynopsis(ProgramCommandLine(), commands), made));
  EXPECT_EQ(made, page) << "run: cmake --build build --target korvane_update_command_line_pages";
}

}  // namespace
}  // namespace korvane
