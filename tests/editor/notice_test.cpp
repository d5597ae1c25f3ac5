// Notices in the title strip: what each save, export and refused drop says, and that the strip is
// pixel for pixel what it was once the notice has had its two seconds.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>

#include "session_fixture.h"

namespace korvane {
namespace {

using testing::FileButtonY;
using testing::SaveButtonX;
using testing::TestEditor;

constexpr int ExportButtonX = testing::ContentX + 756 + 22;

// The title strip, as the window shows it.
std::vector<Colour> TitleStrip(const TestEditor& s) {
  // Pixels come from the frame the window was last given, so a frame must have been presented
  // before the strip is taken for comparison.
  std::vector<Colour> pixels;
  for (int y = 0; y < TitleBarBottom; ++y) {
    for (int x = 0; x < s.session.view.layout.clientWidth; ++x)
      pixels.push_back(GetPixel(s.window.shown, x, y));
  }
  return pixels;
}

std::string ParameterCorpus(const std::string& name) {
  return std::string(KORVANE_FUZZ_CORPUS) + "/parameter_file_replace/" + name;
}

// The seconds of a written WAV file, as the notice rounds them.
std::string SecondsOf(const std::string& path) {
  std::ifstream file(path, std::ios::binary | std::ios::ate);
  // The file was opened at its end, so tellg gives its length. Two bytes make one sample: 88200
  // bytes after the header are 44100 samples, shown as "1.00 s".
  const auto samples = (static_cast<long>(file.tellg()) - WavHeaderBytes) / 2;
  char text[32];
  std::snprintf(text, sizeof text, "%.2f s", samples / 44100.0);
  return text;
}

// SessionTest supplies a, the editor under test. It starts with one element, and Fill takes it to
// the three at which more are refused. Fill is public because the lambdas in Events call it from
// outside the class.
class NoticeTest : public testing::SessionTest {
 public:
  void SetUp() override {
    SessionTest::SetUp();
    a->Add(Swing, 100, 100);
  }
  void Fill() {
    a->Add(Wood, 300, 150);
    a->Add(Metal, 500, 200);
  }
};

// make causes the event in the editor, and notice gives the text expected for it. notice is a
// function rather than a string because an export's text depends on a file that exists only after
// make has run.
struct Event {
  const char* name;
  std::function<void(NoticeTest&, TestEditor&)> make;
  std::function<std::string(NoticeTest&)> notice;
};

std::string Text(const char* text) {
  return text;
}

// The test points a at the editor it passes as s before it calls make, so t.Fill() fills the same
// composition that s then acts on.
const Event Events[] = {
    {"save", [](NoticeTest&, TestEditor& s) { s.Click(SaveButtonX, FileButtonY); },
     [](NoticeTest&) { return Text("Saved new.krva"); }},
    {"save as a copy",
     [](NoticeTest&, TestEditor& s) {
       s.KeyDown(keys::Ctrl);
       s.Click(SaveButtonX, FileButtonY);
       s.KeyUp(keys::Ctrl);
     },
     [](NoticeTest&) { return Text("Saved new_copy.krva"); }},
    {"save where nothing can be written",
     [](NoticeTest& t, TestEditor& s) {
       s.document.stem = t.Path("missing/new");
       s.Click(SaveButtonX, FileButtonY);
     },
     [](NoticeTest&) { return Text("Not saved: new.krva cannot be written"); }},
    {"export",
     [](NoticeTest&, TestEditor& s) {
       s.Key(keys::Enter);
       s.Click(ExportButtonX, FileButtonY);
     },
     [](NoticeTest& t) { return "Exported new.wav, " + SecondsOf(t.Path("new.wav")); }},
    {"export before any play", [](NoticeTest&, TestEditor& s) { s.Key(keys::W); },
     [](NoticeTest&) { return Text("Nothing to export: play first"); }},
    {"export of a silent play",
     [](NoticeTest&, TestEditor& s) {
       // A play does take place here, but its sole element is muted, so the refusal gives silence
       // as its reason and not a missing play.
       s.ClickCanvas(110, 105, RightButton);  // muted
       s.Key(keys::Enter);
       s.Key(keys::W);
     },
     [](NoticeTest&) { return Text("Nothing to export: the sound is silent"); }},
    {"damaged parameter file",
     [](NoticeTest&, TestEditor& s) { s.Drop(ParameterCorpus("damaged-four-elements.krva"), 10, 600); },
     [](NoticeTest&) { return Text("Not loaded: damaged file"); }},
    {"not a parameter file",
     [](NoticeTest& t, TestEditor& s) {
       // The temporary stream is destroyed at the end of this statement, which writes and closes
       // the file before the drop reads it.
       std::ofstream(t.Path("notes.txt")) << "a shopping list";
       s.Drop(t.Path("notes.txt"), 10, 600);
     },
     [](NoticeTest&) { return Text("Not loaded: not a parameter file"); }},
    {"24-bit extensible WAV",
     [](NoticeTest& t, TestEditor& s) { s.Drop(t.Corpus("24bit-extensible-44100.wav"), 400, 200); },
     [](NoticeTest&) { return Text("Not imported: 24-bit extensible WAV is not supported"); }},
    {"floating-point WAV",
     [](NoticeTest& t, TestEditor& s) { s.Drop(t.Corpus("float-mono-44100.wav"), 400, 200); },
     [](NoticeTest&) { return Text("Not imported: 32-bit floating-point WAV is not supported"); }},
    {"96 kHz WAV", [](NoticeTest& t, TestEditor& s) { s.Drop(t.Corpus("16bit-mono-96000.wav"), 400, 200); },
     [](NoticeTest&) { return Text("Not imported: 96000 Hz WAV is not supported"); }},
    {"WAV into a full composition",
     [](NoticeTest& t, TestEditor& s) {
       t.Fill();
       s.Drop(t.Corpus("16bit-mono-44100.wav"), 400, 200);
     },
     [](NoticeTest&) { return Text("Full: three elements"); }},
    {"merge into a full composition",
     [](NoticeTest& t, TestEditor& s) {
       // A parameter file dropped on the canvas is merged into the composition, unlike those
       // dropped at (10, 600). Even its one element has no room beside the three already there.
       t.Fill();
       s.Drop(t.WriteFile("more.krva", {{Fire, 10, 10}}), 400, 200);
     },
     [](NoticeTest&) { return Text("Full: three elements"); }},
    {"a dim palette icon",
     [](NoticeTest& t, TestEditor& s) {
       t.Fill();
       const Rect icon = PlaceOf(s.session, {Control::PaletteIcon, Fire}).reach;
       s.Click(icon.x + 10, icon.y + 10);
     },
     [](NoticeTest&) { return Text("Full: three elements"); }},
    {"a copying move in a full composition",
     [](NoticeTest& t, TestEditor& s) {
       // The drag starts at (550, 205) on the canvas, on the Metal element that Fill put at (500,
       // 200). Ctrl makes the move a copy, which would be a fourth element.
       t.Fill();
       s.KeyDown(keys::Ctrl);
       s.Drag(testing::ContentX + 550, CanvasTop + 205, testing::ContentX + 650, CanvasTop + 150);
       s.KeyUp(keys::Ctrl);
     },
     [](NoticeTest&) { return Text("Full: three elements"); }},
};

TEST_F(NoticeTest, EveryEventSaysWhatHappenedThenTheStripIsAsItWas) {
  for (const Event& event : Events) {
    SCOPED_TRACE(event.name);
    // A new editor for each event, so that no notice, timer or element is left from the one
    // before. It replaces the one SetUp prepared, hence the Swing element is added again.
    a = NewSession();
    a->Add(Swing, 100, 100);
    PresentFrame(a->session);
    const std::vector<Colour> before = TitleStrip(*a);
    // Taken before the event, because a load may set another name; the strip is compared with the
    // old pixels just when the name has stayed.
    const std::string name = a->session.view.title.nameShown ? a->session.view.title.name : "";

    event.make(*this, *a);
    EXPECT_EQ(a->Notice(), event.notice(*this));
    EXPECT_EQ(a->text.lastText, a->Notice());
    EXPECT_NE(TitleStrip(*a), before);

    a->Advance(NoticeMilliseconds - 1);
    EXPECT_NE(a->Notice(), "");
    a->Advance(1);
    EXPECT_EQ(a->Notice(), "");
    // A load renames the document even when it fails; otherwise the strip is exactly the old one.
    if (a->session.view.title.name == name) {
      EXPECT_EQ(TitleStrip(*a), before);
    }
    EXPECT_EQ(MillisecondsToNextTimer(a->session), -1) << "an idle editor has nothing to wake for";
  }
}

// Another user has planted links under the names the editor saves and exports to, in a shared folder
// (sticky and writable by everyone, as /tmp is): neither is followed, and the files they lead to stay
// as they were.
TEST_F(NoticeTest, ASaveOrExportOverAnotherUsersLinkInASharedFolderWritesNothing) {
  if (::geteuid() != 0)
    GTEST_SKIP() << "links of another user can only be made by root";
  constexpr uid_t OtherUser = 65534;
  const std::filesystem::path shared = directory / "shared";
  std::filesystem::create_directories(shared);
  // chmod sets the mode whole, whereas a mode given at creation would be cut by the process's
  // umask.
  ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
  const std::string important = Path("important.conf");
  std::ofstream(important) << "keep";
  for (const char* name : {"new.krva", "new.wav"}) {
    const std::string link = (shared / name).string();
    ASSERT_EQ(::symlink(important.c_str(), link.c_str()), 0);
    // lchown changes the owner of the link itself; chown would follow it and give important.conf
    // away instead.
    ASSERT_EQ(::lchown(link.c_str(), OtherUser, OtherUser), 0);
  }
  a->document.stem = (shared / "new").string();
  a->Click(SaveButtonX, FileButtonY);
  EXPECT_EQ(a->Notice(), "Not saved: new.krva cannot be written");
  // Without a play the export would be refused before it came to writing the file.
  a->Key(keys::Enter);
  a->Click(ExportButtonX, FileButtonY);
  EXPECT_EQ(a->Notice(), "Not exported: new.wav cannot be written");
  std::ifstream kept(important);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "keep");
  // is_symlink does not follow the link, so this shows that the save did not put a regular file in
  // its place.
  EXPECT_TRUE(std::filesystem::is_symlink(shared / "new.krva"));
}

TEST_F(NoticeTest, TheNameComesBackWhereOneWasShown) {
  a->Drop(WriteFile("sword.krva", {{Swing, 50, 50}}), 10, 600);
  PresentFrame(a->session);
  const std::vector<Colour> named = TitleStrip(*a);
  // The notice covers more of the strip than the name does, so the match at the end shows that its
  // whole width was cleared.
  ShowNotice(a->session, "A notice much longer than the name of the document, up to the buttons");
  FinishEvent(a->session);
  EXPECT_NE(TitleStrip(*a), named);
  a->Advance(NoticeMilliseconds);
  EXPECT_EQ(TitleStrip(*a), named);
  EXPECT_EQ(a->text.lastText, DocumentNameText(Path("sword")));
}

TEST_F(NoticeTest, ANewNameEndsTheNotice) {
  ShowNotice(a->session, "Copied 1 element", 5000);
  // The load comes while the notice still has its 5000 ms to run; that time is dropped with it, so
  // no timer remains.
  a->Drop(WriteFile("sword.krva", {{Swing, 50, 50}}), 10, 600);
  EXPECT_EQ(a->Notice(), "");
  EXPECT_EQ(a->text.lastText, DocumentNameText(Path("sword")));
  EXPECT_EQ(MillisecondsToNextTimer(a->session), -1);
}

TEST_F(NoticeTest, ANoticeLastsAsLongAsItsCallerAsks) {
  ShowNotice(a->session, "Hello", 5000);
  EXPECT_EQ(MillisecondsToNextTimer(a->session), 5000);
  a->Advance(4999);
  EXPECT_EQ(a->Notice(), "Hello");
  a->Advance(1);
  EXPECT_EQ(a->Notice(), "");
}

}  // namespace
}  // namespace korvane
