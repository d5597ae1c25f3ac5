// Every command and option that the program documents is run, with a valid value, and what it made is
// judged by another program where one exists: soxi and ffprobe for audio, ffmpeg's loudness meter, a
// JSON parser, identify for pictures, the sound core's own reader for parameter files. The list comes
// from the program itself (`korvane --help` and each `korvane COMMAND --help`), from the manual page
// and from the bash completion, each read as a user meets it, so an option added to any of them
// without a case here fails; and none of the three may offer an option the others lack.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "audio_judges.h"
#include "cli_test_support.h"
#include "document/parameter_file.h"

namespace korvane {
namespace {

namespace fs = std::filesystem;
using cli_support::CommandOutcome;
using cli_support::RunKorvane;
using cli_support::RunProgram;
using support::ScratchDirectory;

// Options by command; "" holds the program's own (the editor's, --help and --version).
using OptionsByCommand = std::map<std::string, std::set<std::string>>;

// "-o", "--no-trim": the options a text names, where each stands as a word of its own.
std::set<std::string> OptionsIn(const std::string& text) {
  // The lookahead tests the character after an option without consuming it, so in "-v|--verbose"
  // the bar that ends "-v" can also introduce "--verbose". A hyphen inside a word is not a start:
  // "sword-heavy" yields nothing, and neither does a negative number such as "-24" or a bare "--",
  // since a letter must follow the dashes.
  static const std::regex option(R"((^|[\s\[|"])(--?[a-z][a-z-]*[a-z]|-[a-z])(?=[\s\]|=,."]|$))");
  std::set<std::string> found;
  // Group 2 is the option without the separator matched before it. The set merges repeated
  // mentions, so a usage line and a description of the same option count once.
  for (std::sregex_iterator it(text.begin(), text.end(), option), end; it != end; ++it)
    found.insert((*it)[2]);
  return found;
}

// [SECTION] What each source offers

struct HelpFacts {
  // In the order the overview first names them, without duplicates; the manual page, the
  // completion and the generated help cases are all driven by this list.
  std::vector<std::string> commands;
  OptionsByCommand options;
};

// Runs the executable once for the overview and once more for each command found there, so the
// other sources are measured against what the program prints. A command missing from the overview
// is not looked for anywhere else.
HelpFacts FromHelp(const ScratchDirectory& scratch) {
  HelpFacts facts;
  const std::string overview = RunKorvane({"--help"}, scratch).out;
  // The leading blanks are required: an indented "  korvane render" names a command, while a line
  // starting "usage: korvane" does not. "korvane --help" gives no name, because a lower-case
  // letter must follow the space.
  static const std::regex commandLine(R"(^\s+korvane ([a-z]+))");
  std::istringstream lines(overview);
  for (std::string line; std::getline(lines, line);) {
    std::smatch match;
    // A command may have several usage lines in the overview; it is taken at its first one.
    if (std::regex_search(line, match, commandLine) &&
        std::find(facts.commands.begin(), facts.commands.end(), match[1]) == facts.commands.end())
      facts.commands.push_back(match[1]);
  }
  // The union of the commands' options, used below to tell the program's own options from those
  // the overview merely repeats.
  std::set<std::string> ofCommands;
  for (const std::string& command : facts.commands) {
    const CommandOutcome help = RunKorvane({command, "--help"}, scratch);
    EXPECT_EQ(help.status, 0) << command;
    // `korvane COMMAND --help` is offered for every command.
    std::set<std::string> options = OptionsIn(help.out);
    options.insert("--help");
    facts.options[command] = options;
    ofCommands.insert(options.begin(), options.end());
  }
  // The overview mixes both kinds of option. One that a command's help also lists belongs to that
  // command, so it is left out here, while "--scale" stays if no command has it. "--help" needs
  // its exception because it was inserted for the commands above and would otherwise be filtered
  // out of the program's own set.
  for (const std::string& option : OptionsIn(overview)) {
    if (!ofCommands.count(option) || option == "--help")
      facts.options[""].insert(option);
  }
  return facts;
}

// The manual page's sections, "korvane render …" and the like: the options its tagged paragraphs and
// its title name. A tag "-v, --verbose" is one option, written both ways; the short forms go into
// shortForms, by command. A section for `korvane COMMAND --help` gives --help (and -h) to every command.
using ShortForms = std::set<std::pair<std::string, std::string>>;
// Reads the page line by line as a small state machine: a heading sets the section that later tags
// belong to, and ".TP" announces that the next line is a tag. A page that cannot be opened gives
// an empty map, which the comparison with the help then reports as missing options.
OptionsByCommand FromManual(const std::vector<std::string>& commands, ShortForms& shortForms) {
  std::ifstream page(std::string(KORVANE_SOURCE_DIR) + "/docs/korvane.1");
  OptionsByCommand options;
  // "-" marks a place outside the command sections. The empty string could not serve, since it is
  // already the key of the program's own options.
  std::string section = "-";  // before the first command's section
  bool tag = false, everyCommand = false;
  // The class admits capitals so that the placeholder word COMMAND is caught, and it may match
  // nothing, as when a bracket follows "korvane ". Both cases are sorted out where the word is
  // looked up.
  static const std::regex sectionTitle(R"(^\.SS "korvane ([a-zA-Z]*))");
  // The page writes its dashes as "\-", which the option pattern would not recognise: "\-\-rate"
  // has to become "--rate" first. The line gets one character shorter at each replacement, so the
  // loop ends.
  const auto unescaped = [](std::string line) {
    for (size_t at; (at = line.find("\\-")) != std::string::npos;)
      line.replace(at, 2, "-");
    return line;
  };
  for (std::string line; std::getline(page, line);) {
    std::smatch match;
    // A main heading closes the current command section, so tags that follow it are skipped until
    // the next "korvane" subsection.
    if (line.rfind(".SH", 0) == 0) {
      section = "-";
    } else if (std::regex_search(line, match, sectionTitle)) {
      const std::string word = match[1];
      // A word that is no known command, such as COMMAND or an empty match, files the section
      // under the program's own options.
      section = std::find(commands.begin(), commands.end(), word) != commands.end() ? word : "";
      // The offset of 4 drops the ".SS " request and leaves the quoted title, where options can be
      // named directly, as in "korvane COMMAND --help".
      const std::set<std::string> named = OptionsIn(unescaped(line.substr(4)));
      everyCommand = word == "COMMAND";
      if (everyCommand) {
        for (const std::string& command : commands)
          options[command].insert("--help");
      }
      // For the COMMAND section this key is the empty string, so the title's "--help" is also
      // recorded for the program itself, beside the copies given to the commands.
      options[section].insert(named.begin(), named.end());
    } else if (line == ".TP") {
      tag = true;
    } else if (tag) {
      // Cleared at once, because one ".TP" covers a single tag line; the lines after it are
      // description, and an option mentioned there must not count as documented by it.
      tag = false;
      if (section == "-")
        continue;
      const std::set<std::string> named = OptionsIn(unescaped(line));
      // A tag is taken to describe one option in at most two spellings. "-v, --verbose" leaves
      // "--verbose" in longForm and "-v" in shortForm, and a tag with one spelling leaves the
      // other string empty.
      std::string longForm, shortForm;
      for (const std::string& option : named)
        (option.rfind("--", 0) == 0 ? longForm : shortForm) = option;
      if (named.empty())
        continue;  // a key or a name, not an option
      // The short twin is kept apart from the option sets, which are later compared for equality
      // with the help's and the completion's. It still has to have a case of its own, which the
      // second test checks.
      if (!longForm.empty() && !shortForm.empty()) {
        shortForms.insert({section, shortForm});
        // A pair such as "-h, --help" in the COMMAND section holds for each command, so its short
        // form is recorded once per command; the cases generated at the end of Cases answer these
        // entries.
        if (everyCommand && longForm == "--help") {
          for (const std::string& command : commands)
            shortForms.insert({command, shortForm});
        }
      }
      // The long spelling stands for the option where there is one; a tag with just a short
      // spelling, such as "-o", is entered as it is.
      options[section].insert(longForm.empty() ? shortForm : longForm);
    }
  }
  options.erase("-");
  return options;
}

// What the completion offers where a user types "-": after the program's name, and after each
// command and a file.
OptionsByCommand FromCompletion(const std::vector<std::string>& commands, const ScratchDirectory& scratch) {
  OptionsByCommand options;
  const auto offered = [&](const std::string& words) {
    // Recreates what bash sets up when Tab is pressed, then calls the completion function directly
    // and prints its replies one per line. The words are spliced in unquoted so that the shell
    // splits them: "korvane render sound.krva -" gives four words, and COMP_CWORD becomes 3, the
    // index of the lone dash being completed.
    const std::string script = "source '" + std::string(KORVANE_SOURCE_DIR) +
                               "/packaging/korvane.bash-completion'\n"
                               "COMP_WORDS=(" +
                               words +
                               ")\n"
                               "COMP_CWORD=$((${#COMP_WORDS[@]} - 1))\n"
                               "_korvane\n"
                               "printf '%s\\n' \"${COMPREPLY[@]}\"\n";
    // The stream is a temporary, destroyed at the end of this statement. The script is therefore
    // flushed and closed before bash opens it; a named stream would need an explicit close here.
    std::ofstream(scratch.File("complete.sh")) << script;
    const CommandOutcome run = RunProgram("bash", {scratch.File("complete.sh")}, scratch);
    EXPECT_EQ(run.status, 0) << run.err;
    std::set<std::string> found;
    std::istringstream lines(run.out);
    // With no replies, printf still prints its format once and leaves a blank line, which must not
    // be taken for an option.
    for (std::string line; std::getline(lines, line);) {
      if (!line.empty())
        found.insert(line);
    }
    return found;
  };
  options[""] = offered("korvane -");
  // A file name stands before the dash, so what is asked for is the options offered once a command
  // already has an input.
  for (const std::string& command : commands)
    options[command] = offered("korvane " + command + " sound.krva -");
  return options;
}

// [SECTION] The cases

// What a case leaves to be judged: the run, and the scratch directory with its files.
struct Ran {
  // Both members are references, so a Ran is valid just for the duration of the judge call that
  // receives it. A judge must not keep it.
  const CommandOutcome& outcome;
  const ScratchDirectory& scratch;
  std::string File(const std::string& name) const { return scratch.File(name); }
};

// Several cases may share a command and an option, as the five values of render's "--format" do.
// Coverage is counted by the pair, so one of them is enough to satisfy the check, but all of them
// are run.
struct Case {
  std::string command;  // "" for the program's own options
  std::string option;
  std::vector<std::string> arguments;  // {NAME} stands for the scratch directory's file NAME
  // Returns nothing, which the fatal ASSERT macros require of the function they are used in. A
  // failed ASSERT thus ends this judge alone, and the test goes on to the next case.
  std::function<void(const Ran&)> judge;
};

// Asks soxi for one property and keeps the first line of the answer, without its newline, so that
// it compares equal to a plain string. Since it returns a value it can only use EXPECT; after a
// failed run the caller's comparison sees whatever text was printed.
std::string SoxiField(const std::string& flag, const std::string& path, const ScratchDirectory& scratch) {
  const CommandOutcome run = RunProgram("soxi", {flag, path}, scratch);
  EXPECT_EQ(run.status, 0) << path << ": " << run.err;
  return run.out.substr(0, run.out.find('\n'));
}

// A WAV file of the rate, channels and bits, as soxi reads it.
std::function<void(const Ran&)> WavOf(const std::string& name, const std::string& rate,
                                      const std::string& channels, const std::string& bits) {
  // Capturing by value copies the strings behind the reference parameters. That is necessary: the
  // judge is stored in a Case and runs long after the temporaries passed to this function are
  // gone.
  return [=](const Ran& ran) {
    ASSERT_EQ(ran.outcome.status, 0) << ran.outcome.err;
    EXPECT_EQ(SoxiField("-t", ran.File(name), ran.scratch), "wav");
    EXPECT_EQ(SoxiField("-r", ran.File(name), ran.scratch), rate);
    EXPECT_EQ(SoxiField("-c", ran.File(name), ran.scratch), channels);
    EXPECT_EQ(SoxiField("-b", ran.File(name), ran.scratch), bits);
  };
}

// A file whose first stream ffprobe names with the codec.
std::function<void(const Ran&)> CodedAs(const std::string& name, const std::string& codec) {
  return [=](const Ran& ran) {
    ASSERT_EQ(ran.outcome.status, 0) << ran.outcome.err;
    EXPECT_EQ(judges::ProbedStream(ran.File(name), ran.scratch).codec, codec);
  };
}

// A parameter file the sound core loads, with that many elements.
std::function<void(const Ran&)> ParameterFileOf(const std::string& name, int elements) {
  return [=](const Ran& ran) {
    ASSERT_EQ(ran.outcome.status, 0) << ran.outcome.err;
    SoundDocument document;
    // Fatal, so that the element count is not read from a document that failed to load.
    ASSERT_EQ(LoadParameterFile(document, ran.File(name), LoadMode::Replace), LoadResult::Loaded) << name;
    EXPECT_EQ(document.count, elements) << name;
  };
}

// A match: its parameter file read by the sound core, of at most `most` elements of the allowed kinds,
// and its WAV beside it judged by soxi.
std::function<void(const Ran&)> MatchOf(const std::string& stem, int most, const std::set<int>& kinds = {}) {
  // The upper bound, not an exact count, is what a search can be held to: it may settle on fewer
  // elements than it is allowed. An empty set of kinds admits any kind.
  return [=](const Ran& ran) {
    ASSERT_EQ(ran.outcome.status, 0) << ran.outcome.err;
    SoundDocument document;
    ASSERT_EQ(LoadParameterFile(document, ran.File(stem + ".krva"), LoadMode::Replace), LoadResult::Loaded);
    EXPECT_GE(document.count, 1);
    EXPECT_LE(document.count, most);
    for (int i = 0; i < document.count; ++i)
      EXPECT_TRUE(kinds.empty() || kinds.count(document.elements[static_cast<std::size_t>(i)].kind)) << i;
    // The sound file is expected in the plain export format, whatever the rate or channels of the
    // recording that was matched.
    WavOf(stem + ".wav", "44100", "1", "16")(ran);
  };
}

// The elements of a built-in preset's file under presets/.
int PresetElementCount(const std::string& category, const std::string& preset) {
  // Loads the preset from the source tree, so an expected count follows the preset: the "--into"
  // case expects this number plus one for the imported sample.
  SoundDocument document;
  const std::string file = std::string(KORVANE_SOURCE_DIR) + "/presets/" + category + "/" + preset + ".krva";
  EXPECT_EQ(LoadParameterFile(document, file, LoadMode::Replace), LoadResult::Loaded) << file;
  return document.count;
}

// A file with the very bytes of a built-in preset.
std::function<void(const Ran&)> PresetFile(const std::string& name, const std::string& category,
                                           const std::string& preset) {
  return [=](const Ran& ran) {
    ASSERT_EQ(ran.outcome.status, 0) << ran.outcome.err;
    std::ifstream written(ran.File(name), std::ios::binary),
        original(std::string(KORVANE_SOURCE_DIR) + "/presets/" + category + "/" + preset + ".krva",
                 std::ios::binary);
    // Stream-buffer iterators copy the raw bytes, including those that formatted reading would
    // skip as white space.
    const std::string writtenBytes{std::istreambuf_iterator<char>(written), {}};
    const std::string presetBytes{std::istreambuf_iterator<char>(original), {}};
    // A file that cannot be opened reads as empty, and two empty strings would compare equal. This
    // check keeps a misspelt preset name from passing.
    EXPECT_FALSE(presetBytes.empty()) << preset;
    EXPECT_EQ(writtenBytes, presetBytes) << name;
  };
}

// Looks for a fragment anywhere in standard output, so the rest of the text is free to change. The
// "presets" case uses it too, with a preset's name as the fragment.
std::function<void(const Ran&)> PrintsUsage(const std::string& usage) {
  return [=](const Ran& ran) {
    EXPECT_EQ(ran.outcome.status, 0) << ran.outcome.err;
    EXPECT_NE(ran.outcome.out.find(usage), std::string::npos) << ran.outcome.out;
  };
}

// The editor, on a state directory with no unsaved work: it says so before it opens a window (the
// sessions on a virtual display show the window itself at each scale, and a restore).
std::function<void(const Ran&)> NoWorkToRecover() {
  // Status 2 is the expected result here, unlike in the other judges. It depends on the test
  // pointing the program at a state directory with nothing in it.
  return [](const Ran& ran) {
    EXPECT_EQ(ran.outcome.status, 2);
    EXPECT_NE(ran.outcome.err.find("no unsaved work to recover"), std::string::npos) << ran.outcome.err;
  };
}

std::function<void(const Ran&)> Variants(const std::string& directory, int count) {
  return [=](const Ran& ran) {
    ASSERT_EQ(ran.outcome.status, 0) << ran.outcome.err;
    for (int i = 1; i <= count; ++i) {
      // The names come from the input's stem and a two-digit number. The "0" is written out, so
      // count must stay at 8 or below for the names, including the one past the end, to keep two
      // digits.
      const std::string stem = ran.File(directory + "/sound_0" + std::to_string(i));
      SoundDocument document;
      EXPECT_EQ(LoadParameterFile(document, stem + ".krva", LoadMode::Replace), LoadResult::Loaded) << stem;
      EXPECT_EQ(SoxiField("-r", stem + ".wav", ran.scratch), "44100") << stem;
    }
    // The run must also stop at the number asked for: with a count of 2, sound_01 and sound_02
    // must load and sound_03.krva must not exist.
    EXPECT_FALSE(fs::exists(ran.File(directory + "/sound_0" + std::to_string(count + 1) + ".krva")));
  };
}

// Builds the table that both drives the runs and defines what counts as covered. The cases of one
// test share a scratch directory and run in this order, so output names are kept distinct, and a
// case that overwrites an input, like "new --force" on sound-copy.krva, comes after the render
// that reads it.
std::vector<Case> Cases(const std::vector<std::string>& commands) {
  std::vector<Case> cases = {
      {"", "--help", {"--help"}, PrintsUsage("korvane render")},
      {"", "-h", {"-h"}, PrintsUsage("korvane render")},
      {"",
       "--version",
       {"--version"},
       [](const Ran& ran) {
         EXPECT_EQ(ran.outcome.status, 0);
         // The whole output has to match. "(.|\n)*" is used because a dot alone does not match a
         // line break in this regex grammar, and the licence line may stand anywhere after the
         // version line.
         EXPECT_TRUE(std::regex_match(
             ran.outcome.out, std::regex("korvane [0-9]+\\.[0-9]+\\.[0-9]+\n(.|\n)*Licence: MIT(.|\n)*")))
             << ran.outcome.out;
       }},
      {"", "--scale", {"--scale", "2", "--recover"}, NoWorkToRecover()},
      {"", "--recover", {"--recover"}, NoWorkToRecover()},
      {"", "--", {"--scale", "2", "--recover", "--"}, NoWorkToRecover()},

      {"render",
       "-o",
       {"render", "{sound.krva}", "-o", "{plain.wav}"},
       WavOf("plain.wav", "44100", "1", "16")},
      {"render",
       "--format",
       {"render", "{sound.krva}", "--format", "flac", "-o", "{coded.flac}"},
       CodedAs("coded.flac", "flac")},
      {"render",
       "--format",
       {"render", "{sound.krva}", "--format", "ogg", "-o", "{coded.ogg}"},
       CodedAs("coded.ogg", "vorbis")},
      {"render",
       "--format",
       {"render", "{sound.krva}", "--format", "opus", "-o", "{coded.opus}"},
       CodedAs("coded.opus", "opus")},
      {"render",
       "--format",
       {"render", "{sound.krva}", "--format", "mp3", "-o", "{coded.mp3}"},
       CodedAs("coded.mp3", "mp3")},
      {"render",
       "--format",
       {"render", "{sound.krva}", "--format", "wav", "-o", "{named}"},
       WavOf("named", "44100", "1", "16")},
      {"render",
       "--rate",
       {"render", "{sound.krva}", "--rate", "48000", "-o", "{rate.wav}"},
       WavOf("rate.wav", "48000", "1", "16")},
      {"render",
       "--bits",
       {"render", "{sound.krva}", "--bits", "24", "-o", "{deep.wav}"},
       WavOf("deep.wav", "44100", "1", "24")},
      {"render",
       "--bits",
       {"render", "{sound.krva}", "--bits", "32f", "-o", "{float.wav}"},
       [](const Ran& ran) {
         WavOf("float.wav", "44100", "1", "32")(ran);
         // soxi gives 32 bits for integer and for floating-point samples alike, so the encoding
         // has to be asked for separately.
         EXPECT_EQ(SoxiField("-e", ran.File("float.wav"), ran.scratch), "Floating Point PCM");
       }},
      {"render",
       "--channels",
       {"render", "{sound.krva}", "--channels", "2", "-o", "{stereo.wav}"},
       WavOf("stereo.wav", "44100", "2", "16")},
      {"render",
       "--normalize",
       {"render", "{sound.krva}", "--normalize", "peak:-3", "-o", "{peak.wav}"},
       [](const Ran& ran) {
         ASSERT_EQ(ran.outcome.status, 0) << ran.outcome.err;
         EXPECT_NEAR(judges::SamplePeakBySox(ran.File("peak.wav"), ran.scratch), -3.0, 0.05);
       }},
      {"render",
       "--normalize",
       {"render", "{sound.krva}", "--normalize", "truepeak:-2", "-o", "{true.wav}"},
       [](const Ran& ran) {
         ASSERT_EQ(ran.outcome.status, 0) << ran.outcome.err;
         // The meter's summary prints one decimal, so the reading is already rounded before the
         // two ways of finding a true peak are compared; the tolerance of 0.3 covers both.
         EXPECT_NEAR(judges::LoudnessByFfmpeg(ran.File("true.wav"), ran.scratch).truePeakDbtp, -2.0, 0.3);
       }},
      {"render",
       "--normalize",
       {"render", "{sound.krva}", "--normalize", "lufs:-24", "-o", "{loud.wav}"},
       [](const Ran& ran) {
         ASSERT_EQ(ran.outcome.status, 0) << ran.outcome.err;
         EXPECT_NEAR(judges::LoudnessByFfmpeg(ran.File("loud.wav"), ran.scratch).integratedLufs, -24.0, 0.5);
       }},
      {"render",
       "--true-peak-limit",
       {"render", "{sound.krva}", "--normalize", "lufs:-8", "--true-peak-limit", "-4", "-o", "{limited.wav}"},
       [](const Ran& ran) {
         ASSERT_EQ(ran.outcome.status, 0) << ran.outcome.err;
         // A one-sided check: the loudness target of -8 pushes the level up and the ceiling of -4
         // holds it down, and a ceiling may be undershot. The 0.3 allows for the rounded summary
         // figure.
         EXPECT_LE(judges::LoudnessByFfmpeg(ran.File("limited.wav"), ran.scratch).truePeakDbtp, -4.0 + 0.3);
       }},
      {"render",
       "--limit",
       {"render", "{sound.krva}", "--normalize", "lufs:-10", "--limit", "-o", "{loudest.wav}"},
       [](const Ran& ran) {
         ASSERT_EQ(ran.outcome.status, 0) << ran.outcome.err;
         // The limiter has to satisfy both demands at once: the loudness of -10 is still reached,
         // and the peaks stay at or below -1 dBTP although no ceiling is given on the command
         // line.
         EXPECT_NEAR(judges::LoudnessByFfmpeg(ran.File("loudest.wav"), ran.scratch).integratedLufs, -10.0,
                     0.5);
         // The per-frame reading is fine enough to hold the ceiling without a tolerance.
         EXPECT_LE(judges::TruePeakByFfmpeg(ran.File("loudest.wav"), ran.scratch), -1.0);
       }},
      {"render",
       "--out-dir",
       {"render", "{sound.krva}", "{sound-copy.krva}", "--out-dir", "{rendered}"},
       [](const Ran& ran) {
         // With a directory as the target, each output takes its input's stem, so two inputs in
         // one run must give two separate files.
         WavOf("rendered/sound.wav", "44100", "1", "16")(ran);
         WavOf("rendered/sound-copy.wav", "44100", "1", "16")(ran);
       }},
      {"render",
       "--name",
       {"render", "{sound.krva}", "--out-dir", "{renamed}", "--name", "sfx_{name}"},
       WavOf("renamed/sfx_sound.wav", "44100", "1", "16")},
      {"render",
       "--no-trim",
       {"render", "{sound.krva}", "--no-trim", "-o", "{whole.wav}"},
       [](const Ran& ran) {
         ASSERT_EQ(ran.outcome.status, 0) << ran.outcome.err;
         // soxi's "-s" counts samples: 88200 at 44100 Hz is the full 2 seconds, which a trimmed
         // export would fall short of.
         EXPECT_EQ(SoxiField("-s", ran.File("whole.wav"), ran.scratch), "88200");
       }},
      // The editor's own export, and the line of what was written.
      {"render",
       "--verbose",
       {"render", "{sound.krva}", "--verbose", "-o", "{told.wav}"},
       [](const Ran& ran) {
         WavOf("told.wav", "44100", "1", "16")(ran);
         EXPECT_NE(ran.outcome.out.find("told.wav: wav, 44100 Hz, 1 channel"), std::string::npos)
             << ran.outcome.out;
         EXPECT_NE(ran.outcome.out.find("LUFS"), std::string::npos) << ran.outcome.out;
       }},
      {"render", "--", {"render", "--", "{sound.krva}"}, WavOf("sound.wav", "44100", "1", "16")},

      {"import",
       "-o",
       {"import", "{sample.wav}", "-o", "{imported.krva}"},
       ParameterFileOf("imported.krva", 1)},
      {"import",
       "--into",
       {"import", "{sample.wav}", "-o", "{merged.krva}", "--into", "{sound.krva}"},
       ParameterFileOf("merged.krva", PresetElementCount("blades", "sword-heavy") + 1)},
      {"import",
       "--convert",
       {"import", "{sample.flac}", "-o", "{converted.krva}", "--convert"},
       ParameterFileOf("converted.krva", 1)},
      {"import",
       "--from",
       {"import", "{sample.flac}", "-o", "{later.krva}", "--convert", "--from", "0.2"},
       ParameterFileOf("later.krva", 1)},
      // take.wav -o take.krva is refused without it: a render of take.krva would replace the recording.
      {"import",
       "--force",
       {"import", "{take.wav}", "-o", "{take.krva}", "--force"},
       ParameterFileOf("take.krva", 1)},
      {"import",
       "--",
       {"import", "-o", "{dashed.krva}", "--", "{sample.wav}"},
       ParameterFileOf("dashed.krva", 1)},

      {"info",
       "--json",
       {"info", "{sound.krva}", "{sample.wav}", "--json"},
       [](const Ran& ran) {
         ASSERT_EQ(ran.outcome.status, 0) << ran.outcome.err;
         // Python reads the output from a file, so its path is passed as an argument and the JSON
         // needs no quoting. The temporary stream closes the file before the interpreter starts.
         std::ofstream(ran.File("info.json")) << ran.outcome.out;
         // The figures must come in a list with one entry per input. Both rates are 44100 because
         // SetUp resamples sample.wav. A failed assertion in the script exits with a non-zero
         // status and puts the figures on standard error, where the message below picks them up.
         const CommandOutcome parsed =
             RunProgram("python3",
                        {"-c",
                         "import json, sys\n"
                         "figures = json.load(open(sys.argv[1]))\n"
                         "assert [f['sample_rate'] for f in figures] == [44100, 44100], figures\n"
                         "assert all(f['duration_seconds'] > 0 and f['integrated_lufs'] < 0 for f in "
                         "figures), figures\n",
                         ran.File("info.json")},
                        ran.scratch);
         EXPECT_EQ(parsed.status, 0) << parsed.err << ran.outcome.out;
       }},
      {"info",
       "--",
       {"info", "--", "{sound.krva}"},
       [](const Ran& ran) {
         ASSERT_EQ(ran.outcome.status, 0) << ran.outcome.err;
         EXPECT_NE(ran.outcome.out.find("integrated"), std::string::npos) << ran.outcome.out;
       }},

      {"plot",
       "-o",
       {"plot", "{sound.krva}", "-o", "{trimmed.png}"},
       [](const Ran& ran) {
         ASSERT_EQ(ran.outcome.status, 0) << ran.outcome.err;
         // The format string has no line break at its end, so the output can be compared whole:
         // type, width and height.
         const CommandOutcome shown =
             RunProgram("identify", {"-format", "%m %w %h", ran.File("trimmed.png")}, ran.scratch);
         EXPECT_EQ(shown.out, "PNG 960 560") << shown.err;
       }},
      {"plot",
       "--no-trim",
       {"plot", "{sound.krva}", "--no-trim", "-o", "{untrimmed.png}"},
       [](const Ran& ran) {
         ASSERT_EQ(ran.outcome.status, 0) << ran.outcome.err;
         const CommandOutcome shown =
             RunProgram("identify", {"-format", "%m %w %h", ran.File("untrimmed.png")}, ran.scratch);
         // The picture's size does not depend on trimming; the same 960 by 560 is expected as for
         // the trimmed plot.
         EXPECT_EQ(shown.out, "PNG 960 560") << shown.err;
       }},

      {"plot",
       "--",
       {"plot", "-o", "{ended.png}", "--", "{sound.krva}"},
       [](const Ran& ran) {
         ASSERT_EQ(ran.outcome.status, 0) << ran.outcome.err;
         const CommandOutcome shown =
             RunProgram("identify", {"-format", "%m %w %h", ran.File("ended.png")}, ran.scratch);
         EXPECT_EQ(shown.out, "PNG 960 560") << shown.err;
       }},

      {"vary", "-n", {"vary", "{sound.krva}", "-n", "2", "-o", "{two}"}, Variants("two", 2)},
      {"vary", "-o", {"vary", "{sound.krva}", "-n", "1", "-o", "{one}"}, Variants("one", 1)},
      {"vary",
       "--mutate",
       {"vary", "{sound.krva}", "-n", "1", "--mutate", "8", "-o", "{mutated}"},
       Variants("mutated", 1)},
      {"vary",
       "--seed",
       {"vary", "{sound.krva}", "-n", "1", "--seed", "7", "-o", "{seeded}"},
       Variants("seeded", 1)},
      {"vary",
       "--verbose",
       {"vary", "{sound.krva}", "-n", "1", "--verbose", "-o", "{told}"},
       [](const Ran& ran) {
         Variants("told", 1)(ran);
         EXPECT_NE(ran.outcome.out.find("sound_01.krva"), std::string::npos) << ran.outcome.out;
       }},
      {"vary",
       "-v",
       {"vary", "{sound.krva}", "-n", "1", "-v", "-o", "{short}"},
       [](const Ran& ran) {
         Variants("short", 1)(ran);
         EXPECT_NE(ran.outcome.out.find("sound_01.wav"), std::string::npos) << ran.outcome.out;
       }},
      {"vary", "--", {"vary", "-n", "1", "-o", "{ended}", "--", "{sound.krva}"}, Variants("ended", 1)},
      // The export options shape every variant's sound file.
      {"vary",
       "--format",
       {"vary", "{sound.krva}", "-n", "1", "--format", "flac", "-o", "{vflac}"},
       CodedAs("vflac/sound_01.flac", "flac")},
      {"vary",
       "--rate",
       {"vary", "{sound.krva}", "-n", "1", "--rate", "48000", "-o", "{vrate}"},
       WavOf("vrate/sound_01.wav", "48000", "1", "16")},
      {"vary",
       "--bits",
       {"vary", "{sound.krva}", "-n", "1", "--bits", "24", "-o", "{vbits}"},
       WavOf("vbits/sound_01.wav", "44100", "1", "24")},
      {"vary",
       "--channels",
       {"vary", "{sound.krva}", "-n", "1", "--channels", "2", "-o", "{vstereo}"},
       WavOf("vstereo/sound_01.wav", "44100", "2", "16")},
      {"vary",
       "--no-trim",
       {"vary", "{sound.krva}", "-n", "1", "--no-trim", "-o", "{vwhole}"},
       [](const Ran& ran) {
         ASSERT_EQ(ran.outcome.status, 0) << ran.outcome.err;
         // The same 88200 samples as for an untrimmed render: 2 seconds at 44100 Hz.
         EXPECT_EQ(SoxiField("-s", ran.File("vwhole/sound_01.wav"), ran.scratch), "88200");
       }},
      {"vary",
       "--normalize",
       {"vary", "{sound.krva}", "-n", "2", "--normalize", "lufs:-24", "-o", "{vloud}"},
       [](const Ran& ran) {
         ASSERT_EQ(ran.outcome.status, 0) << ran.outcome.err;
         // Both variants are measured, because normalising has to bring each differing sound to
         // the target by its own gain.
         for (const char* name : {"vloud/sound_01.wav", "vloud/sound_02.wav"})
           EXPECT_NEAR(judges::LoudnessByFfmpeg(ran.File(name), ran.scratch).integratedLufs, -24.0, 0.5)
               << name;
       }},
      {"vary",
       "--limit",
       {"vary", "{sound.krva}", "-n", "1", "--normalize", "lufs:-10", "--limit", "-o", "{vlimit}"},
       [](const Ran& ran) {
         ASSERT_EQ(ran.outcome.status, 0) << ran.outcome.err;
         EXPECT_LE(judges::TruePeakByFfmpeg(ran.File("vlimit/sound_01.wav"), ran.scratch), -1.0);
       }},
      {"vary",
       "--true-peak-limit",
       {"vary", "{sound.krva}", "-n", "1", "--limit", "--true-peak-limit", "-6", "-o", "{vceiling}"},
       [](const Ran& ran) {
         ASSERT_EQ(ran.outcome.status, 0) << ran.outcome.err;
         // No loudness is asked for here, so the ceiling alone decides the level; -6 is well below
         // the -1 checked above, which shows that the given value is used.
         EXPECT_LE(judges::TruePeakByFfmpeg(ran.File("vceiling/sound_01.wav"), ran.scratch), -6.0);
       }},
      {"vary", "--out-dir", {"vary", "{sound.krva}", "-n", "2", "--out-dir", "{vout}"}, Variants("vout", 2)},
      {"vary",
       "--name",
       {"vary", "{sound.krva}", "-n", "1", "--name", "hit-{variant}", "-o", "{vnamed}"},
       [](const Ran& ran) {
         // "{variant}" becomes the two-digit number 01. The 2 is the element count of the preset
         // the input was made from, which a variant keeps.
         ParameterFileOf("vnamed/hit-01.krva", 2)(ran);
         WavOf("vnamed/hit-01.wav", "44100", "1", "16")(ran);
       }},

      {"match",
       "-o",
       {"match", "{sample.flac}", "-o", "{match-plain.krva}", "--seconds", "0.1"},
       MatchOf("match-plain", 3)},
      {"match",
       "--kinds",
       {"match", "{sample.flac}", "-o", "{match-kinds.krva}", "--kinds", "swing,rv", "--seconds", "0.1"},
       MatchOf("match-kinds", 3, {Swing, Rv})},
      {"match",
       "--elements",
       {"match", "{sample.flac}", "-o", "{match-single.krva}", "--elements", "1", "--seconds", "0.1"},
       MatchOf("match-single", 1)},
      {"match",
       "--seconds",
       {"match", "{sample.flac}", "-o", "{match-budget.krva}", "--seconds", "0.2"},
       MatchOf("match-budget", 3)},
      {"match",
       "--seed",
       {"match", "{sample.flac}", "-o", "{match-seeded.krva}", "--seed", "5", "--seconds", "0.1"},
       MatchOf("match-seeded", 3)},
      {"match",
       "--json",
       {"match", "{sample.flac}", "-o", "{match-told.krva}", "--json", "--seconds", "0.1"},
       [](const Ran& ran) {
         MatchOf("match-told", 3)(ran);
         std::ofstream(ran.File("match.json")) << ran.outcome.out;
         // Standard output must be JSON and nothing else, or the parse fails. The script then
         // wants the path of the parameter file, a distance that is not negative and a non-empty
         // "elements" value.
         const CommandOutcome parsed = RunProgram(
             "python3",
             {"-c",
              "import json, sys\n"
              "r = json.load(open(sys.argv[1]))\n"
              "assert r['krva'].endswith('match-told.krva') and r['distance'] >= 0 and r['elements'], r\n",
              ran.File("match.json")},
             ran.scratch);
         EXPECT_EQ(parsed.status, 0) << parsed.err << ran.outcome.out;
       }},
      {"match",
       "--",
       {"match", "-o", "{match-ended.krva}", "--seconds", "0.1", "--", "{sample.flac}"},
       MatchOf("match-ended", 3)},
      {"presets", "", {"presets"}, PrintsUsage("axe-swing")},
      {"new", "-o", {"new", "axe-swing", "-o", "{axe.krva}"}, PresetFile("axe.krva", "blades", "axe-swing")},
      // Over the file the setup wrote.
      {"new",
       "--force",
       {"new", "sword-heavy", "-o", "{sound-copy.krva}", "--force"},
       PresetFile("sound-copy.krva", "blades", "sword-heavy")},
      {"new",
       "-f",
       {"new", "sword-heavy", "-o", "{sound-copy.krva}", "-f"},
       PresetFile("sound-copy.krva", "blades", "sword-heavy")},
      {"new",
       "--",
       {"new", "-o", "{ended.krva}", "--", "axe-swing"},
       PresetFile("ended.krva", "blades", "axe-swing")},
  };
  // Generated from the program's own list, so a new command gets its two help cases without an
  // edit here, while its other options still need cases written by hand above.
  for (const std::string& command : commands) {
    cases.push_back({command, "--help", {command, "--help"}, PrintsUsage("usage: korvane " + command)});
    cases.push_back({command, "-h", {command, "-h"}, PrintsUsage("usage: korvane " + command)});
  }
  return cases;
}

// The fixture is constructed anew for each test, so neither test sees files the other left behind;
// within a test the scratch directory is shared by all its runs.
class DocumentedOptions : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(RunKorvane({"new", "sword-heavy", "-o", scratch.File("sound.krva")}, scratch).status, 0);
    ASSERT_EQ(RunKorvane({"new", "sword-heavy", "-o", scratch.File("sound-copy.krva")}, scratch).status, 0);
    // The arguments are sox's bits and channels for each output: two 16-bit mono WAV files and a
    // 24-bit stereo FLAC file.
    for (const auto& [name, arguments] : std::vector<std::pair<std::string, std::vector<std::string>>>{
             {"sample.wav", {"-b", "16", "-c", "1"}},
             {"take.wav", {"-b", "16", "-c", "1"}},
             {"sample.flac", {"-b", "24", "-c", "2"}}}) {
      // "-n" means no input file: the sound comes from the synth effect. The options after it
      // therefore describe the output, and must stand before its name.
      std::vector<std::string> sox = {"-n", "-r", "48000"};
      sox.insert(sox.end(), arguments.begin(), arguments.end());
      // A sine sweep from 300 to 2000 Hz lasting 0.6 s, with no fade-in and a fade-out over its
      // last 0.3 s. The import case with "--from 0.2" starts inside this length, so changing the
      // duration affects it.
      sox.insert(sox.end(),
                 {scratch.File(name), "synth", "0.6", "sine", "300-2000", "fade", "0", "0.6", "0.3"});
      ASSERT_EQ(RunProgram("sox", sox, scratch).status, 0) << name;
    }
    // 44.1 kHz, as the plain import wants it.
    ASSERT_EQ(RunProgram("sox", {scratch.File("sample.wav"), scratch.File("plain-rate.wav"), "rate", "44100"},
                         scratch)
                  .status,
              0);
    // sox cannot resample a file onto itself, so the result is written under another name and
    // moved over the original. sample.flac stays at 48 kHz in stereo, as the "--convert" cases
    // need it.
    fs::rename(scratch.File("plain-rate.wav"), scratch.File("sample.wav"));
  }

  std::vector<std::string> Expanded(const std::vector<std::string>& arguments) const {
    std::vector<std::string> expanded;
    for (const std::string& argument : arguments) {
      // Braces must enclose the whole argument: "{plain.wav}" becomes a path in the scratch
      // directory, while "sfx_{name}" and "hit-{variant}" pass unchanged, since those placeholders
      // are for the program to fill in.
      const bool placeholder = argument.size() > 2 && argument.front() == '{' && argument.back() == '}';
      expanded.push_back(placeholder ? scratch.File(argument.substr(1, argument.size() - 2)) : argument);
    }
    return expanded;
  }

  ScratchDirectory scratch;
};

