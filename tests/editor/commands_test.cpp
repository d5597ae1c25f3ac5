#include <fcntl.h>
#include <gtest/gtest.h>
#include <malloc.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>

#include "document/document_test_support.h"
#include "document/kinds.h"
#include "document/parameter_file.h"
#include "editor/greys.h"
#include "mouse_fixture.h"
#include "presets/preset_library.h"
#include "support/file_tree.h"

namespace korvane {
namespace {

namespace fs = std::filesystem;

class CommandTest : public testing::MouseTest {
 protected:
  void SetUp() override {
    MouseTest::SetUp();
    directory = fs::temp_directory_path() / ("korvane-editor-" + std::to_string(::getpid()) + "-" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(directory);
    fs::create_directories(directory);
    document.stem = (directory / "new").string();
    StartHistory(session);  // as the shell starts it: with its name, nothing unsaved
  }
  void TearDown() override { fs::remove_all(directory); }

  bool Silent() const {
    return std::all_of(engine.pcmBuffer.begin(), engine.pcmBuffer.begin() + OutputCapacity,
                       [](int16_t s) { return s == 0; });
  }

  // A parameter file of one element of the kind, written where the test can drop it.
  std::string WriteFile(const std::string& name, int kind, int start) {
    SoundDocument file;
    AddElement(file, kind, start, 100);
    ApplyKindDefaults(file, 0);
    const std::string path = (directory / name).string();
    EXPECT_EQ(WriteParameterFile(file, path), SaveResult::Written);
    return path;
  }

  fs::path directory;
};

// The transport buttons: play and solo play in the box at its home, "PloF" and "Wav" beside it.
constexpr int PlayX = 40 + 592 + 18 + 22, SoloX = 40 + 592 + 65 + 22, BoxButtonY = 32 + 2 + 15;
constexpr int SaveX = 40 + 709 + 22, ExportX = 40 + 756 + 22, FileButtonY = 34 + 15;

TEST_F(CommandTest, EnterStopsMixesShowsTheWaveformAndPlays) {
  AddWithDefaults(Swing, 100, 100);
  const int frames = window.frames;
  EditorKeyDown(session, keys::Enter, 0, 0);
  EXPECT_EQ(playback.calls, "stop start ");
  EXPECT_FALSE(Silent());
  EXPECT_FALSE(document.mixStale);
  EXPECT_FALSE(document.elements[0].needsRender);
  EXPECT_GE(window.frames, frames + 2);  // the "Mixing" label, then the finished frame
  const auto& back = session.view.canvasBackground.pixels;
  EXPECT_GT(std::count(back.begin(), back.end(), 0x404040u), 100);
  // The waveform reached the window behind the block.
  EXPECT_EQ(GetPixel(window.shown, 40 + 150, 70 + 135 - 1), 0x404040u);
}

TEST_F(CommandTest, HeldKeyPlaysOnce) {
  EditorKeyDown(session, keys::A, 0, 0);
  EditorKeyDown(session, keys::A, 0, 0);  // the keyboard's repeat
  EXPECT_EQ(playback.calls, "stop start ");
  EditorKeyUp(session, keys::A, 0, 0);
  EditorKeyDown(session, keys::A, 0, 0);
  EXPECT_EQ(playback.calls, "stop start stop start ");
}

TEST_F(CommandTest, SwitchingBetweenSoloAndFullPlayMixesAgain) {
  AddWithDefaults(Swing, 100, 100);
  document.elements[0].selected = false;
  Key(keys::S);  // solo with nothing selected: silence
  EXPECT_TRUE(document.soloMode);
  EXPECT_TRUE(Silent());
  Key(keys::Enter);  // nothing was edited, yet the full mix is made
  EXPECT_FALSE(document.soloMode);
  EXPECT_FALSE(Silent());
}

TEST_F(CommandTest, WExportsTheLastMixBesideTheDocument) {
  AddWithDefaults(Swing, 100, 100);
  const fs::path wav = directory / "new.wav";
  Key(keys::W);  // nothing mixed yet: the output is silent, so nothing is written
  EXPECT_FALSE(fs::exists(wav));
  Key(keys::Enter);
  Key(keys::W);
  ASSERT_TRUE(fs::exists(wav));
  std::ifstream file(wav, std::ios::binary);
  char riff[4] = {};
  file.read(riff, 4);
  EXPECT_EQ(std::string(riff, 4), "RIFF");
  EXPECT_GT(fs::file_size(wav), 44u);
}

TEST_F(CommandTest, AltF4QuitsButF4AfterTheFocusWasLostDoesNot) {
  EditorKeyDown(session, keys::Alt, 0, 0);
  EditorFocusLost(session);  // Alt was released in another window
  Key(keys::F4);
  EXPECT_TRUE(session.running);
  EditorKeyDown(session, keys::Alt, 0, 0);
  Key(keys::F4);
  EXPECT_FALSE(session.running);
}

TEST_F(CommandTest, FocusLossReleasesEveryKey) {
  EditorKeyDown(session, keys::A, 0, 0);
  EditorKeyDown(session, keys::Shift, 0, 0);
  EditorKeyDown(session, keys::Ctrl, 0, 0);
  EditorFocusLost(session);
  EXPECT_FALSE(session.input.keyboard.shift);
  EXPECT_FALSE(session.input.keyboard.ctrl);
  EditorKeyDown(session, keys::A, 0, 0);  // acts again without a key-up first
  EXPECT_EQ(playback.calls, "stop start stop start ");
}

TEST_F(CommandTest, DeleteRemovesTheSelectionFromTheScreen) {
  AddWithDefaults(Wood, 100, 100);
  ComposeCanvas(session);
  RedrawFrame(session);
  ASSERT_NE(BackAt(40 + 150, 70 + 104), greys::Canvas);
  Key(keys::Delete);
  EXPECT_EQ(document.count, 0);
  EXPECT_EQ(session.view.hitList.count, 0);
  EXPECT_EQ(GetPixel(window.shown, 40 + 150, 70 + 104), greys::Canvas);
}

TEST_F(CommandTest, CloseActsOnReleaseRightOfItsLeftEdge) {
  EditorPress(session, 866, 8, LeftButton);
  EXPECT_TRUE(session.view.titleButtons[CloseButton].pressed);
  EXPECT_EQ(BackAt(860 + 7, 3 + 7), GetPixel(session.view.sheets.glyphAtlas, 7, 14 + 7));  // drawn pressed
  EditorRelease(session, 875, 12, LeftButton);
  EXPECT_FALSE(session.running);
}

TEST_F(CommandTest, TitleButtonsReleasedElsewhereOnlyRedrawReleased) {
  EditorPress(session, 866, 8, LeftButton);
  EditorRelease(session, 850, 8, LeftButton);  // over minimise
  EXPECT_TRUE(session.running);
  EXPECT_EQ(window.minimised, 0);
  EXPECT_FALSE(session.view.titleButtons[CloseButton].pressed);
  EXPECT_EQ(BackAt(860 + 7, 3 + 7), GetPixel(session.view.sheets.glyphAtlas, 7, 7));

  EditorPress(session, 848, 8, LeftButton);
  EditorRelease(session, 848, 25, LeftButton);  // below the title bar
  EXPECT_EQ(window.minimised, 0);
}

TEST_F(CommandTest, MinimiseActsInsideItsButtonAndTheNextReleaseRestores) {
  EditorPress(session, 848, 8, LeftButton);
  EditorRelease(session, 854, 8, LeftButton);
  EXPECT_EQ(window.minimised, 1);
  EXPECT_TRUE(session.input.pointer.restorePending);
  EditorPress(session, 400, 500, LeftButton);
  EditorRelease(session, 400, 500, LeftButton);
  EXPECT_EQ(window.restored, 1);
  EXPECT_FALSE(session.input.pointer.restorePending);
}

TEST_F(CommandTest, VerButtonShowsTheAboutPicture) {
  EditorPress(session, 800, 8, LeftButton);
  EXPECT_TRUE(session.view.titleButtons[AboutButton].pressed);
  EditorRelease(session, 805, 10, LeftButton);
  EXPECT_FALSE(session.view.titleButtons[AboutButton].pressed);
  EXPECT_EQ(GetPixel(window.shown, 40 + 300, 121), Rgb(50, 50, 50));
  EXPECT_EQ(GetPixel(window.shown, 796 + 5, 3 + 5),
            GetPixel(session.view.sheets.glyphAtlas, 30 + 5, 5));  // released

  EditorPress(session, 800, 8, LeftButton);
  EditorRelease(session, 700, 8, LeftButton);  // moved off: no picture
  EXPECT_EQ(GetPixel(window.shown, 40 + 300, 121), greys::Canvas);
}

TEST_F(CommandTest, PressInTheTitleBarIsAWindowMove) {
  const int frames = window.frames;
  EditorPress(session, 300, 10, LeftButton);
  EXPECT_TRUE(session.input.pointer.titleDrag);
  EXPECT_FALSE(session.input.pointer.leftHeld);
  EXPECT_EQ(window.frames, frames);
  EditorRelease(session, 320, 12, LeftButton);
  EXPECT_FALSE(session.input.pointer.titleDrag);
  EXPECT_TRUE(session.running);
}

TEST_F(CommandTest, DroppedFilesGoToTheImportOrTheLoaderByName) {
  const std::string before = document.stem;
  EditorDrop(session, (directory / "HIT.WAV").string(), 400, 500);
  EXPECT_EQ(document.stem, before);                                   // never tried as a parameter file
  EditorDrop(session, (directory / "notes.txt").string(), 400, 200);  // over the canvas: a merge
  EXPECT_EQ(document.stem, before);
  EditorDrop(session, (directory / "notes.txt").string(), 400, 500);  // elsewhere: a replace
  EXPECT_EQ(document.stem, (directory / "notes").string());
}

// Recordings in the formats the plain WAV import cannot read are converted into a new slot; a ".wav"
// keeps the plain import, which refuses a float file; a damaged recording changes nothing.
TEST_F(CommandTest, DroppedRecordingsOfOtherFormatsAreConvertedIntoANewSlot) {
  AddWithDefaults(Swing, 100, 200);
  const auto made = [&](const std::string& name, const std::string& format) {
    const std::string path = (directory / name).string();
    const std::string command =
        "sox -n -r 96000 -c 2 " + format + " '" + path + "' synth 0.5 sine 440 sine 660";
    EXPECT_EQ(std::system(command.c_str()), 0);
    return path;
  };
  const std::string flac = made("hit.FLAC", "-b 24");
  const std::string aiff = made("hit.aif", "-b 16");
  const std::string floatWav = made("float.wav", "-e floating-point -b 32");
  std::ofstream(directory / "broken.mp3") << "ID3 not really";

  EditorDrop(session, floatWav, 400, 500);
  EditorDrop(session, (directory / "broken.mp3").string(), 400, 200);
  EXPECT_EQ(document.count, 1);
  EXPECT_EQ(document.stem, (directory / "new").string());

  EditorDrop(session, flac, 400, 200);
  EditorDrop(session, aiff, 400, 500);
  ASSERT_EQ(document.count, 3);
  for (int slot : {1, 2}) {
    EXPECT_EQ(document.elements[slot].kind, Sample);
    EXPECT_EQ(document.elements[slot].params[3], 22050);  // half a second at 44100 Hz
  }
  EXPECT_TRUE(document.elements[2].selected);
  EXPECT_FALSE(document.elements[1].selected);
  EXPECT_EQ(document.CurrentElement, 2);
  EXPECT_EQ(session.view.hitList.count, 3);
}

// An editor that stays open takes drop after drop: Ogg Vorbis recordings damaged in their header pages
// (a byte changed, the file cut) are refused one by one, and refusing them keeps no memory.
TEST_F(CommandTest, DamagedOggRecordingsDroppedOneAfterAnotherKeepNoMemory) {
  AddWithDefaults(Swing, 100, 200);
  const std::string source = (directory / "source.wav").string(), ogg = (directory / "hit.ogg").string();
  ASSERT_EQ(
      std::system(("sox -n -r 44100 -c 2 '" + source + "' synth 1 sine 200-6000 sine 3000-300").c_str()), 0);
  ASSERT_EQ(std::system(("ffmpeg -v error -y -i '" + source + "' -c:a libvorbis '" + ogg + "'").c_str()), 0);
  std::vector<char> whole;
  {
    std::ifstream in(ogg, std::ios::binary);
    whole.assign(std::istreambuf_iterator<char>(in), {});
  }
  ASSERT_GT(whole.size(), 5000u);
  std::vector<std::vector<char>> damaged;
  for (std::size_t at = 5; at < 4000; at += 37) {
    damaged.push_back(whole);
    damaged.back()[at] = static_cast<char>(damaged.back()[at] ^ 0x5a);
  }
  for (std::size_t length = 100; length < 4000; length += 400)
    damaged.emplace_back(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(length));

  const std::string dropped = (directory / "damaged.ogg").string();
  const auto drop = [&](const std::vector<char>& bytes) {
    std::ofstream(dropped, std::ios::binary | std::ios::trunc)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    EditorDrop(session, dropped, 400, 200);
  };
  // A first round finds the refused ones (a changed byte in the comment may still be taken) and makes
  // the libraries' own first-use state; the second drops only those refused, so nothing is added.
  std::vector<std::vector<char>> refused;
  for (const std::vector<char>& bytes : damaged) {
    drop(bytes);
    if (document.count == 1)
      refused.push_back(bytes);
    else
      DeleteSelected(document);
  }
  ASSERT_GT(refused.size(), damaged.size() * 3 / 4);
  const std::size_t before = mallinfo2().uordblks;
  for (const std::vector<char>& bytes : refused)
    drop(bytes);
  const std::size_t after = mallinfo2().uordblks;
  EXPECT_EQ(document.count, 1);
  // Each refusal used to keep some 6 KB of the Vorbis decoder's state: hundreds of KB over these drops.
  EXPECT_LT(after, before + 64 * 1024) << after - before << " bytes more in use";
}

TEST_F(CommandTest, ParameterFileDroppedOnTheCanvasMergesElsewhereReplaces) {
  AddWithDefaults(Swing, 100, 200);
  const std::string path = WriteFile("magic.krva", Magic, 500);
  EditorDrop(session, path, 40 + 799, 70 + 279);  // the canvas's last point
  EXPECT_EQ(document.count, 2);
  EXPECT_EQ(document.elements[1].kind, Magic);
  EXPECT_EQ(session.view.hitList.count, 2);
  EXPECT_EQ(GetPixel(window.shown, 40 + 520, 70 + 104), 0xE83442u);  // merged elements arrive selected

  EditorDrop(session, path, 40 + 800, 70 + 200);  // just right of the canvas
  EXPECT_EQ(document.count, 1);
  EXPECT_EQ(document.elements[0].kind, Magic);
  EXPECT_EQ(document.stem, (directory / "magic").string());
  EXPECT_EQ(GetPixel(window.shown, 40 + 150, 70 + 204), greys::Canvas);  // the Swing block is gone
}

TEST_F(CommandTest, CommandLineLoadsOnlyParameterFilePaths) {
  const std::string upper = WriteFile("LOUD.KRVA", Explosion, 300);
  const std::string other = WriteFile("quiet.krv", Fire, 300);
  LoadCommandLineFile(session, other);
  EXPECT_EQ(document.count, 0);
  LoadCommandLineFile(session, upper);
  ASSERT_EQ(document.count, 1);
  EXPECT_EQ(document.elements[0].kind, Explosion);
  EXPECT_EQ(CanvasAt(320, 104), 0x9A4519u);  // drawn, not selected
}

TEST_F(CommandTest, CommandLineOpensAPresetByNameAsAFileOfThatNameInTheWorkingDirectory) {
  const Preset* preset = FindPreset(BuiltInPresets(), "spell-cast");
  ASSERT_NE(preset, nullptr);
  const fs::path started = fs::current_path();
  fs::current_path(directory);
  LoadCommandLineFile(session, "no-such-preset");
  EXPECT_EQ(document.count, 0);
  LoadCommandLineFile(session, "spell-cast");
  fs::current_path(started);

  ASSERT_EQ(document.count, 3);
  EXPECT_EQ(document.elements[0].kind, Magic);
  EXPECT_EQ(document.elements[1].kind, Metal);
  EXPECT_EQ(document.elements[2].kind, Rv);
  EXPECT_EQ(document.stem, (directory / "spell-cast").string());
  EXPECT_NE(CanvasAt(document.elements[0].start + 20, document.elements[0].row - 1), greys::Canvas);  // drawn
  // Its first save writes the preset's own bytes beside the designer, never over the library.
  SaveParameterFile(document, false);
  EXPECT_EQ(support::ReadBytes((directory / "spell-cast.krva").string()), preset->bytes);
}

TEST_F(CommandTest, PlayButtonsNeedAnElementButEnterPlaysSilence) {
  Click(PlayX, BoxButtonY);
  Click(SoloX, BoxButtonY);
  EXPECT_EQ(playback.calls, "");
  Key(keys::Enter);
  EXPECT_EQ(playback.calls, "stop start ");
  EXPECT_TRUE(Silent());

  AddWithDefaults(Explosion, 100, 100);
  playback.calls.clear();
  Press(PlayX, BoxButtonY);
  MoveTo(PlayX + 40, BoxButtonY);  // let go beside the button: nothing plays
  Release();
  EXPECT_EQ(playback.calls, "");
  Click(PlayX, BoxButtonY);
  EXPECT_EQ(playback.calls, "stop start ");
  EXPECT_FALSE(Silent());
  EXPECT_FALSE(document.soloMode);

  document.elements[0].selected = false;
  Click(SoloX, BoxButtonY, RightButton);  // either mouse button
  EXPECT_TRUE(document.soloMode);
  EXPECT_TRUE(Silent());  // nothing selected to play alone
}

TEST_F(CommandTest, SaveButtonWritesTheFileAndUnderCtrlItsCopy) {
  const fs::path file = directory / "new.krva", copy = directory / "new_copy.krva";
  Click(SaveX, FileButtonY);
  EXPECT_FALSE(fs::exists(file));  // nothing to save

  AddWithDefaults(Metal, 200, 150);
  // Ctrl counts at the release, not at the press.
  Press(SaveX, FileButtonY);
  KeyDown(keys::Ctrl);
  Release();
  KeyUp(keys::Ctrl);
  EXPECT_TRUE(fs::exists(copy));
  EXPECT_FALSE(fs::exists(file));
  EXPECT_EQ(document.stem, (directory / "new").string());

  KeyDown(keys::Ctrl);
  Press(SaveX, FileButtonY);
  KeyUp(keys::Ctrl);
  Release();
  ASSERT_TRUE(fs::exists(file));
  SoundDocument loaded;
  ASSERT_EQ(LoadParameterFile(loaded, file.string(), LoadMode::Replace), LoadResult::Loaded);
  ASSERT_EQ(loaded.count, 1);
  EXPECT_EQ(loaded.elements[0].kind, Metal);
  EXPECT_EQ(loaded.elements[0].params, document.elements[0].params);
  EXPECT_EQ(loaded.elements[0].start, 200);

  // Let go outside the button: only the button is drawn released.
  fs::remove(file);
  Press(SaveX, FileButtonY);
  MoveTo(SaveX, FileButtonY + 20);
  Release();
  EXPECT_FALSE(fs::exists(file));
  EXPECT_EQ(GetPixel(window.shown, SaveX, FileButtonY),
            GetPixel(session.view.sheets.buttonStrip, 88 + 22, 15));
}

TEST_F(CommandTest, WavButtonExportsTheLastMixOnlyWithElements) {
  const fs::path wav = directory / "new.wav";
  AddWithDefaults(Swing, 100, 100);
  Key(keys::Enter);
  Click(ExportX, FileButtonY);
  ASSERT_TRUE(fs::exists(wav));
  fs::remove(wav);

  // The key exports the last mix with the composition emptied; the button does not.
  Key(keys::Delete);
  ASSERT_EQ(document.count, 0);
  Click(ExportX, FileButtonY);
  EXPECT_FALSE(fs::exists(wav));
  Key(keys::W);
  EXPECT_TRUE(fs::exists(wav));
}

// Save and export go through the one writer, silently: a link is followed and kept, a FIFO that nobody
// reads is not waited for (the window would freeze), a file the user may not write stays as it was.
TEST_F(CommandTest, SaveAndExportFollowLinksNeverWaitAndDestroyNothing) {
  using support::tree::Listing;
  using support::tree::ListTree;
  AddWithDefaults(Swing, 100, 100);
  Key(keys::Enter);
  fs::create_directory(directory / "kept");
  fs::create_symlink("kept/real.krva", directory / "new.krva");  // a link to a file not yet made
  const std::string fifo = (directory / "new.wav").string();
  ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
  const Listing before = ListTree(directory);

  Click(SaveX, FileButtonY);
  Listing saved = ListTree(directory);
  EXPECT_EQ(saved["new.krva"], before.at("new.krva"));
  SoundDocument loaded;
  ASSERT_EQ(LoadParameterFile(loaded, (directory / "kept/real.krva").string(), LoadMode::Replace),
            LoadResult::Loaded);
  EXPECT_EQ(loaded.count, 1);

  auto exported = std::async(std::launch::async, [this] { Key(keys::W); });
  const bool returned = exported.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
  if (!returned) {
    const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);  // lets the waiting export go on
    exported.wait();
    close(reader);
  }
  EXPECT_TRUE(returned) << "the export waited for a reader of the FIFO";
  EXPECT_EQ(ListTree(directory), saved);

