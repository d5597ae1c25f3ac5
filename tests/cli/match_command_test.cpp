// `korvane match` through the executable, on recordings that sox makes at test time: what it writes,
// that the thread count changes none of it, and the recordings it refuses without writing anything.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "cli_test_support.h"

namespace korvane {
namespace {

using cli_support::CommandOutcome;
using cli_support::RunKorvane;
using cli_support::RunProgram;
using support::ReadBytes;
using support::ScratchDirectory;
using support::WriteBytes;

// A swish: a third of a second of pink noise that swells and fades.
const std::vector<std::string> Swish = {"synth", "0.3", "pinknoise", "fade", "q",
                                        "0.1",   "0.3", "0.2",       "vol",  "0.5"};

// Every test gets a new fixture and so its own empty directories. Recordings and results go into
// files; logs is only handed to the helpers that run programs, so a test can check files for
// output that must not be there.
class MatchCommandTest : public ::testing::Test {
 protected:
  CommandOutcome Korvane(const std::vector<std::string>& arguments) { return RunKorvane(arguments, logs); }
  // Has sox make a mono 44.1 kHz file: -n stands for no input file, the effects in synthesis come
  // after the output path, and the extension of name picks the format. A failing sox is noted with
  // EXPECT, so the path is returned even then and the test runs on.
  std::string Recording(const std::string& name, const std::vector<std::string>& synthesis) {
    const std::string path = files.File(name);
    std::vector<std::string> arguments = {"-n", "-r", "44100", "-c", "1", path};
    arguments.insert(arguments.end(), synthesis.begin(), synthesis.end());
    EXPECT_EQ(RunProgram("sox", arguments, logs).status, 0) << name;
    return path;
  }
  // The variable is set in the test's own process for the program to inherit, and unset before
  // returning so that later runs in this process do not see it.
  CommandOutcome MatchOnThreads(const std::string& threads, const std::vector<std::string>& arguments) {
    setenv("KORVANE_THREADS", threads.c_str(), 1);
    const CommandOutcome run = Korvane(arguments);
    unsetenv("KORVANE_THREADS");
    return run;
  }
  bool Exists(const std::string& name) const { return std::filesystem::exists(files.File(name)); }

