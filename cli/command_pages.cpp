/*
 * Turns the option tables into two texts, the bash completion script and the manual page's
 * SYNOPSIS section, as strings in memory; nothing here reads or writes a file. BashCompletion puts
 * a fixed head first and then a shell case with a branch per command, where Offer picks the shell
 * commands for the kind of thing an option or operand takes. ManualSynopsis gets word lists from
 * Synopses, and ManForm and ManWord set them in man(7) markup. WithSynopsis then splices that
 * section into a page.
 */
#include "cli/command_pages.h"

#include <algorithm>
#include <vector>

#include "cli/command_help.h"

namespace korvane {

namespace {

using Words = std::vector<SynopsisWord>;
using Kind = SynopsisWord::Kind;

// [SECTION] The completion

const char* const CompletionHead =
    "# bash completion for korvane: its commands, their options, the values some options take, and the\n"
    "# files each argument takes. Made from the program's option tables (cli/) when it is built:\n"
    "# `cmake --build build --target korvane_update_command_line_pages` writes this file anew.\n"
    "\n"
    "# Adds the files that match any of the patterns given, and the directories.\n"
    "_korvane_files() {\n"
    "  local pattern\n"
    "  for pattern in \"$@\"; do\n"
    "    COMPREPLY+=($(compgen -f -X \"!$pattern\" -- \"$current\"))\n"
    "  done\n"
    "  COMPREPLY+=($(compgen -d -- \"$current\"))\n"
    "}\n"
    "\n"
    "# The built-in presets' names, as `korvane presets` lists them (indented under their category).\n"
    "_korvane_preset_names() {\n"
    "  korvane presets 2>/dev/null | awk '/^  / {print $1}'\n"
    "}\n"
    "\n"
    "_korvane() {\n"
    "  local current=${COMP_WORDS[COMP_CWORD]}\n"
    "  local previous=${COMP_WORDS[COMP_CWORD-1]}\n"
    "  local command=${COMP_WORDS[1]}\n"
    "  local IFS=$'\\n'\n"
    "  local krva='*.[kK][rR][vV][aA]'\n"
    "  local audio=('*.[wW][aA][vV]' '*.[fF][lL][aA][cC]' '*.[oO][gG][gG]' '*.[oO][pP][uU][sS]' "
    "'*.[mM][pP]3'\n"
    "    '*.[aA][iI][fF]' '*.[aA][iI][fF][fF]')\n"
    "  local png='*.[pP][nN][gG]'\n"
    "  local options\n"
    "  COMPREPLY=()\n";

// $'a\nb\nc': the words for compgen -W, one a line.
std::string WordList(const std::vector<std::string>& words) {
  // The script gets a backslash and an n between words, which bash's $'...' turns into a newline,
  // the one separator that the head's IFS leaves. Nothing is escaped, so a word must hold no quote
  // or backslash.
  std::string list = "$'";
  for (std::size_t i = 0; i < words.size(); ++i)
    list += (i ? "\\n" : "") + words[i];
  return list + "'";
}

std::vector<std::string> SplitWords(std::string_view text) {
  std::vector<std::string> words;
  for (std::size_t at = 0; at < text.size();) {
    // After the last word find gives npos, which min brings down to the text's size, so "1 2" ends
    // its second word at 3 and the loop stops at 4.
    const std::size_t end = std::min(text.find(' ', at), text.size());
    // Two spaces in a row give an empty piece, which is dropped.
    if (end > at)
      words.emplace_back(text.substr(at, end - at));
    at = end + 1;
  }
  return words;
}

// The shell commands that offer what `completes` names.
std::string Offer(Completion completes, std::string_view words) {
  // Appends with += because it also runs after _korvane_files or after the command names, whose
  // matches must stay.
  const std::string presets = "COMPREPLY+=($(compgen -W \"$(_korvane_preset_names)\" -- \"$current\"))";
  switch (completes) {
    case Completion::Nothing:
      // Callers test for the empty string and leave the shell command out.
      return "";
    case Completion::Words:
      return "COMPREPLY=($(compgen -W " + WordList(SplitWords(words)) + " -- \"$current\"))";
    case Completion::WordPrefixes:
      // These words are the start of a value, so nospace keeps bash from ending the word with a
      // space and the user can type on.
      return "COMPREPLY=($(compgen -W " + WordList(SplitWords(words)) +
             " -- \"$current\")); compopt -o nospace";
    case Completion::ParameterFiles:
      return "_korvane_files \"$krva\"";
    case Completion::AudioFiles:
      return "_korvane_files \"${audio[@]}\"";
    case Completion::SoundFiles:
      return "_korvane_files \"$krva\" \"${audio[@]}\"";
    case Completion::Pictures:
      return "_korvane_files \"$png\"";
    case Completion::Directories:
      return "COMPREPLY=($(compgen -d -- \"$current\"))";
    case Completion::Presets:
      return presets;
    case Completion::ParameterFilesAndPresets:
      // A name typed in part: the presets too (all of them at once would crowd out the files).
      return "_korvane_files \"$krva\"; [[ -z $current ]] || " + presets;
  }
  return "";
}

// The names an option is typed by, as a case pattern: "-v | --verbose".
std::string CasePattern(const Option& option) {
  // With one name missing the pattern is the other alone, without the bar.
  std::string pattern;
  if (option.shortName != 0)
    pattern = std::string{'-', option.shortName};
  if (!option.longName.empty())
    pattern += (pattern.empty() ? "" : " | ") + std::string(option.longName);
  return pattern;
}

// One command's branch: the values after an option, the options, and the operands.
std::string CompletionBranch(const CommandLine& table, const std::string& pattern,
                             const std::string& comment) {
  std::string branch = "    " + pattern + ")\n";
  if (!comment.empty())
    branch += "      # " + comment + "\n";
  // One pass over the options fills both the list of names and the branches for their values,
  // though the script needs the values first.
  std::string values;
  std::vector<std::string> offered;
  for (const OptionGroup& group : table.groups) {
    for (const Option& option : group.options) {
      offered.push_back(OptionName(option));
      const std::string offer = Offer(option.completes, option.words);
      // An option with a value returns even when there is nothing to offer; otherwise the word
      // after it would be completed as an operand.
      if (!option.value.empty())
        values +=
            "        " + CasePattern(option) + ") " + (offer.empty() ? "" : offer + "; ") + "return ;;\n";
    }
  }
  // The parser takes --help for every table, so it is added here and not found in the groups.
  offered.emplace_back("--help");
  if (!table.operands.name.empty())
    offered.emplace_back("--");
  if (!values.empty())
    branch += "      case $previous in\n" + values + "      esac\n";
  branch += "      options=" + WordList(offered) + "\n";
  branch +=
      "      if [[ $current == -* ]]; then\n"
      "        COMPREPLY=($(compgen -W \"$options\" -- \"$current\"))\n";
  // Bash refuses an else with no command in it, so the else is written only when the operands have
  // something to offer.
  if (const std::string operands = Offer(table.operands.completes, ""); !operands.empty())
    branch += "      else\n        " + operands + "\n";
  return branch + "      fi\n      ;;\n";
}

// [SECTION] The manual page's synopsis

// A name or value for man(7): '-' as \-, and a value's capitals (what the user chooses) in italics.
std::string ManWord(const SynopsisWord& word) {
  std::string escaped;
  // A bare '-' may be set as a hyphen by the formatter; \- gives the minus sign that can be copied
  // into a shell.
  const auto plain = [&](char c) { escaped += c == '-' ? std::string("\\-") : std::string{c}; };
  if (word.kind == Kind::Name) {
    escaped = "\\fB";
    for (char c : word.text)
      plain(c);
    return escaped + "\\fR";
  }
  // The \| between the dots is a narrow space.
  if (word.text == "...")
    return ".\\|.\\|.";
  // The font changes only where a run of capitals starts or ends: FILE.krva becomes
  // \fIFILE\fR.krva, and N, which ends in italics, gets its \fR after the loop.
  bool italic = false;
  for (char c : word.text) {
    const bool capital = word.kind == Kind::Value && c >= 'A' && c <= 'Z';
    if (capital != italic)
      escaped += capital ? "\\fI" : "\\fR";
    italic = capital;
    plain(c);
  }
  return escaped + (italic ? "\\fR" : "");
}

// The form's words after its command name, one item a line: a bracketed group, an option with its
// value, or an operand. The .SY macro fills them into lines and indents what follows the first.
std::string ManForm(const Words& form, std::size_t nameWords) {
  std::string lines;
  int depth = 0;
  for (std::size_t i = nameWords; i < form.size(); ++i) {
    const SynopsisWord& word = form[i];
    // Outside brackets a new line starts at a bracket, at a name, or at a value that does not
    // belong to the name before it. SAMPLE -o OUT.krva [ --into BASE.krva ] gives three lines:
    // SAMPLE, then -o OUT.krva, then [--into BASE.krva].
    const bool startsItem = depth == 0 && i > nameWords &&
                            (word.text == "[" || word.kind == Kind::Name ||
                             (word.kind == Kind::Value && form[i - 1].kind != Kind::Name));
    const bool joined = i == nameWords || form[i - 1].text == "[" || word.text == "]" || word.text == "...";
    lines += startsItem ? "\n" : joined ? "" : " ";
    lines += ManWord(word);
    // Changed after the word is placed, so an opening bracket still counts as outside and a
    // closing one as inside.
    depth += word.text == "[" ? 1 : word.text == "]" ? -1 : 0;
  }
  // A form of nothing but its name adds no empty line between .SY and .YS.
  return lines.empty() ? lines : lines + "\n";
}

}  // namespace

std::string BashCompletion(const CommandLine& program, std::span<const CommandLine* const> commands) {
  std::vector<std::string> names;
  for (const CommandLine* command : commands)
    names.emplace_back(command->name);
  std::string script = CompletionHead;
  // The first word may be a command or what the editor opens, so the operands' offer must append
  // to the names and not assign over them. A first word starting with '-' skips this block and
  // reaches the "*" branch below.
  script +=
      "\n"
      "  if [[ $COMP_CWORD -eq 1 && $current != -* ]]; then\n"
      "    COMPREPLY=($(compgen -W " +
      WordList(names) +
      " -- \"$current\"))\n"
      "    " +
      Offer(program.operands.completes, "") +
      "\n"
      "    return\n"
      "  fi\n"
      "\n"
      "  case $command in\n";
  for (const CommandLine* command : commands)
    script += CompletionBranch(*command, std::string(command->name), "");
  // A shell case takes the first pattern that matches, so "*" has to follow the named commands.
  script += CompletionBranch(program, "*", "The editor: its options, then one file or preset.");
  script +=
      "  esac\n"
      "}\n"
      "complete -o filenames -F _korvane korvane\n";
  return script;
}

std::string ManualSynopsis(const CommandLine& program, std::span<const CommandLine* const> commands) {
  std::string synopsis =
      ".SH SYNOPSIS\n"
      ".\\\" Made from the option tables (cli/) when the program is built; edit the tables, not these "
      "lines.\n";
  std::vector<const CommandLine*> tables(commands.begin(), commands.end());
  // The program's forms must come first, as the rotation below finds them by their count from the
  // front.
  tables.insert(tables.begin(), &program);
  std::vector<std::pair<const CommandLine*, Words>> forms;
  for (const CommandLine* table : tables) {
    for (const Words& form : Synopses(*table))
      forms.emplace_back(table, form);
  }
  // The program's last two forms (COMMAND --help, --help | --version) close the list.
  const std::size_t programForms = Synopses(program).size();
  // With 3 program forms, the forms from index 3 on move up to index 1 and the program's last two
  // go to the end. The program needs at least two forms, or the subtraction wraps.
  std::rotate(forms.begin() + static_cast<std::ptrdiff_t>(programForms - 2),
              forms.begin() + static_cast<std::ptrdiff_t>(programForms), forms.end());
  for (const auto& [table, form] : forms) {
    // The words that .SY already prints, "korvane" or "korvane import", are skipped in the form.
    const std::size_t nameWords = table->name.empty() ? 1 : 2;
    synopsis += table->name.empty() ? ".SY korvane\n" : ".SY \"korvane " + std::string(table->name) + "\"\n";
    synopsis += ManForm(form, nameWords) + ".YS\n";
  }
  return synopsis;
}

bool WithSynopsis(const std::string& page, const std::string& synopsis, std::string& made) {
  // The leading newline ties the match to the start of a line, so a heading on the page's very
  // first line is not found.
  const std::size_t start = page.find("\n.SH SYNOPSIS\n");
  if (start == std::string::npos)
    return false;
  // Searching from start + 1 passes over the heading just found. A SYNOPSIS that is the page's
  // last section is refused as well.
  const std::size_t end = page.find("\n.SH ", start + 1);
  if (end == std::string::npos)
    return false;
  // The newline before the old section is kept and the one before the next heading dropped, since
  // the synopsis ends with its own. On failure `made` is left as it was.
  made = page.substr(0, start + 1) + synopsis + page.substr(end + 1);
  return true;
}

}  // namespace korvane