TEST_F(DocumentedOptions, HelpManualPageAndCompletionOfferTheSameOptions) {
  const HelpFacts help = FromHelp(scratch);
  // Guards the comparison itself: if the overview could no longer be parsed, the list would be
  // empty and the loop below would compare almost nothing.
  ASSERT_GE(help.commands.size(), 7u);
  ShortForms shortForms;
  const OptionsByCommand manual = FromManual(help.commands, shortForms);
  const OptionsByCommand completion = FromCompletion(help.commands, scratch);
  std::vector<std::string> everything = help.commands;
  // Adds the program's own options to the round, under the key that the three sources share.
  everything.push_back("");
  // The completion has an entry for each of these keys, so at() finds it. A command without a
  // section in the manual page is given an empty set instead, and so shows up as a failed
  // comparison rather than an exception.
  for (const std::string& command : everything) {
    SCOPED_TRACE("korvane " + command);
    // "--" ends the options wherever a command takes files; the help names no such option.
    std::set<std::string> offered = completion.at(command),
                          described = manual.count(command) ? manual.at(command) : std::set<std::string>{};
    offered.erase("--");
    described.erase("--");
    EXPECT_EQ(help.options.at(command), described) << "the help and the manual page";
    EXPECT_EQ(help.options.at(command), offered) << "the help and the completion";
  }
}

