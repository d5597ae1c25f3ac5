/*
 * Checks the byte layout of a saved parameter file, the handling of its target path, and that a
 * load restores what was saved. The layout tests build the expected bytes field by field and
 * compare them with the whole file, so a change of order, width or byte order fails.
 * WriteParameterFile takes a path as given, while SaveParameterFile forms it from the document's
 * stem. The last test saves, loads and saves again, which ties the writer and the reader together.
 */
#include <gtest/gtest.h>

#include "document/parameter_file.h"
#include "document_test_support.h"

namespace korvane {
namespace {

using support::Bytes;
using support::ReadBytes;
using support::ScratchDirectory;

// Each call writes to the same name in the scratch directory, so a later save replaces an earlier
// one.
std::vector<uint8_t> SavedBytes(const SoundDocument& document, const ScratchDirectory& scratch) {
  const std::string path = scratch.File("saved.krva");
  EXPECT_EQ(WriteParameterFile(document, path), SaveResult::Written);
  return ReadBytes(path);
}

// Gives each parameter its own value, so swapped or shifted slots show up. It also overwrites p3,
// so a sample count must be set after this call.
void SetParams(SoundElement& element, int32_t base) {
  for (int i = 0; i < ParameterSlots; ++i)
    element.params[i] = base + i;
}

TEST(ParameterFileLayout, EmptyDocumentIsTwelveBytes) {
  ScratchDirectory scratch;
  SoundDocument document;
  EXPECT_EQ(SavedBytes(document, scratch), Bytes().ParameterFileHeader().U8(0).data);
}

// The 12 bytes of an empty file are followed by 68 for the element: kind 1, mute 1, start 4, row
// 2, length 4 and 14 parameters of 4 bytes each.
TEST(ParameterFileLayout, OneGeneratorElementIsEightyBytes) {
  ScratchDirectory scratch;
  SoundDocument document;
  AddElement(document, Electric, 321, 200);
  SoundElement& element = document.elements[0];
  element.muted = 1;
  // Four different bytes make the byte order of the stored length visible.
  element.length = 0x01020304;
  SetParams(element, 190000);
  element.params[13] = -2;  // stored as it stands

  Bytes expected;
  expected.ParameterFileHeader().U8(1).U8(Electric).U8(1).I32(321).U16(205).I32(0x01020304);
  for (int i = 0; i < 13; ++i)
    expected.I32(190000 + i);
  expected.I32(-2);
  const std::vector<uint8_t> saved = SavedBytes(document, scratch);
  EXPECT_EQ(saved.size(), 80u);
  EXPECT_EQ(saved, expected.data);
}

TEST(ParameterFileLayout, SampleElementOfAThousandSamplesAddsItsBlock) {
  ScratchDirectory scratch;
  SoundDocument document;
  AddElement(document, Sample, 0, 0);
  SoundElement& element = document.elements[0];
  element.params[3] = 1000;
  // The whole buffer is filled, not just the first 1000 samples, so a block that ran too long
  // would contain real values. Starting at -500 covers negative samples as well.
  for (int j = 0; j < ElementBufferLength; ++j)
    element.samples[j] = static_cast<int16_t>(j - 500);

  const std::vector<uint8_t> saved = SavedBytes(document, scratch);
  // The block adds a 4-byte count and 1000 samples of 2 bytes. The size is asserted first because
  // the iterator arithmetic below needs at least 80 bytes.
  ASSERT_EQ(saved.size(), 80u + 4 + 2000);
  Bytes block;
  block.I32(1000);
  for (int j = 0; j < 1000; ++j)
    block.I16(static_cast<int16_t>(j - 500));
  EXPECT_EQ(std::vector<uint8_t>(saved.begin() + 80, saved.end()), block.data);
}

// Each field is stored for all elements before the next field begins, and the parameters go
// element by element. Swing keeps 2003 in p3 but gets no block, because only sample elements have
// one.
TEST(ParameterFileLayout, ArraysFieldByFieldThenSampleBlocksInSlotOrder) {
  ScratchDirectory scratch;
  SoundDocument document;
  AddElement(document, Sample, 10, 20);
  AddElement(document, Swing, 30, 40);
  AddElement(document, Sample, 50, 60);
  for (int i = 0; i < 3; ++i)
    SetParams(document.elements[i], 1000 * (i + 1));
  document.elements[0].params[3] = 2;
  document.elements[2].params[3] = 1;
  document.elements[1].muted = 1;
  document.elements[0].samples[0] = 11;
  document.elements[0].samples[1] = -12;
  document.elements[2].samples[0] = 13;

  Bytes expected;
  expected.ParameterFileHeader().U8(3);
  expected.U8(Sample).U8(Swing).U8(Sample);
  expected.U8(0).U8(1).U8(0);
  expected.I32(10).I32(30).I32(50);
  expected.U16(25).U16(45).U16(65);
  expected.I32(40).I32(144).I32(40);
  for (int i = 0; i < 3; ++i) {
    for (int p = 0; p < ParameterSlots; ++p) {
      expected.I32(document.elements[i].params[p]);
    }
  }
  expected.I32(2).I16(11).I16(-12);
  expected.I32(1).I16(13);
  EXPECT_EQ(SavedBytes(document, scratch), expected.data);
}

// The copy goes to the stem with "_copy" added and does not become the document's name. The
// directory listing also shows that saving leaves no temporary file behind.
TEST(SaveParameterFile, WritesTheStemOrItsCopyAndKeepsTheStem) {
  ScratchDirectory scratch;
  SoundDocument document;
  document.stem = scratch.File("boom");
  AddElement(document, Wood, 1, 1);
  EXPECT_EQ(SaveParameterFile(document, false), SaveResult::Written);
  EXPECT_EQ(SaveParameterFile(document, true), SaveResult::Written);
  EXPECT_EQ(document.stem, scratch.File("boom"));
  EXPECT_EQ(ReadBytes(scratch.File("boom.krva")).size(), 80u);
  EXPECT_EQ(ReadBytes(scratch.File("boom_copy.krva")).size(), 80u);
  EXPECT_EQ(scratch.Entries(), (std::vector<std::string>{"boom.krva", "boom_copy.krva"}));
}

TEST(SaveParameterFile, UnwritableTargetFailsAndLeavesNoTrace) {
  ScratchDirectory scratch;
  SoundDocument document;
  // The parent directories do not exist, and the save fails instead of creating them.
  document.stem = scratch.File("missing/dir/boom");
  EXPECT_EQ(SaveParameterFile(document, false), SaveResult::CannotWrite);
  std::filesystem::create_directory(scratch.File("taken.krva"));  // a directory where the file would go
  EXPECT_EQ(WriteParameterFile(document, scratch.File("taken.krva")), SaveResult::CannotWrite);
  // Only the directory made by the test is left, so neither failed save dropped a partial file
  // beside its target.
  EXPECT_EQ(scratch.Entries(), std::vector<std::string>{"taken.krva"});
}

// Saving through a symbolic link must keep the link and change the file behind it. Replacing the
// link itself would leave the old 3 bytes in real.krva.
TEST(SaveParameterFile, SaveThroughALinkReplacesTheFileItNames) {
  ScratchDirectory scratch;
  SoundDocument document;
  AddElement(document, Fire, 5, 5);
  support::WriteBytes(scratch.File("real.krva"), {1, 2, 3});
  // The relative target is resolved from the link's own directory, so both names stay inside the
  // scratch directory.
  std::filesystem::create_symlink("real.krva", scratch.File("link.krva"));
  EXPECT_EQ(WriteParameterFile(document, scratch.File("link.krva")), SaveResult::Written);
  EXPECT_TRUE(std::filesystem::is_symlink(scratch.File("link.krva")));
  EXPECT_EQ(ReadBytes(scratch.File("real.krva")).size(), 80u);
}

TEST(ParameterFileRoundTrip, LoadGivesBackTheSavedTable) {
  ScratchDirectory scratch;
  SoundDocument saved;
  AddElement(saved, Sample, 12, 270);
  AddElement(saved, Magic, 340, 120);
  AddElement(saved, Eq, 700, 30);
  for (int i = 0; i < 3; ++i)
    SetParams(saved.elements[i], 5000 * (i + 1));
  // Set after SetParams, which had put 5003 here. The block then holds 88200 samples.
  saved.elements[0].params[3] = 88200;
  support::FillPattern(saved.elements[0], 4);
  saved.elements[1].muted = 1;
  saved.elements[2].length = 800;
  const std::string path = scratch.File("song.krva");
  ASSERT_EQ(WriteParameterFile(saved, path), SaveResult::Written);

  SoundDocument loaded;
  support::RecordingNotices notices;
  loaded.notices = &notices;
  ASSERT_EQ(LoadParameterFile(loaded, path, LoadMode::Replace), LoadResult::Loaded);
  ASSERT_EQ(loaded.count, 3);
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE("slot " + std::to_string(i));
    const SoundElement& a = saved.elements[i];
    const SoundElement& b = loaded.elements[i];
    EXPECT_EQ(a.kind, b.kind);
    EXPECT_EQ(a.muted, b.muted);
    EXPECT_EQ(a.start, b.start);
    EXPECT_EQ(a.row, b.row);
    EXPECT_EQ(a.length, b.length);
    EXPECT_EQ(a.params, b.params);
    // Whether an element is rendered or selected is not part of the file, so a loaded one starts
    // unselected and due for rendering.
    EXPECT_TRUE(b.needsRender);
    EXPECT_FALSE(b.selected);
  }
  EXPECT_TRUE(std::equal(saved.elements[0].samples.get(), saved.elements[0].samples.get() + 88200,
                         loaded.elements[0].samples.get()));
  EXPECT_EQ(loaded.elements[0].samples[88200], 0);  // past the stored samples
  EXPECT_EQ(loaded.order, saved.order);
  EXPECT_EQ(loaded.CurrentElement, 0);
  EXPECT_TRUE(loaded.mixStale);
  EXPECT_EQ(loaded.stem, scratch.File("song"));
  EXPECT_EQ(notices.shownNames, std::vector<std::string>{DocumentNameText(scratch.File("song"))});
  EXPECT_EQ(notices.backgroundsCleared, 1);

  // Comparing the two files byte for byte also covers fields that the checks above don't name.
  EXPECT_EQ(WriteParameterFile(loaded, scratch.File("again.krva")), SaveResult::Written);
  EXPECT_EQ(ReadBytes(scratch.File("again.krva")), ReadBytes(path));
}

}  // namespace
}  // namespace korvane
