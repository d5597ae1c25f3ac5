// Copy and paste between editors through the clipboard's text: the pasted elements are the copied ones,
// samples and all, joined to the document as a merge joins a file's.
#include <gtest/gtest.h>

#include "editor/clipboard.h"
#include "session_fixture.h"

namespace korvane {
namespace {

using testing::ContentX;

// Copy and Paste go through the key chords, so each test covers the shortcut, the clipboard text
// and the notice together. Every editor a test opens shares the fixture's one clipboard, which is
// how text copied in one reaches another.
class ClipboardTest : public testing::SessionTest {
 public:
  void Copy(testing::TestEditor& s) { s.Chord({keys::Ctrl}, keys::C); }
  void Paste(testing::TestEditor& s) { s.Chord({keys::Ctrl}, keys::V); }
};

TEST_F(ClipboardTest, ElementsCopiedInOneEditorArePastedIntoAnother) {
  // An imported sample and a generator, both selected; the Wood between them is left out.
  a->Drop(Corpus("16bit-stereo-44100.wav"), 10, 600);
  a->Add(Wood, 300, 150);
  a->Add(Fire, 500, 220);
  a->document.elements[0].muted = 1;
  // With Shift held, the click adds the sample to the selection instead of replacing it, so the
  // Fire stays selected.
  a->KeyDown(keys::Shift);
  a->ClickCanvas(45, 60);
  a->KeyUp(keys::Shift);
  ASSERT_TRUE(a->document.elements[0].selected && !a->document.elements[1].selected &&
              a->document.elements[2].selected);
  Copy(*a);
  EXPECT_EQ(a->Notice(), "Copied 2 elements");
  // rfind from position 0 can match only at the very start, so 0 means the text begins with the
  // prefix.
  EXPECT_EQ(clipboard.text.rfind(ClipboardPrefix, 0), 0u);

  auto b = NewSession();
  b->Add(Swing, 100, 100);
  const std::vector<uint8_t> before = b->Saved();
  Paste(*b);
  EXPECT_EQ(b->Notice(), "Pasted 2 elements");
  ASSERT_EQ(b->document.count, 3);
  const SoundElement* from[] = {&a->document.elements[0], &a->document.elements[2]};
  for (int n = 0; n < 2; ++n) {
    // The Swing keeps slot 0 and the pasted elements follow in the order they were copied, so
    // slots 1 and 2 match the source's 0 and 2.
    const SoundElement& pasted = b->document.elements[1 + n];
    EXPECT_EQ(pasted.kind, from[n]->kind);
    EXPECT_EQ(pasted.muted, from[n]->muted);
    EXPECT_EQ(pasted.start, from[n]->start);
    EXPECT_EQ(pasted.length, from[n]->length);
    EXPECT_EQ(pasted.params, from[n]->params);
    EXPECT_TRUE(pasted.selected);
  }
  EXPECT_FALSE(b->document.elements[0].selected);
  EXPECT_EQ(b->document.CurrentElement, 2);
  // For a Sample element, params[3] is the number of samples, which bounds the comparison.
  const int32_t samples = from[0]->params[3];
  EXPECT_TRUE(std::equal(from[0]->samples.get(), from[0]->samples.get() + samples,
                         b->document.elements[1].samples.get()));
  EXPECT_EQ(b->document.stem, Path("new")) << "a paste keeps the document's name";
  // One undo takes back the whole paste, both elements together.
  b->Undo();
  EXPECT_EQ(b->Saved(), before);
}

// Pasted where the copied element stands, the copy goes on the next free row below it, so that both
// blocks show whole.
TEST_F(ClipboardTest, APasteIntoTheSameEditorPutsTheCopyBesideTheOriginal) {
  a->Add(Swing, 100, 100);
  Copy(*a);
  Paste(*a);
  ASSERT_EQ(a->document.count, 2);
  const SoundElement &original = a->document.elements[0], &copy = a->document.elements[1];
  EXPECT_EQ(copy.start, original.start);
  EXPECT_EQ(copy.row, original.row + BlockHeight);
  EXPECT_EQ(a->document.order[0], 1) << "lower on the canvas: mixed first";
}

TEST_F(ClipboardTest, AsManyAsFitArePasted) {
  a->Add(Swing, 100, 100);
  a->Add(Wood, 300, 100);
  a->Add(Magic, 500, 100);
  // The Magic is left unselected, so the copy holds two elements and the notice must say "of 2".
  for (int i = 0; i < 3; ++i)
    a->document.elements[i].selected = i < 2;
  Copy(*a);
  auto b = NewSession();
  // Two of the three slots are taken, so only the first copied element, the Swing, finds room.
  b->Add(Fire, 10, 10);
  b->Add(Fire, 10, 200);
  Paste(*b);
  EXPECT_EQ(b->Notice(), "Pasted 1 of 2 elements: full");
  ASSERT_EQ(b->document.count, 3);
  EXPECT_EQ(b->document.elements[2].kind, Swing);
  const std::vector<uint8_t> full = b->Saved();
  Paste(*b);
  EXPECT_EQ(b->Notice(), "Full: three elements");
  EXPECT_EQ(b->Saved(), full);
}

TEST_F(ClipboardTest, TextThatCarriesNoElementsPastesNothing) {
  a->Add(Swing, 100, 100);
  const std::vector<uint8_t> before = a->Saved();
  ASSERT_TRUE(a->document.elements[0].selected);
  // Text without the prefix, or with something other than Base64 after it, counts as nothing to
  // paste. Bytes that decode but do not form elements are reported as damaged.
  const struct {
    std::string text;
    const char* notice;
  } cases[] = {
      {"", "Nothing to paste"},
      {"a shopping list", "Nothing to paste"},
      {std::string(ClipboardPrefix) + "not base64!", "Nothing to paste"},
      {std::string(ClipboardPrefix) + EncodeBase64({4, 'K', 'O', 'R', 'V', 'A', 's', 'P', 'F', 0, 0, 9}),
       "Not pasted: damaged elements"},
      {std::string(ClipboardPrefix) + EncodeBase64({1, 2, 3}), "Not pasted: damaged elements"},
  };
  for (const auto& c : cases) {
    clipboard.text = c.text;
    Paste(*a);
    EXPECT_EQ(a->Notice(), c.notice) << c.text;
    EXPECT_EQ(a->Saved(), before) << c.text;
    // A paste that succeeds deselects what was there, so the flag still being set shows that the
    // refused one left the selection alone.
    EXPECT_TRUE(a->document.elements[0].selected) << c.text;
  }
  EXPECT_FALSE(CanUndo(a->session.history.steps));
}

TEST_F(ClipboardTest, NothingSelectedCopiesTheCurrentElementAndNothingCurrentCopiesNothing) {
  a->Add(Wood, 300, 100);
  // Deselecting leaves the element current, and the copy falls back to it.
  a->document.elements[0].selected = false;
  Copy(*a);
  EXPECT_EQ(a->Notice(), "Copied 1 element");
  a->document.CurrentElement = -1;
  // A copy with nothing to take must not overwrite what the clipboard already holds.
  clipboard.text = "kept";
  Copy(*a);
  EXPECT_EQ(a->Notice(), "Nothing to copy: select elements first");
  EXPECT_EQ(clipboard.text, "kept");
}

// Three bytes become four characters; one byte left over gives two characters and "==", two give
// three and "=". The last case adds a zero byte and bytes above 0x7F: FF FE 00 splits into the
// six-bit values 63, 63, 56, 0, giving "//4A".
TEST(Base64, EncodesAndDecodesEveryTailLength) {
  const struct {
    std::vector<uint8_t> bytes;
    std::string text;
  } cases[] = {{{}, ""},
               {{'f'}, "Zg=="},
               {{'f', 'o'}, "Zm8="},
               {{'f', 'o', 'o'}, "Zm9v"},
               {{'f', 'o', 'o', 'b'}, "Zm9vYg=="},
               {{0xFF, 0xFE, 0x00, 0x80}, "//4AgA=="}};
  for (const auto& c : cases) {
    EXPECT_EQ(EncodeBase64(c.bytes), c.text);
    std::vector<uint8_t> decoded;
    ASSERT_TRUE(DecodeBase64(c.text, 0, decoded)) << c.text;
    EXPECT_EQ(decoded, c.bytes) << c.text;
  }
  std::vector<uint8_t> decoded;
  EXPECT_TRUE(DecodeBase64("Zm9v\r\nYg==\n", 0, decoded));  // as a text tool wraps it
  EXPECT_EQ(decoded, (std::vector<uint8_t>{'f', 'o', 'o', 'b'}));
  // In turn: an incomplete group of four, a lone character whose six bits cannot fill a byte, data
  // after the padding, a character outside the alphabet, and padding before the data.
  for (const char* bad : {"Zm9", "Z===", "Zg==Zg==", "Zm9v!", "=Zm9"})
    EXPECT_FALSE(DecodeBase64(bad, 0, decoded)) << bad;
}

}  // namespace
}  // namespace korvane
