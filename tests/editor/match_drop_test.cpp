// A recording dropped with Tab held, or onto the help screen, is matched on a worker thread: the
// title strip tells the progress, Escape stops it, a refusal changes nothing, and the match replaces
// the document as one undo step and is played. The port here is the shell's part played by the
// test, so that each moment of the match can be held; tests/shell runs the real match.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include "editor/match_drop.h"
#include "session_fixture.h"

namespace korvane::testing {
namespace {

// A match whose progress and end the test sets: it reports `done` as the test moves it and returns
// once the test lets it go, or once it is cancelled.
class HeldMatch final : public MatchPort {
 public:
  Report Match(const std::string& path, double seconds, const std::string& stem,
               const std::function<void(double done)>& progress, const std::atomic<bool>& cancel,
               SoundDocument& document) override {
    {
      std::lock_guard lock(mutex_);
      asked.push_back(path);
      askedSeconds = seconds;
      askedStem = stem;
    }
    std::unique_lock lock(mutex_);
    double reported = -1;
    while (!released_ && !cancel.load()) {
      if (done_ != reported) {
        reported = done_;
        lock.unlock();
        progress(reported);
        lock.lock();
      }
      moved_.wait_for(lock, std::chrono::milliseconds(2));
    }
    if (cancel.load())
      return {Outcome::Cancelled, "", 0};
    if (!refusal.empty())
      return {Outcome::Refused, refusal, 0};
    AddElement(document, Metal, 200, 100);
    ApplyKindDefaults(document, 0);
    document.stem = stem;
    return {Outcome::Matched, "", 0.25};
  }

  void MoveTo(double done) {
    std::lock_guard lock(mutex_);
    done_ = done;
    moved_.notify_all();
  }
  void Release() {
    std::lock_guard lock(mutex_);
    released_ = true;
    moved_.notify_all();
  }

  std::string refusal;  // set: the recording is refused with these words
  std::vector<std::string> asked;
  double askedSeconds = 0;
  std::string askedStem;

 private:
  std::mutex mutex_;
  std::condition_variable moved_;
  double done_ = 0;
  bool released_ = false;
};

class MatchDropTest : public SessionTest {
 public:
  void SetUp() override {
    SessionTest::SetUp();
    a->session.ports.match = &port;
    a->Add(Swing, 100, 120);
    before = a->Saved();
  }
  void TearDown() override {
    port.Release();
    StopMatch(a->session);
    SessionTest::TearDown();
  }

  // On the timeline unless told otherwise: where a parameter file is merged.
  void DropWithTab(const std::string& path, int y = CanvasTop + 100) {
    a->KeyDown(keys::Tab);
    a->Drop(path, ContentX + 300, y);
    a->KeyUp(keys::Tab);
  }
  // The editor's clock ticks on while the worker works, until the condition holds.
  bool AdvanceUntil(const std::function<bool()>& condition) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (!condition()) {
      if (std::chrono::steady_clock::now() > limit)
        return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      a->Advance(MatchProgressMilliseconds);
    }
    return true;
  }
  bool NoticeIs(const std::string& text) {
    return AdvanceUntil([&] { return a->Notice() == text; });
  }