  ScratchDirectory files, logs;
};

TEST_F(MatchCommandTest, WritesTheCompositionAndItsRenderBesideIt) {
  // A FLAC recording leaves the name swish.wav free for the render. Had it been swish.wav, the
  // match to swish.krva would be refused, as NeverWritesOverTheRecording checks.
  const std::string recording = Recording("swish.flac", Swish);
  const std::string output = files.File("swish.krva");
  const CommandOutcome run = Korvane({"match", recording, "-o", output, "--seconds", "0.3", "--json"});
  ASSERT_EQ(run.status, 0) << run.err;
  // The WAV beside it is what a render of the file writes.
  ASSERT_EQ(Korvane({"render", output, "-o", files.File("again.wav")}).status, 0);
  // Equal bytes also need rendering to be repeatable: the two files come from separate runs of the
  // program.
  EXPECT_EQ(ReadBytes(files.File("swish.wav")), ReadBytes(files.File("again.wav")));
  // The JSON says what was chosen; the presets were tried, so the match is no farther than the nearest.
  WriteBytes(files.File("result.json"), std::vector<uint8_t>(run.out.begin(), run.out.end()));
  // The literals join into a single line of Python, so only simple statements parted by semicolons
  // fit. With -c, sys.argv[1] is the JSON file and sys.argv[2] the expected output path. A failed
  // assert ends Python with a non-zero status and prints r, the whole result. For each element
  // only the first parameter is looked at for 'means'.
  const std::string check =
      "import json, sys; r = json.load(open(sys.argv[1])); "
      "assert r['krva'] == sys.argv[2] and r['wav'].endswith('swish.wav'), r; "
      "assert 0 <= r['distance'] <= r['nearest_preset']['distance'], r; "
      "assert r['renders'] > 0 and 1 <= len(r['elements']) <= 3, r; "
      "assert all(e['kind'] in ('swing', 'explosion', 'magic', 'wood', 'metal', 'electric', 'fire', 'vol', "
      "'rv', 'eq') and 'means' in next(iter(e['parameters'].values())) for e in r['elements']), r";
  const CommandOutcome judged = RunProgram("python3", {"-c", check, files.File("result.json"), output}, logs);
  EXPECT_EQ(judged.status, 0) << judged.err << run.out;
  // A designer's next step: variants of the match.
  EXPECT_EQ(Korvane({"vary", output, "-n", "2", "-o", files.File("variants")}).status, 0);
}

TEST_F(MatchCommandTest, TheSameRecordingAndSeedGiveTheSameFileOnOneThreadAndOnFifteen) {
  const std::string recording = Recording("swish.wav", Swish);
  // The seed and limits are shared, so the two runs differ only in thread count and output name.
  const std::vector<std::string> common = {"--kinds",   "swing,fire,rv", "--elements", "2",
                                           "--seconds", "0.3",           "--seed",     "11"};
  // Each run has its own output name; with one name the second would replace the files the first
  // is compared by.
  std::vector<std::string> alone = {"match", recording, "-o", files.File("alone.krva")};
  std::vector<std::string> together = {"match", recording, "-o", files.File("together.krva")};
  alone.insert(alone.end(), common.begin(), common.end());
  together.insert(together.end(), common.begin(), common.end());
  const CommandOutcome first = MatchOnThreads("1", alone);
  ASSERT_EQ(first.status, 0) << first.err;
  const CommandOutcome second = MatchOnThreads("15", together);
  ASSERT_EQ(second.status, 0) << second.err;
  // Since the names differ, equal bytes also show that the composition does not depend on what it
  // is called.
  EXPECT_EQ(ReadBytes(files.File("alone.krva")), ReadBytes(files.File("together.krva")));
  EXPECT_EQ(ReadBytes(files.File("alone.wav")), ReadBytes(files.File("together.wav")));
  // The account names the distance and, in units, what was chosen from the allowed kinds.
  EXPECT_NE(first.out.find("distance "), std::string::npos) << first.out;
  EXPECT_NE(first.out.find(" Hz"), std::string::npos) << first.out;
  // Metal is a kind the program knows but --kinds leaves out here, so naming it would mean the
  // limit was ignored.
  EXPECT_EQ(first.out.find("Metal"), std::string::npos) << first.out;
}

TEST_F(MatchCommandTest, RefusedRecordingsGetOneLineAndNothingIsWritten) {
  const std::string flac = Recording("whole.flac", Swish);
  // The first half of a real FLAC still opens like one, so it must be called damaged, while the
  // plain text in notes.txt must be called no audio.
  std::vector<uint8_t> half = ReadBytes(flac);
  half.resize(half.size() / 2);
  WriteBytes(files.File("cut.flac"), half);
  WriteBytes(files.File("notes.txt"),
             std::vector<uint8_t>{'n', 'o', 't', ' ', 'a', 'u', 'd', 'i', 'o', '\n'});
  // The Recording calls run while this array is filled, so the files exist before the first case.
  // "trim 0 1" on sox's null input gives one second of silence, and the 2.6 s of noise must be
  // reported with its length as "2.60 s". Nothing makes missing.wav.
  const struct {
    std::string recording;
    std::string says;
  } cases[] = {
      {Recording("silence.wav", {"trim", "0", "1"}), "silent"},
      {Recording("long.wav", {"synth", "2.6", "whitenoise", "vol", "0.5"}), "2.60 s"},
      {files.File("cut.flac"), "damaged"},
      {files.File("notes.txt"), "no audio"},
      {files.File("missing.wav"), "cannot be read"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.recording);
    const CommandOutcome run =
        Korvane({"match", c.recording, "-o", files.File("out.krva"), "--seconds", "0.3"});
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
    // The first line break must be the last character, which means exactly one line. With an empty
    // message both sides would be npos and agree; the check above fails in that case.
    EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;
    // The cases share this output name, so a file left by one would fail the later ones too.
    EXPECT_FALSE(Exists("out.krva"));
    EXPECT_FALSE(Exists("out.wav"));
  }
}

TEST_F(MatchCommandTest, NeverWritesOverTheRecording) {
  const std::string recording = Recording("take.wav", Swish);
  const std::vector<uint8_t> before = ReadBytes(recording);
  // The render goes beside the composition under the same stem, so take.krva would put it at
  // take.wav, which is the recording.
  const CommandOutcome run = Korvane({"match", recording, "-o", files.File("take.krva"), "--seconds", "0.3"});
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.err.find("the recording itself"), std::string::npos) << run.err;
  EXPECT_EQ(ReadBytes(recording), before);
  // The refusal must cover both files: a composition without its render must not be left either.
  EXPECT_FALSE(Exists("take.krva"));
}

// Wrong usage ends with status 1, where a recording or output that is refused gives 2.
TEST_F(MatchCommandTest, UsageErrorsNameTheOption) {
  const std::string recording = Recording("swish.wav", Swish);
  const std::string output = files.File("out.krva");
  // rv and eq are valid kinds, but a match of these two alone has nothing that makes sound, hence
  // its own message. In the --seed row, -1 has to be read as the option's value although it starts
  // with a dash. The first row leaves out -o altogether.
  const struct {
    std::vector<std::string> arguments;
    std::string says;
  } cases[] = {
      {{"match", recording}, "-o OUT.krva"},
      {{"match", recording, "-o", output, "--kinds", "laser"}, "--kinds"},
      {{"match", recording, "-o", output, "--kinds", "rv,eq"}, "no generator"},
      {{"match", recording, "-o", output, "--elements", "4"}, "--elements"},
      {{"match", recording, "-o", output, "--seconds", "0"}, "--seconds"},
      {{"match", recording, "-o", output, "--seed", "-1"}, "--seed"},
      {{"match", recording, recording, "-o", output}, "one recording"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments.back());
    const CommandOutcome run = Korvane(c.arguments);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
    EXPECT_FALSE(Exists("out.krva"));
  }
}

}  // namespace
}  // namespace korvane