  // Not even root may write an immutable file; another user may not write a file of mode 0444.
  const std::string real = (directory / "kept/real.krva").string();
  const bool root = geteuid() == 0;
  const std::string lock = (root ? "chattr +i " : "chmod 0444 ") + std::string("'") + real + "' 2>/dev/null";
  if (std::system(lock.c_str()) == 0) {
    AddWithDefaults(Wood, 300, 100);
    const Listing locked = ListTree(directory);
    Click(SaveX, FileButtonY);
    const Listing after = ListTree(directory);
    std::system(("chattr -i '" + real + "' 2>/dev/null").c_str());
    EXPECT_EQ(after, locked);
  }
}

TEST_F(CommandTest, MoveLetGoOverThePanelDeletesTheSelection) {
  for (const int releaseY : {361, 360}) {
    SCOPED_TRACE(releaseY);
    document = SoundDocument{};
    document.notices = &session.notices;
    AddWithDefaults(Wood, 300, 100);
    PressCanvas(305, 105);
    MoveTo(40 + 305, releaseY);
    Release();
    if (releaseY > 360) {
      EXPECT_EQ(document.count, 0);
      EXPECT_EQ(document.CurrentElement, -1);
      EXPECT_EQ(ShownOnCanvas(300, 265), greys::Canvas);
    } else {
      ASSERT_EQ(document.count, 1);
      EXPECT_EQ(document.elements[0].row, 266);  // the last row the move reached
      EXPECT_EQ(ShownOnCanvas(300, 265), Edge(Wood, true));
    }
  }
  // A click on the panel without a move deletes nothing.
  PressCanvas(305, 266);
  Release();
  Press(40 + 400, 500);
  Release();
  EXPECT_EQ(document.count, 1);
}

TEST_F(CommandTest, CtrlMoveOfTwoOfTwoElementsCopiesOnlyTheFirst) {
  AddWithDefaults(Swing, 100, 50);
  AddWithDefaults(Fire, 400, 150);
  for (SoundElement& e : document.elements)
    e.selected = true;
  ComposeCanvas(session);
  KeyDown(keys::Ctrl);
  PressCanvas(105, 55);
  MoveOnCanvas(165, 95);
  EXPECT_EQ(session.view.hitList.count, 4);  // both blocks, both also where they were
  Release();
  KeyUp(keys::Ctrl);

  ASSERT_EQ(document.count, 3);
  const SoundElement &swing = document.elements[0], &fire = document.elements[1],
                     &copy = document.elements[2];
  EXPECT_EQ(swing.start, 100);  // back where it was; its copy stands where it was let go
  EXPECT_EQ(swing.row, 55);
  EXPECT_EQ(copy.kind, Swing);
  EXPECT_EQ(copy.start, 160);
  EXPECT_EQ(copy.row, 95);
  EXPECT_EQ(fire.start, 460);  // no room for a second copy: it stays moved
  EXPECT_EQ(fire.row, 195);
  EXPECT_EQ(Selection(), (std::vector<bool>{false, false, true}));
  EXPECT_EQ(document.CurrentElement, 2);
  EXPECT_EQ(session.view.hitList.count, 3);
  EXPECT_EQ(ShownOnCanvas(100, 54), Edge(Swing, false));
  EXPECT_EQ(ShownOnCanvas(160, 94), Edge(Swing, true));
  EXPECT_EQ(document.order[0], 1);
}

}  // namespace
}  // namespace korvane