  HeldMatch port;
  std::vector<uint8_t> before;
};

TEST_F(MatchDropTest, TabDropShowsProgressThenTheMatchReplacesTheDocumentAsOneUndoStep) {
  DropWithTab(Path("whoosh.wav"));
  ASSERT_EQ(a->Notice(), "Matching whoosh.wav: 0 % (Esc stops)");
  port.MoveTo(0.42);
  ASSERT_TRUE(NoticeIs("Matching whoosh.wav: 42 % (Esc stops)")) << a->Notice();
  // The editor goes on meanwhile, and the document is the user's until the match is there.
  EXPECT_EQ(a->Saved(), before);
  EXPECT_EQ(port.asked, std::vector<std::string>{Path("whoosh.wav")});
  EXPECT_EQ(port.askedSeconds, EditorMatchSeconds);
  EXPECT_EQ(std::filesystem::path(port.askedStem).filename(), "whoosh-match");

  const std::string playedBefore = a->playback.calls;
  port.Release();
  ASSERT_TRUE(NoticeIs("Matched whoosh.wav, distance 0.250")) << a->Notice();
  EXPECT_EQ(a->document.count, 1);
  EXPECT_EQ(a->document.elements[0].kind, Metal);
  EXPECT_EQ(a->document.stem, port.askedStem);
  EXPECT_NE(a->playback.calls, playedBefore);  // played, as an opened sound is
  EXPECT_TRUE(HasUnsavedChanges(a->session));
  const std::vector<uint8_t> matched = a->Saved();

  a->Undo();
  EXPECT_EQ(a->Saved(), before);
  EXPECT_EQ(a->document.elements[0].kind, Swing);
  a->Redo();
  EXPECT_EQ(a->Saved(), matched);
}

TEST_F(MatchDropTest, EscapeStopsTheMatchAndTheDocumentStays) {
  DropWithTab(Path("whoosh.wav"));
  a->Key(keys::Escape);
  ASSERT_TRUE(NoticeIs("Match stopped")) << a->Notice();
  EXPECT_EQ(a->Saved(), before);
  EXPECT_FALSE(MatchRunning(a->session));
  a->Undo();  // nothing was added to the history: the Swing stays
  EXPECT_EQ(a->Saved(), before);
}

TEST_F(MatchDropTest, ARefusedRecordingSaysWhyAndChangesNothing) {
  port.refusal = "is silent: nothing louder than -90 dBFS";
  DropWithTab(Path("quiet.flac"));
  port.Release();
  ASSERT_TRUE(NoticeIs("Not matched: quiet.flac is silent: nothing louder than -90 dBFS")) << a->Notice();
  EXPECT_EQ(a->Saved(), before);
  EXPECT_EQ(a->document.stem, (directory / "new").string());
}

TEST_F(MatchDropTest, ADropOnTheHelpScreenMatchesAndClosesIt) {
  a->Key(keys::F1);
  ASSERT_TRUE(a->session.overlays.help.open);
  a->Drop(Path("whoosh.ogg"), ContentX + 300, CanvasTop + 100);
  EXPECT_FALSE(a->session.overlays.help.open);
  EXPECT_EQ(a->Notice(), "Matching whoosh.ogg: 0 % (Esc stops)");
  EXPECT_TRUE(MatchRunning(a->session));
}

TEST_F(MatchDropTest, ASecondMatchWaitsForTheFirst) {
  DropWithTab(Path("one.wav"));
  DropWithTab(Path("two.wav"));
  EXPECT_EQ(a->Notice(), "A match is running (Esc stops it)");
  port.Release();
  ASSERT_TRUE(NoticeIs("Matched one.wav, distance 0.250")) << a->Notice();
  EXPECT_EQ(port.asked.size(), 1u);
}

// Without Tab, without the help screen, or without a match in the shell (the browser's), a drop does
// what it always did: a WAV file is imported, a parameter file opened.
TEST_F(MatchDropTest, OtherDropsImportOrOpenAsBefore) {
  const std::string wav = Corpus("16bit-mono-44100.wav");
  a->Drop(wav, ContentX + 300, CanvasTop + 100);
  EXPECT_EQ(a->document.count, 2);
  EXPECT_EQ(a->document.elements[1].kind, Sample);

  const std::string file = WriteFile("two.krva", {{Fire, 10, 40}, {Eq, 300, 200}});
  DropWithTab(file, PanelTop + 100);  // a parameter file is never matched: here it replaces
  EXPECT_EQ(a->document.count, 2);
  EXPECT_EQ(a->document.elements[0].kind, Fire);

  a->session.ports.match = nullptr;
  DropWithTab(wav);
  EXPECT_EQ(a->document.count, 3);
  EXPECT_TRUE(port.asked.empty());
}

}  // namespace
}  // namespace korvane::testing
