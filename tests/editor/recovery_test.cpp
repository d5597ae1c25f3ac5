// Recovery files through the editor: the work of an editor that was killed comes back in the next one
// with Ctrl+Shift+R, editors running side by side keep out of each other's files, and an editor whose
// work is saved leaves nothing behind.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "editor/file_browser.h"
#include "editor/recovery.h"
#include "session_fixture.h"

namespace korvane {
namespace {

namespace fs = std::filesystem;
using testing::TestEditor;

// Stands in for several editor processes in one test. They share one state directory and differ by
// process name, so what one leaves there is what the next Start finds.
class RecoveryTest : public testing::SessionTest {
 public:
  // Owns the editor; files points into it and must not be used once session is reset, so Kill
  // clears it first.
  struct Running {
    std::unique_ptr<TestEditor> session;
    RecoveryFiles* files = nullptr;  // the session's own
  };

  // An editor as the shell starts it: its recovery files opened, then the offer of what ended ones left.
  Running Start(const std::string& processName) {
    // The editor lives on the heap, so the pointer taken next stays valid when Running is returned
    // or moved.
    Running running{NewSession()};
    running.files = &running.session->session.recovery;
    // EXPECT and not ASSERT, since a fatal assertion can only return from a function without a
    // result.
    EXPECT_TRUE(OpenRecoveryFiles(*running.files, StateDirectory(), processName));
    OfferRecovery(running.session->session);
    FinishEvent(running.session->session);
    return running;
  }
  // The process ends without a word: the system lets its lock go, its files stay.
  static void Kill(Running& running) {
    ::close(running.files->lockDescriptor);
    // The number is closed now and may be given to another file, so it must not remain as if it
    // were still the lock.
    running.files->lockDescriptor = -1;
    running.files = nullptr;
    running.session.reset();
  }
  // The orderly end, in contrast to Kill: it removes the lock and keeps a recovery file only for
  // unsaved work. The session object itself stays alive.
  static void Quit(Running& running) { QuitRecovery(running.session->session); }

  std::string StateDirectory() const { return (directory / "state" / "korvane").string(); }
  std::vector<std::string> Files() const {
    std::vector<std::string> names;
    // With an error code a missing directory gives an empty list instead of an exception, which
    // the tests that expect no files rely on.
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(StateDirectory(), error))
      names.push_back(entry.path().filename().string());
    // Directory order is unspecified; sorting lets the tests compare whole lists.
    std::sort(names.begin(), names.end());
    return names;
  }

