// The converting import through the executable, on recordings made at test time by sox and ffmpeg:
// each is stored as sox's own very-high-quality conversion would have it, the plain import keeps its
// acceptances and refusals, and damaged or cut files change nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include <cmath>
#include <string>
#include <vector>

#include "audio_judges.h"
#include "cli_test_support.h"
#include "document/parameter_file.h"
#include "document/sound_document.h"
#include "document/wav_import.h"
#include "formats/sample_conversion.h"

namespace korvane {
namespace {

using cli_support::CommandOutcome;
using cli_support::RunKorvane;
using cli_support::RunProgram;
using support::ReadBytes;
using support::ScratchDirectory;
using support::WriteBytes;

// A second and a half of two sweeps, a different one per channel, fading out: energy from 200 Hz to
// 6 kHz, so that a missing filter or a misread channel shows.
const std::vector<std::string> Sweeps = {
    "synth", "1.5", "sine", "200-6000", "sine", "3000-300", "sine", "500-900", "sine", "4000-1000",
    "sine",  "700", "sine", "1500",     "fade", "0",        "1.5",  "0.4",     "vol",  "0.4"};

class ImportConvertTest : public ::testing::Test {
 protected:
  CommandOutcome Korvane(const std::vector<std::string>& arguments) { return RunKorvane(arguments, logs); }

  // sox makes a recording: its rate, channels, sample format and length; `seconds` replaces the 1.5.
  std::string MadeBySox(const std::string& name, const std::vector<std::string>& format,
                        double seconds = 1.5) {
    std::vector<std::string> arguments = {"-n"};
    arguments.insert(arguments.end(), format.begin(), format.end());
    arguments.push_back(files.File(name));
    std::vector<std::string> effects = Sweeps;
    effects[1] = std::to_string(seconds);
    effects[effects.size() - 4] = std::to_string(seconds);
    arguments.insert(arguments.end(), effects.begin(), effects.end());
    EXPECT_EQ(RunProgram("sox", arguments, logs).status, 0) << name;
    return files.File(name);
  }

  // ffmpeg encodes a sox-made WAV in a lossy or compressed format.
  std::string MadeByFfmpeg(const std::string& name, const std::string& codec) {
    const std::string source = MadeBySox("source-" + name + ".wav", {"-r", "44100", "-c", "2", "-b", "16"});
    const CommandOutcome run =
        RunProgram("ffmpeg", {"-v", "error", "-y", "-i", source, "-c:a", codec, files.File(name)}, logs);
    EXPECT_EQ(run.status, 0) << run.err;
    return files.File(name);
  }

  // The stored sample of the only kind-0 element of a parameter file.
  std::vector<float> StoredSample(const std::string& krva, int slot = 0) {
    SoundDocument document;
    EXPECT_EQ(LoadParameterFile(document, krva, LoadMode::Replace), LoadResult::Loaded);
    const SoundElement& element = document.elements[slot];
    EXPECT_EQ(element.kind, Sample);
    EXPECT_EQ(element.start, ImportedStart);
    EXPECT_EQ(element.row, ImportedRow);
    EXPECT_EQ(element.params[0], 200000);
    EXPECT_EQ(element.params[1], 100000);
    EXPECT_EQ(element.length, 1 + static_cast<int32_t>(element.params[3] * 0.00907));
    std::vector<float> samples;
    for (int i = 0; i < element.params[3]; ++i)
      samples.push_back(element.samples[i] / 32768.0f);
    return samples;
  }

  // sox's conversion of a file to 44.1 kHz mono 16-bit with its very high quality rate effect, the
  // `sox` options (a trim) applied first.
  std::vector<float> ConvertedBySox(const std::string& path, const std::vector<std::string>& before = {}) {
    const std::string converted = files.File("sox-reference.wav");
    std::vector<std::string> arguments = {"-D", path, "-b", "16", "-c", "1", converted};
    arguments.insert(arguments.end(), before.begin(), before.end());
    arguments.insert(arguments.end(), {"rate", "-v", "44100"});
    EXPECT_EQ(RunProgram("sox", arguments, logs).status, 0);
    return judges::DecodedBySox(converted, logs);
  }