TEST_F(DocumentedOptions, EveryOptionRunsWithAValidValueAndItsOutputIsJudged) {
  const HelpFacts help = FromHelp(scratch);
  ShortForms shortForms;
  const OptionsByCommand manual = FromManual(help.commands, shortForms);
  const OptionsByCommand completion = FromCompletion(help.commands, scratch);
  const std::vector<Case> cases = Cases(help.commands);

  // Whatever any of the three lists, and each short form the manual page gives, has a case.
  std::set<std::pair<std::string, std::string>> listed, covered;
  // Merges the three sources into one set of pairs, so an option found in just one of them is
  // enough to demand a case.
  for (const OptionsByCommand* source : {&help.options, &manual, &completion}) {
    for (const auto& [command, options] : *source) {
      for (const std::string& option : options)
        listed.insert({command, option});
    }
  }
  listed.insert(shortForms.begin(), shortForms.end());
  for (const std::string& command : help.commands)
    listed.insert({command, ""});  // the command itself
  for (const Case& c : cases)
    covered.insert({c.command, c.option});
  for (const auto& [command, option] : listed) {
    // The entry for a command by itself is met either by a case without an option, as "presets"
    // has, or by the command's "--help" case. The failure is not fatal, so one run reports all the
    // missing cases.
    if (!covered.count({command, option}) && !(option.empty() && covered.count({command, "--help"})))
      ADD_FAILURE() << "no case runs korvane " << command << (command.empty() ? "" : " ") << option;
  }

  for (const Case& c : cases) {
    SCOPED_TRACE("korvane " + c.command + " " + c.option);
    const std::vector<std::string> arguments = Expanded(c.arguments);
    // The editor's cases read a state directory of their own.
    const CommandOutcome outcome =
        c.command.empty() && c.option != "--help" && c.option != "--version"
            ? RunProgram(
                  "env",
                  [&] {
                    // env sets the variable for this one child process, leaving the test's own
                    // environment alone. The directory is never filled by the cases, so
                    // "--recover" finds no work. The lambda is called on the spot, to put the
                    // assignment and the executable ahead of the case's arguments.
                    std::vector<std::string> words = {"XDG_STATE_HOME=" + scratch.File("state"),
                                                      KORVANE_EXECUTABLE};
                    words.insert(words.end(), arguments.begin(), arguments.end());
                    return words;
                  }(),
                  scratch)
            : RunKorvane(arguments, scratch);
    // Judges start programs of their own, whose output goes to the same "stdout" and "stderr"
    // files in the scratch directory. The outcome is unaffected, because RunProgram has already
    // read both streams into strings.
    c.judge({outcome, scratch});
  }
}

}  // namespace
}  // namespace korvane