  static void DropPaletteIcon(TestEditor& s, int kind, int canvasX, int canvasY) {
    // The offsets 14 and 12 grab the middle of the 28 × 24 icon. The target is given in canvas
    // coordinates and moved to window coordinates here.
    const Rect icon = PlaceOf(s.session, {Control::PaletteIcon, kind}).reach;
    s.Drag(icon.x + 14, icon.y + 12, testing::ContentX + canvasX, CanvasTop + canvasY);
  }
};

// The time from the first unsaved change to the writing of the recovery file, as
// SavedWorkLeavesNoRecoveryFile checks to the step.
constexpr int WriteDelay = 300;

TEST_F(RecoveryTest, TheWorkOfAKilledEditorComesBackWithControlShiftR) {
  Running a = Start("a");
  DropPaletteIcon(*a.session, Explosion, 200, 100);
  DropPaletteIcon(*a.session, Wood, 400, 200);
  a.session->Drag(testing::SliderX(4), testing::SliderY(60000), testing::SliderX(4),
                  testing::SliderY(150000));
  // A stem is not part of the parameter bytes; it has to reach the next editor through the
  // recovery file's trailer.
  a.session->document.stem = Path("sword");
  a.session->Click(testing::SliderX(2), testing::SliderY(80000));
  a.session->Advance(WriteDelay);
  const std::vector<uint8_t> work = a.session->Saved();
  EXPECT_EQ(Files(), (std::vector<std::string>{"recovery-a.krva", "recovery-a.lock"}));
  // The recovery file opens as an ordinary parameter file.
  SoundDocument opened;
  ASSERT_EQ(LoadParameterFile(opened, StateDirectory() + "/recovery-a.krva", LoadMode::Replace),
            LoadResult::Loaded);
  // Equal bytes show that the trailer behind the parameters is neither an error to the ordinary
  // loader nor taken for content.
  EXPECT_EQ(ParameterFileBytes(opened), work);
  Kill(a);

  Running b = Start("b");
  TestEditor& s = *b.session;
  EXPECT_EQ(s.Notice(), "Unsaved work found: Ctrl+Shift+R restores it");
  const std::vector<uint8_t> empty = s.Saved();
  // A single find is restored at once, without the list. No time is advanced before the files are
  // checked, so the takeover into b's own file cannot wait for WriteDelay.
  s.Chord({keys::Ctrl, keys::Shift}, keys::R);
  EXPECT_EQ(s.Saved(), work);
  EXPECT_EQ(s.document.stem, Path("sword"));
  EXPECT_EQ(s.text.lastText, "Restored unsaved work");
  // The work is this editor's now: in its own file, and the old one is gone.
  EXPECT_EQ(Files(), (std::vector<std::string>{"recovery-b.krva", "recovery-b.lock"}));
  // Restoring is one step in the history: a single undo gives back the empty document that b
  // started with.
  s.Undo();
  EXPECT_EQ(s.Saved(), empty);
  // The restored file was used up, and b's own recovery file is not offered to b itself.
  s.Chord({keys::Ctrl, keys::Shift}, keys::R);
  EXPECT_EQ(s.Notice(), "No unsaved work to restore");
}

// Three editors killed one after another: the next one offers all three, newest first; the one
// restored and the one declined are gone, the third stays for later.
TEST_F(RecoveryTest, EveryRecoveryFileIsOfferedNewestFirstToRestoreOrDecline) {
  const int kinds[] = {Swing, Wood, Fire};
  for (int i = 0; i < 3; ++i) {
    Running killed = Start(std::string(1, static_cast<char>('a' + i)));
    DropPaletteIcon(*killed.session, kinds[i], 100 + 100 * i, 100);
    killed.session->Advance(WriteDelay);
    // Each a second newer than the one before.
    const fs::path file =
        StateDirectory() + "/recovery-" + std::string(1, static_cast<char>('a' + i)) + ".krva";
    // Sets the ages to 10, 9 and 8 seconds for a, b and c. Files written this quickly could
    // otherwise carry equal times and leave the order open.
    fs::last_write_time(file, fs::file_time_type::clock::now() + std::chrono::seconds(i - 10));
    Kill(killed);
  }
  Running d = Start("d");
  TestEditor& s = *d.session;
  EXPECT_EQ(s.Notice(), "3 unsaved works found: Ctrl+Shift+R lists them");
  s.Chord({keys::Ctrl, keys::Shift}, keys::R);
  const FileBrowser& list = s.session.browser;
  ASSERT_EQ(list.mode, BrowserMode::Recovery);
  ASSERT_EQ(list.rows.size(), 3u);
  // Newest first means c, b, a, which "cba"[i] spells out row by row.
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(fs::path(list.rows[i].path).filename(), std::string("recovery-") + "cba"[i] + ".krva");

  // Declining removes the work and its lock file but leaves the list open, so the following Enter
  // acts on the row that is now first.
  s.Key(keys::Delete);  // the newest (Fire) declined
  EXPECT_FALSE(fs::exists(StateDirectory() + "/recovery-c.krva"));
  EXPECT_FALSE(fs::exists(StateDirectory() + "/recovery-c.lock"));
  s.Key(keys::Enter);  // the next (Wood) restored
  ASSERT_EQ(s.document.count, 1);
  EXPECT_EQ(s.document.elements[0].kind, Wood);
  EXPECT_FALSE(fs::exists(StateDirectory() + "/recovery-b.krva"));
  EXPECT_TRUE(fs::exists(StateDirectory() + "/recovery-a.krva"));
  // Only a is still on offer: c was declined and b restored.
  EXPECT_EQ(d.files->left.size(), 1u);
}

TEST_F(RecoveryTest, StartingWithoutARecoveryFileIsAsBefore) {
  Running plain = Start("plain");
  TestEditor& s = *plain.session;
  EXPECT_EQ(s.Notice(), "");
  // -1 means that no timer is pending: without unsaved work, recovery gives the editor no reason
  // to wake up.
  EXPECT_EQ(MillisecondsToNextTimer(s.session), -1);
  PresentFrame(s.session);
  // A session that never opened recovery files serves as the reference; the two windows must match
  // in every pixel.
  auto without = NewSession();
  PresentFrame(without->session);
  EXPECT_EQ(s.window.shown.pixels, without->window.shown.pixels);
  s.Key(keys::Enter);
  s.Advance(WriteDelay);
  Quit(plain);
  EXPECT_EQ(Files(), std::vector<std::string>{});
}

TEST_F(RecoveryTest, EditorsSideBySideKeepOutOfEachOthersFiles) {
  // Both run before either has work, and both keep their locks while c starts; the locks are what
  // tells c that the files still have an owner.
  Running a = Start("a"), b = Start("b");
  DropPaletteIcon(*a.session, Swing, 100, 100);
  DropPaletteIcon(*b.session, Fire, 300, 200);
  a.session->Advance(WriteDelay);
  b.session->Advance(WriteDelay);
  Running c = Start("c");
  EXPECT_TRUE(c.files->left.empty()) << "both writers still run";
  EXPECT_EQ(c.session->Notice(), "");

  // A quit with unsaved work keeps it for the next editor.
  Quit(a);
  Running d = Start("d");
  // One file and not two: b still runs and holds its lock, so only the work of a is on offer.
  ASSERT_EQ(d.files->left.size(), 1u);
  EXPECT_EQ(fs::path(d.files->left[0]).filename(), "recovery-a.krva");
  d.session->Chord({keys::Ctrl, keys::Shift}, keys::R);
  ASSERT_EQ(d.session->document.count, 1);
  EXPECT_EQ(d.session->document.elements[0].kind, Swing);
}

TEST_F(RecoveryTest, SavedWorkLeavesNoRecoveryFile) {
  Running a = Start("a");
  TestEditor& s = *a.session;
  DropPaletteIcon(s, Magic, 100, 100);
  s.Advance(WriteDelay - 1);
  EXPECT_EQ(Files(), std::vector<std::string>{"recovery-a.lock"}) << "not before its moment";
  // A further edit one step before the deadline must not postpone it. The delay counts from the
  // first unsaved change, so the file appears after 300 in total and steady editing cannot hold it
  // back.
  s.Click(testing::SliderX(2), testing::SliderY(80000));
  s.Advance(1);
  EXPECT_EQ(Files(), (std::vector<std::string>{"recovery-a.krva", "recovery-a.lock"}));
  s.Click(testing::SaveButtonX, testing::FileButtonY);
  s.Advance(WriteDelay);
  EXPECT_EQ(Files(), std::vector<std::string>{"recovery-a.lock"});
  // Unsaved again, then undone back to what the file holds.
  s.Click(testing::SliderX(2), testing::SliderY(90000));
  s.Advance(WriteDelay);
  EXPECT_EQ(Files().size(), 2u);
  // Undo brings the document back to the saved state, so nothing is unsaved and the recovery file
  // goes again after the delay.
  s.Undo();
  s.Advance(WriteDelay);
  EXPECT_EQ(Files(), std::vector<std::string>{"recovery-a.lock"});
  Quit(a);
  EXPECT_EQ(Files(), std::vector<std::string>{});
}

TEST_F(RecoveryTest, ADamagedRecoveryFileChangesNothing) {
  fs::create_directories(StateDirectory());
  // There is no lock file beside it, so it counts as left behind by an editor that has ended.
  std::ofstream(StateDirectory() + "/recovery-old.krva") << "not what an editor writes";
  Running a = Start("a");
  TestEditor& s = *a.session;
  // Add puts the element in without an undo step, so the empty history at the end shows that the
  // failed restore recorded none either.
  s.Add(Swing, 100, 100);
  const std::vector<uint8_t> before = s.Saved();
  s.Chord({keys::Ctrl, keys::Shift}, keys::R);
  EXPECT_EQ(s.Notice(), "Not restored: damaged recovery file");
  EXPECT_EQ(s.Saved(), before);
  EXPECT_FALSE(CanUndo(s.session.history.steps));
}

TEST_F(RecoveryTest, OpeningRecoveredWorkStartsTheHistoryThereAndKeepsItUnsaved) {
  Running a = Start("a");
  DropPaletteIcon(*a.session, Electric, 100, 100);
  a.session->Advance(WriteDelay);
  Kill(a);
  // Built by hand instead of through Start, because here the work is restored directly and not
  // offered first.
  Running b{NewSession()};
  b.files = &b.session->session.recovery;
  ASSERT_TRUE(OpenRecoveryFiles(*b.files, StateDirectory(), "b"));
  // Unlike the restore by keyboard, this one leaves no step to undo: the recovered work is the
  // beginning of the history. It still counts as unsaved.
  ASSERT_TRUE(RestoreRecovery(b.session->session, true));
  EXPECT_EQ(b.session->document.count, 1);
  EXPECT_FALSE(CanUndo(b.session->session.history.steps));
  EXPECT_TRUE(HasUnsavedChanges(b.session->session));
}

TEST(RecoveryFile, OnlyAWholeTrailerGivesAStem) {
  SoundDocument document;
  document.stem = "/home/someone/sword";
  AddElement(document, Swing, 10, 10);
  const std::vector<uint8_t> whole = RecoveryFileBytes(document);
  std::vector<uint8_t> file;
  std::string stem;
  ASSERT_TRUE(SplitRecoveryFile(whole, file, stem));
  EXPECT_EQ(stem, document.stem);
  EXPECT_EQ(file, ParameterFileBytes(document));

  // The last 12 bytes are the trailer's fixed part: the stem's length, lowest byte first, and at
  // the very end the magic. The stem itself lies directly before them.
  const std::size_t lengthAt = whole.size() - 12;
  // Each entry breaks one thing in an otherwise whole file. Setting the third length byte to 0x7F
  // turns 19 into 8323091, far beyond the file; lengthAt - 3 hits the "o" of "sword"; the last
  // entry keeps 11 bytes, with the magic intact.
  struct Damage {
    const char* name;
    std::function<void(std::vector<uint8_t>&)> apply;
  } damages[] = {
      {"no trailer", [](std::vector<uint8_t>& b) { b.resize(b.size() - 12); }},
      {"other magic", [](std::vector<uint8_t>& b) { b.back() ^= 1; }},
      {"stem longer than the file", [&](std::vector<uint8_t>& b) { b[lengthAt + 2] = 0x7F; }},
      {"empty stem", [&](std::vector<uint8_t>& b) { b[lengthAt] = 0; }},
      {"NUL in the stem", [&](std::vector<uint8_t>& b) { b[lengthAt - 3] = 0; }},
      {"shorter than a trailer", [](std::vector<uint8_t>& b) { b.erase(b.begin(), b.end() - 11); }},
  };
  for (const Damage& damage : damages) {
    // Every damage starts from a fresh copy, so the cases do not add up.
    std::vector<uint8_t> bytes = whole;
    damage.apply(bytes);
    EXPECT_FALSE(SplitRecoveryFile(bytes, file, stem)) << damage.name;
  }
}

TEST(RecoveryFile, TheStateDirectoryFollowsXdgThenHome) {
  EXPECT_EQ(RecoveryDirectory("/x/state", "/home/u"), "/x/state/korvane");
  EXPECT_EQ(RecoveryDirectory(nullptr, "/home/u"), "/home/u/.local/state/korvane");
  // The XDG rules accept only absolute paths, so a relative one is ignored and the home directory
  // decides, just as when the variable is not set.
  EXPECT_EQ(RecoveryDirectory("relative", "/home/u"), "/home/u/.local/state/korvane");
  EXPECT_EQ(RecoveryDirectory("", ""), "");
}

}  // namespace
}  // namespace korvane
