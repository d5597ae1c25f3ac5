/*
 * Checks what loading a parameter file does to a document that already has content, in both modes
 * and when the load fails. Compose builds documents with exact rows, a save turns one into a file,
 * and LoadParameterFile reads it into another. Replace takes over the file's table and name, while
 * Merge adds elements to the free slots and keeps the name. The failure tests copy the state
 * before the call, edit in the few changes they expect and compare everything else as it was.
 */
#include <gtest/gtest.h>

#include <cerrno>

#include "document/parameter_file.h"
#include "document_test_support.h"

namespace korvane {
namespace {

using support::ExpectSameState;
using support::FillPattern;
using support::RecordingNotices;
using support::ScratchDirectory;
using support::StateOf;

// Position of a test element. The row is used as given and not snapped to a band.
struct Placed {
  int kind;
  int32_t start;
  uint16_t row;
};

// A document of the given elements; sample elements hold `samples` samples of a slot-specific pattern.
void Compose(SoundDocument& document, const std::vector<Placed>& elements, int32_t samples = 3) {
  for (const Placed& placed : elements) {
    const int slot = document.count;
    AddElement(document, placed.kind, placed.start, 0);
    SoundElement& element = document.elements[slot];
    // AddElement put the element on row 5 for y 0. Writing the row directly allows values such as
    // 48, which no click could give.
    element.row = placed.row;
    element.params[3] = placed.kind == Sample ? samples : 0;
    // The pattern depends only on slot and start, so composing the same element again gives the
    // same samples. Sample 400 in slot 0 uses 4000 both in the file and in the comparison
    // document.
    FillPattern(element, slot + 10 * placed.start);
  }
  // The order was built while the elements stood on row 5, so it has to be rebuilt from the final
  // rows.
  RebuildOrder(document);
}

// Writes a throwaway document to a file and returns its path. Its sample elements hold the default
// of 3 samples.
std::string SaveComposition(const ScratchDirectory& scratch, const std::string& name,
                            const std::vector<Placed>& elements) {
  SoundDocument document;
  Compose(document, elements);
  const std::string path = scratch.File(name);
  EXPECT_EQ(WriteParameterFile(document, path), SaveResult::Written);
  return path;
}

class LoadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    document.notices = &notices;
    // This name differs from the scratch files, so a load that renames the document can be told
    // from one that doesn't.
    document.stem = "/old/place/current";
  }

  ScratchDirectory scratch;
  SoundDocument document;
  RecordingNotices notices;
};

TEST_F(LoadTest, ReplacingThreeElementsWithOneLoadsItsSamplesAndSelectsNothing) {
  Compose(document, {{Swing, 10, 15}, {Wood, 20, 25}, {Fire, 30, 35}});
  const std::string path = scratch.File("one.krva");
  {
    SoundDocument source;
    Compose(source, {{Sample, 400, 77}}, 1000);
    ASSERT_EQ(WriteParameterFile(source, path), SaveResult::Written);
  }
  ASSERT_EQ(LoadParameterFile(document, path, LoadMode::Replace), LoadResult::Loaded);
  EXPECT_EQ(document.count, 1);
  const SoundElement& element = document.elements[0];
  EXPECT_EQ(element.kind, Sample);
  EXPECT_EQ(element.start, 400);
  EXPECT_EQ(element.params[3], 1000);
  // Composed again as the reference, since the source document has gone out of scope.
  SoundDocument pattern;
  Compose(pattern, {{Sample, 400, 77}}, 1000);
  EXPECT_TRUE(
      std::equal(element.samples.get(), element.samples.get() + 1000, pattern.elements[0].samples.get()));
  for (const SoundElement& e : document.elements)
    EXPECT_FALSE(e.selected);
  // A replace makes slot 0 current but selects nothing, so the two are checked separately.
  EXPECT_EQ(document.CurrentElement, 0);
  EXPECT_EQ(document.stem, scratch.File("one"));
  EXPECT_EQ(notices.backgroundsCleared, 1);
}

