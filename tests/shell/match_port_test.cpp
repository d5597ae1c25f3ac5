// The editor's match through the real korvane-match.so, as the desktop shell loads it: a recording
// that `korvane render` made of a preset, dropped with Tab held, becomes the document as one undo
// step; a recording the match refuses leaves the document as it was, with the refusal's words.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "editor/match_drop.h"
#include "editor/session_fixture.h"
#include "shell/match_port.h"

namespace korvane::testing {
namespace {

class MatchPortTest : public SessionTest {
 public:
  void SetUp() override {
    SessionTest::SetUp();
    a->session.ports.match = &port;
    a->Add(Swing, 100, 120);
    before = a->Saved();
  }
  void TearDown() override {
    StopMatch(a->session);
    SessionTest::TearDown();
  }

  // The recording as a user would make it: a preset rendered by the command line.
  std::string RenderedPreset(const std::string& preset) {
    const std::string command = "cd '" + directory.string() + "' && '" + KORVANE_EXECUTABLE + "' new " +
                                preset + " && '" + KORVANE_EXECUTABLE + "' render " + preset + ".krva -o " +
                                preset + "-recording.wav";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    return Path(preset + "-recording.wav");
  }

  // Drops with Tab held and lets the editor's clock run until the match has ended.
  void MatchDrop(const std::string& path) {
    a->KeyDown(keys::Tab);
    a->Drop(path, ContentX + 300, CanvasTop + 100);
    a->KeyUp(keys::Tab);
    const auto limit = std::chrono::steady_clock::now() + std::chrono::minutes(10);
    while (MatchRunning(a->session) && std::chrono::steady_clock::now() < limit) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      a->Advance(MatchProgressMilliseconds);
    }
    ASSERT_FALSE(MatchRunning(a->session));
  }

  LoadedMatchPort port{KORVANE_MATCH_LIBRARY, ""};
  std::vector<uint8_t> before;
};

TEST_F(MatchPortTest, ARenderedPresetIsMatchedIntoTheDocumentAsOneUndoStep) {
  const std::string recording = RenderedPreset("sword-heavy");
  const std::string playedBefore = a->playback.calls;
  MatchDrop(recording);
  ASSERT_EQ(a->Notice().rfind("Matched sword-heavy-recording.wav, distance ", 0), 0u) << a->Notice();
  ASSERT_GE(a->document.count, 1);
  EXPECT_EQ(std::filesystem::path(a->document.stem).filename(), "sword-heavy-recording-match");
  EXPECT_NE(a->playback.calls, playedBefore);
  // What was played is the match's own sound.
  EXPECT_TRUE(std::any_of(a->engine.pcmBuffer.begin(), a->engine.pcmBuffer.begin() + OutputCapacity,
                          [](int16_t sample) { return sample != 0; }));
  const std::vector<uint8_t> matched = a->Saved();
  EXPECT_NE(matched, before);

  a->Undo();
  EXPECT_EQ(a->Saved(), before);
  a->Redo();
  EXPECT_EQ(a->Saved(), matched);
}

// A WAV file of one second of silence: 16-bit mono at 44.1 kHz.
void WriteSilence(const std::string& path) {
  const auto word = [](std::ofstream& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
      out.put(static_cast<char>((value >> (8 * i)) & 0xFF));
  };
  const uint32_t dataBytes = 2 * 44100;
  std::ofstream out(path, std::ios::binary);
  out << "RIFF";
  word(out, 36 + dataBytes, 4);
  out << "WAVEfmt ";
  word(out, 16, 4);
  word(out, 1, 2);
  word(out, 1, 2);
  word(out, 44100, 4);
  word(out, 2 * 44100, 4);
  word(out, 2, 2);
  word(out, 16, 2);
  out << "data";
  word(out, dataBytes, 4);
  out << std::string(dataBytes, '\0');
}

TEST_F(MatchPortTest, ARefusedRecordingLeavesTheDocumentAsItWas) {
  WriteSilence(Path("silence.wav"));
  std::ofstream(Path("notes.mp3")) << "not audio at all\n";
  for (const std::string name : {"silence.wav", "notes.mp3"}) {
    SCOPED_TRACE(name);
    MatchDrop(Path(name));
    EXPECT_EQ(a->Notice().rfind("Not matched: " + name + " is ", 0), 0u) << a->Notice();
    EXPECT_EQ(a->Saved(), before);
    EXPECT_EQ(a->document.stem, (directory / "new").string());
  }
}

TEST_F(MatchPortTest, AMissingLibraryIsSaidAndChangesNothing) {
  LoadedMatchPort missing{Path("korvane-match.so"), ""};
  a->session.ports.match = &missing;
  MatchDrop(RenderedPreset("sword-heavy"));
  EXPECT_EQ(a->Notice().rfind("No match: ", 0), 0u) << a->Notice();
  EXPECT_EQ(a->Saved(), before);
}

}  // namespace
}  // namespace korvane::testing