  ScratchDirectory files;
  ScratchDirectory logs;
};

TEST_F(ImportConvertTest, EveryRecordingImportsAsSoxWouldConvertIt) {
  struct Case {
    std::string name;
    std::string file;
    bool decodedFirst;  // lossy: the reference is the file's own decoded PCM
  };
  const Case cases[] = {
      {"24-bit extensible stereo", MadeBySox("a.wav", {"-r", "44100", "-c", "2", "-b", "24"}), false},
      {"float", MadeBySox("b.wav", {"-r", "48000", "-c", "1", "-e", "floating-point", "-b", "32"}), false},
      {"96 kHz", MadeBySox("c.wav", {"-r", "96000", "-c", "1", "-b", "16"}), false},
      {"8 kHz", MadeBySox("d.wav", {"-r", "8000", "-c", "1", "-b", "16"}), false},
      {"6 channels", MadeBySox("e.wav", {"-r", "48000", "-c", "6", "-b", "24"}), false},
      {"32-bit integer", MadeBySox("f.wav", {"-r", "22050", "-c", "2", "-b", "32"}), false},
      {"AIFF", MadeBySox("g.aiff", {"-r", "44100", "-c", "2", "-b", "16"}), false},
      {"FLAC", MadeBySox("h.flac", {"-r", "88200", "-c", "2", "-b", "24"}), false},
      {"Ogg Vorbis", MadeByFfmpeg("i.ogg", "libvorbis"), true},
      {"MP3", MadeByFfmpeg("j.mp3", "libmp3lame"), true},
      {"Opus", MadeByFfmpeg("k.opus", "libopus"), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string krva = files.File("out.krva");
    const CommandOutcome run = Korvane({"import", c.file, "-o", krva, "--convert"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    std::string reference = c.file;
    if (c.decodedFirst) {
      reference = files.File("decoded.wav");
      ASSERT_EQ(
          RunProgram("ffmpeg", {"-v", "error", "-y", "-i", c.file, "-c:a", "pcm_f32le", reference}, logs)
              .status,
          0);
    }
    const std::vector<float> stored = StoredSample(krva);
    const std::vector<float> expected = ConvertedBySox(reference);
    EXPECT_NEAR(static_cast<double>(stored.size()), static_cast<double>(expected.size()), 2.0);
    EXPECT_GT(judges::Correlation(stored, expected), 0.999);
  }
}

// A longer recording keeps two seconds, from its start or from --from, and says so when it cuts.
TEST_F(ImportConvertTest, ALongRecordingIsCutToTwoSecondsWithANote) {
  const std::string recording = MadeBySox("long.wav", {"-r", "96000", "-c", "2", "-b", "24"}, 5);
  const std::string krva = files.File("out.krva");
  struct Case {
    std::vector<std::string> from;
    std::vector<std::string> trim;  // the same part, cut by sox
    std::string note;               // "" for no note
  };
  const Case cases[] = {
      {{}, {"trim", "0", "2"}, "5.00 s long: kept the 2.00 s from 0.00 s on"},
      {{"--from", "1.25"}, {"trim", "1.25", "2"}, "5.00 s long: kept the 2.00 s from 1.25 s on"},
      {{"--from", "4"}, {"trim", "4"}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.note);
    std::vector<std::string> arguments = {"import", recording, "-o", krva, "--convert"};
    arguments.insert(arguments.end(), c.from.begin(), c.from.end());
    const CommandOutcome run = Korvane(arguments);
    ASSERT_EQ(run.status, 0) << run.err;
    if (c.note.empty()) {
      EXPECT_EQ(run.err, "");
    } else {
      EXPECT_NE(run.err.find(recording + ": " + c.note), std::string::npos) << run.err;
      EXPECT_NE(run.err.find("--from SECONDS"), std::string::npos);
    }
    const std::vector<float> stored = StoredSample(krva);
    EXPECT_EQ(stored.size(), c.note.empty() ? 44100u : static_cast<std::size_t>(OutputCapacity));
    EXPECT_GT(judges::Correlation(stored, ConvertedBySox(recording, c.trim)), 0.999);
  }
  const CommandOutcome past = Korvane({"import", recording, "-o", krva, "--convert", "--from", "5"});
  EXPECT_EQ(past.status, 2);
  EXPECT_NE(past.err.find("past the end"), std::string::npos);
}

// Files that the plain import takes give the plain import's samples: it is the same store, and a
// 44.1 kHz file needs no resampling.
TEST_F(ImportConvertTest, WhatThePlainImportTakesConvertsToTheSameSamples) {
  for (const char* channels : {"1", "2"}) {
    SCOPED_TRACE(channels);
    const std::string wav = MadeBySox("plain.wav", {"-r", "44100", "-c", channels, "-b", "16"});
    ASSERT_EQ(Korvane({"import", wav, "-o", files.File("imported.krva")}).status, 0);
    ASSERT_EQ(Korvane({"import", wav, "-o", files.File("converted.krva"), "--convert"}).status, 0);
    EXPECT_EQ(ReadBytes(files.File("converted.krva")), ReadBytes(files.File("imported.krva")));
  }
}

TEST_F(ImportConvertTest, ThePlainImportKeepsItsRefusalsAndPointsToConvert) {
  struct Case {
    std::string file;
    bool plainTakes;
    bool convertReads;
  };
  WriteBytes(files.File("text.wav"), {'h', 'e', 'l', 'l', 'o'});
  const Case cases[] = {
      {MadeBySox("8bit.wav", {"-r", "22050", "-c", "1", "-b", "8", "-e", "unsigned"}), true, true},
      {MadeBySox("48k.wav", {"-r", "48000", "-c", "2", "-b", "16"}), true, true},
      {MadeBySox("96k.wav", {"-r", "96000", "-c", "1", "-b", "16"}), false, true},
      {MadeBySox("float.wav", {"-r", "44100", "-c", "1", "-e", "floating-point", "-b", "32"}), false, true},
      {MadeBySox("24.wav", {"-r", "44100", "-c", "2", "-b", "24"}), false, true},
      {MadeBySox("x.flac", {"-r", "44100", "-c", "1", "-b", "16"}), false, true},
      {files.File("text.wav"), false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const CommandOutcome plain = Korvane({"import", c.file, "-o", files.File("p.krva")});
    EXPECT_EQ(plain.status, c.plainTakes ? 0 : 2) << plain.err;
    EXPECT_EQ(plain.err.find("--convert") != std::string::npos, !c.plainTakes && c.convertReads) << plain.err;
    EXPECT_EQ(Korvane({"import", c.file, "-o", files.File("c.krva"), "--convert"}).status,
              c.convertReads ? 0 : 2);
  }
  EXPECT_EQ(Korvane({"import", files.File("48k.wav"), "-o", files.File("p.krva"), "--from", "1"}).status, 1);
  // --from is held to 0 ... 86400 before anything is read or written.
  for (const char* from : {"-1", "86400.5", "1e15", "1e309", "nan", "-0x1"}) {
    SCOPED_TRACE(from);
    const CommandOutcome run = Korvane(
        {"import", files.File("48k.wav"), "-o", files.File("from.krva"), "--convert", "--from", from});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err.rfind("korvane import: --from takes a number of seconds from 0 to 86400; usage: ", 0),
              0u)
        << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    EXPECT_FALSE(std::filesystem::exists(files.File("from.krva")));
  }
  // The latest start taken lies past this recording's end: a refusal of the file, not of a number.
  const CommandOutcome late = Korvane(
      {"import", files.File("48k.wav"), "-o", files.File("from.krva"), "--convert", "--from", "86400"});
  EXPECT_EQ(late.status, 2);
  EXPECT_NE(late.err.find("past the end"), std::string::npos) << late.err;
  EXPECT_FALSE(std::filesystem::exists(files.File("from.krva")));
}

// Every damaged or cut file is refused before the document changes: nothing is written, and a
// document in memory keeps every field. Uncompressed WAV and AIFF cut inside their data keep the
// frames that are there, as the plain import does with a WAV.
TEST_F(ImportConvertTest, DamagedAndTruncatedFilesOfEachFormatChangeNothing) {
  const std::vector<std::string> recordings = {
      MadeBySox("r.wav", {"-r", "48000", "-c", "2", "-b", "24"}),
      MadeBySox("r.aiff", {"-r", "44100", "-c", "1", "-b", "16"}),
      MadeBySox("r.flac", {"-r", "44100", "-c", "2", "-b", "16"}),
      MadeByFfmpeg("r.ogg", "libvorbis"),
      MadeByFfmpeg("r.mp3", "libmp3lame"),
      MadeByFfmpeg("r.opus", "libopus"),
  };
  SoundDocument document;
  AddElement(document, Swing, 100, 100);
  const support::DocumentState before = support::StateOf(document);
  WriteParameterFile(document, files.File("base.krva"));
  const std::vector<uint8_t> base = ReadBytes(files.File("base.krva"));

  for (const std::string& recording : recordings) {
    const std::vector<uint8_t> whole = ReadBytes(recording);
    const std::string extension = recording.substr(recording.rfind('.'));
    const bool compressed = extension != ".wav" && extension != ".aiff";
    std::vector<std::pair<std::string, std::vector<uint8_t>>> damaged = {
        {"cut to 30 bytes", {whole.begin(), whole.begin() + 30}},
        {"header overwritten", whole},
    };
    for (std::size_t i = 4; i < 40; ++i)
      damaged[1].second[i] = 0xff;
    if (compressed) {
      damaged.push_back({"cut in half", {whole.begin(), whole.begin() + whole.size() / 2}});
      damaged.push_back({"last 100 bytes cut", {whole.begin(), whole.end() - 100}});
    }
    for (const auto& [how, bytes] : damaged) {
      SCOPED_TRACE(recording + ": " + how);
      const std::string file = files.File("damaged" + extension);
      WriteBytes(file, bytes);
      const CommandOutcome run = Korvane(
          {"import", file, "-o", files.File("out.krva"), "--into", files.File("base.krva"), "--convert"});
      EXPECT_EQ(run.status, 2);
      EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
      EXPECT_FALSE(std::filesystem::exists(files.File("out.krva")));
      ConversionReport report;
      EXPECT_NE(ImportConvertedSample(document, file, 0, report), ConversionResult::Imported);
      support::ExpectSameState(before, support::StateOf(document));
    }
  }
  EXPECT_EQ(ReadBytes(files.File("base.krva")), base);

  for (const std::string& recording : {recordings[0], recordings[1]}) {
    SCOPED_TRACE(recording + " cut inside its data");
    const std::vector<uint8_t> whole = ReadBytes(recording);
    WriteBytes(files.File("cut" + recording.substr(recording.rfind('.'))),
               {whole.begin(), whole.begin() + whole.size() / 2});
    EXPECT_EQ(Korvane({"import", files.File("cut" + recording.substr(recording.rfind('.'))), "-o",
                       files.File("cut-import.krva"), "--convert"})
                  .status,
              0);
  }
}

}  // namespace
}  // namespace korvane