// Two of three slots are taken, so the file's second element is dropped and the load still reports
// Merged.
TEST_F(LoadTest, MergingTwoIntoTwoTakesTheFilesFirstElementOnly) {
  Compose(document, {{Swing, 10, 15}, {Wood, 20, 25}});
  document.elements[0].needsRender = false;
  const std::string path = SaveComposition(scratch, "two.krva", {{Sample, 300, 105}, {Sample, 500, 205}});

  ASSERT_EQ(LoadParameterFile(document, path, LoadMode::Merge), LoadResult::Merged);
  ASSERT_EQ(document.count, 3);
  const SoundElement& merged = document.elements[2];
  EXPECT_EQ(merged.kind, Sample);
  EXPECT_EQ(merged.start, 300);
  EXPECT_EQ(merged.row, 105);
  EXPECT_EQ(merged.params[3], 3);
  // The reference puts the element in slot 0, where it stood in the file. In slot 2, where it was
  // merged, Compose would give it another pattern.
  SoundDocument source;
  Compose(source, {{Sample, 300, 105}});
  EXPECT_TRUE(std::equal(merged.samples.get(), merged.samples.get() + 3, source.elements[0].samples.get()));
  EXPECT_TRUE(merged.needsRender);
  EXPECT_FALSE(document.elements[0].needsRender);  // old elements are not rendered again
  EXPECT_FALSE(document.elements[0].selected);
  EXPECT_FALSE(document.elements[1].selected);
  EXPECT_TRUE(merged.selected);
  EXPECT_EQ(document.CurrentElement, 2);
  EXPECT_TRUE(document.mixStale);
  EXPECT_EQ((std::array<uint16_t, 3>{2, 1, 0}), document.order);  // row 105 lowest on the canvas
  // A merge keeps the current file.
  EXPECT_EQ(document.stem, "/old/place/current");
  EXPECT_TRUE(notices.shownNames.empty());
  EXPECT_EQ(notices.backgroundsCleared, 0);
}

// With no free slot the merge still succeeds. Selection and current element stay as they were,
// unlike in a merge that adds something.
TEST_F(LoadTest, MergingIntoAFullDocumentOnlyMakesTheMixStale) {
  Compose(document, {{Swing, 10, 15}, {Wood, 20, 25}, {Fire, 30, 35}});
  document.elements[1].selected = true;
  document.mixStale = false;
  const std::string path = SaveComposition(scratch, "any.krva", {{Magic, 100, 100}});
  auto expected = StateOf(document);
  expected.mixStale = true;
  ASSERT_EQ(LoadParameterFile(document, path, LoadMode::Merge), LoadResult::Merged);
  ExpectSameState(expected, StateOf(document));
  EXPECT_TRUE(notices.shownNames.empty());
}

// A merged element moves up 5 rows when an old one is less than 10 pixels away in time and less
// than 6 rows away. Old elements are tested once each in slot order against the row reached so
// far. Row 50 near 48 becomes 45, and 45 near 42 becomes 40. With 42 first, 50 is 8 rows away and
// stays, then 48 moves it to 45 and 42 is not tested again. Row 6 would become 1 and is held at 2.
TEST_F(LoadTest, MergedElementsNearAnOldOneMoveUp) {
  struct Case {
    std::vector<Placed> old;
    Placed merged;
    uint16_t row;
  };
  const Case cases[] = {
      {{{Swing, 105, 48}}, {Wood, 100, 50}, 45},
      {{{Swing, 100, 8}}, {Wood, 100, 6}, 2},                     // never above row 2
      {{{Swing, 110, 48}}, {Wood, 100, 50}, 50},                  // 10 pixels apart in time
      {{{Swing, 100, 56}}, {Wood, 100, 50}, 50},                  // 6 rows apart
      {{{Swing, 100, 48}, {Fire, 95, 42}}, {Wood, 100, 50}, 40},  // the second test sees row 45
      {{{Swing, 100, 42}, {Fire, 95, 48}}, {Wood, 100, 50}, 45},  // row 50 is far from 42 at first
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("merged row " + std::to_string(c.merged.row) + " old count " + std::to_string(c.old.size()));
    SoundDocument target;
    Compose(target, c.old);
    const std::string path = SaveComposition(scratch, "near.krva", {c.merged});
    ASSERT_EQ(LoadParameterFile(target, path, LoadMode::Merge), LoadResult::Merged);
    EXPECT_EQ(target.elements[c.old.size()].row, c.row);
    for (std::size_t j = 0; j < c.old.size(); ++j)
      EXPECT_EQ(target.elements[j].row, c.old[j].row);
  }
}

// The two are 2 pixels and 2 rows apart, close enough to move if merged elements were tested
// against each other. The old element at 500 is too far away to matter.
TEST_F(LoadTest, MergedElementsAreNotMovedForEachOther) {
  Compose(document, {{Swing, 500, 200}});
  const std::string path = SaveComposition(scratch, "pair.krva", {{Wood, 100, 50}, {Fire, 102, 52}});
  ASSERT_EQ(LoadParameterFile(document, path, LoadMode::Merge), LoadResult::Merged);
  EXPECT_EQ(document.elements[1].row, 50);
  EXPECT_EQ(document.elements[2].row, 52);
}

// A merge that cannot open its file leaves name and selection alone, while a replace has already
// changed both by then. Either way the elements stay and the mix becomes stale.
TEST_F(LoadTest, FileThatCannotBeOpened) {
  const std::string missing = scratch.File("gone.krva");

  for (const LoadMode mode : {LoadMode::Merge, LoadMode::Replace}) {
    SCOPED_TRACE(mode == LoadMode::Merge ? "merge" : "replace");
    SoundDocument target;
    Compose(target, {{Swing, 10, 15}, {Wood, 20, 25}});
    RecordingNotices seen;
    target.notices = &seen;
    target.stem = "/old/place/current";
    target.elements[0].selected = true;
    target.mixStale = false;
    auto expected = StateOf(target);
    expected.mixStale = true;
    if (mode == LoadMode::Replace) {
      // The document is renamed to the tried file and its selection cleared, nothing else.
      expected.stem = scratch.File("gone");
      // Composing two elements left slot 1 current, so the reset to 0 is a visible change.
      expected.CurrentElement = 0;
      for (auto& element : expected.elements)
        element.selected = false;
    }
    LoadDetail detail;
    EXPECT_EQ(LoadParameterFile(target, missing, mode, &detail), LoadResult::CannotOpen);
    EXPECT_EQ(detail.systemError, ENOENT);
    ExpectSameState(expected, StateOf(target));
    EXPECT_EQ(seen.shownNames.size(), mode == LoadMode::Replace ? 1u : 0u);
    EXPECT_EQ(seen.backgroundsCleared, 0);
  }
}

// Once the file has been opened, both modes rename the document and clear the selection before the
// content is refused. The mix is not marked stale here, unlike when the file cannot be opened.
TEST_F(LoadTest, FileThatIsNoParameterFileOnlyRenamesTheDocument) {
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
  };
  // The cases with a wrong leading byte or wrong magic are 12 bytes long, as long as the file of
  // an empty document, so they are refused for their content and not their size. The wrong magic
  // differs only in the case of its last letter.
  const Case cases[] = {
      {"empty", {}},
      {"short header", support::Bytes().U8(4).Text("KORVAsP").data},
      {"wrong leading byte", support::Bytes().U8(5).Text("KORVAsPF").U8(0).U8(0).U8(0).data},
      {"wrong magic", support::Bytes().U8(4).Text("KORVAsPf").U8(0).U8(0).U8(0).data},
      {"a WAV file", support::Bytes().Text("RIFF").I32(36).Text("WAVEfmt ").data},
  };
  for (const Case& c : cases) {
    for (const LoadMode mode : {LoadMode::Merge, LoadMode::Replace}) {
      SCOPED_TRACE(std::string(c.name) + (mode == LoadMode::Merge ? " merge" : " replace"));
      SoundDocument target;
      RecordingNotices seen;
      target.notices = &seen;
      Compose(target, {{Sample, 10, 15}, {Wood, 20, 25}});
      target.mixStale = false;
      const std::string path = scratch.File("not.param");
      support::WriteBytes(path, c.bytes);
      auto expected = StateOf(target);
      expected.stem = scratch.File("not");
      expected.CurrentElement = 0;
      for (auto& element : expected.elements)
        element.selected = false;
      EXPECT_EQ(LoadParameterFile(target, path, mode), LoadResult::NotParameterFile);
      ExpectSameState(expected, StateOf(target));
      // The name is shown once, without the extension, although nothing was loaded.
      EXPECT_EQ(seen.shownNames, std::vector<std::string>{DocumentNameText(scratch.File("not"))});
      EXPECT_EQ(seen.backgroundsCleared, 0);
    }
  }
}

// A file with no elements is valid and still replaces the table. CurrentElement becomes 0 even
// though there is no element in that slot.
TEST_F(LoadTest, ReplaceWithAnEmptyFileEmptiesTheDocument) {
  Compose(document, {{Swing, 10, 15}});
  const std::string path = SaveComposition(scratch, "empty.krva", {});
  ASSERT_EQ(LoadParameterFile(document, path, LoadMode::Replace), LoadResult::Loaded);
  EXPECT_EQ(document.count, 0);
  EXPECT_EQ(document.CurrentElement, 0);
  EXPECT_TRUE(document.mixStale);
}

}  // namespace
}  // namespace korvane
