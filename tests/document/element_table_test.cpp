/*
 * Checks the element table of a document by building a small document, running one operation on it
 * and comparing slots, flags and mixing order afterwards. The table holds three elements and
 * AddElement takes the next free slot, so an element is addressed by its place in the order of the
 * calls. Adding and deleting also refresh the mixing order, which is why no test here rebuilds it
 * by hand. DeleteSelected acts only when there is both a current element and a selection, so both
 * must be in place before the call.
 */
#include <gtest/gtest.h>

#include "document/sound_document.h"
#include "document_test_support.h"

namespace korvane {
namespace {

using support::ExpectSameState;
using support::FillPattern;
using support::StateOf;

// A click is snapped to the middle of its 10-pixel band: y 0 and y 9 both give row 5, y 10 gives
// 15, and y 274 and y 279 both give 275. The x position is kept exactly as the start. Eq and
// Sample begin with length 40, the other kinds tried here with 144.
TEST(AddElement, PlacesTheElementOnItsRowBandWithTheKindsLength) {
  struct Case {
    int kind, x, y;
    uint16_t row;
    int32_t length;
  };
  const Case cases[] = {
      {Swing, 0, 0, 5, 144},   {Metal, 799, 9, 5, 144},  {Vol, 10, 10, 15, 144},
      {Eq, 400, 274, 275, 40}, {Rv, 300, 279, 275, 144}, {Sample, 5, 136, 135, 40},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("kind " + std::to_string(c.kind) + " y " + std::to_string(c.y));
    SoundDocument document;
    // A marker written before the add shows which parameters AddElement sets itself: p0 and p1
    // change, while p2 still holds 77.
    document.elements[0].params.fill(77);
    AddElement(document, c.kind, c.x, c.y);
    const SoundElement& element = document.elements[0];
    ASSERT_EQ(document.count, 1);
    EXPECT_EQ(element.kind, c.kind);
    EXPECT_EQ(element.muted, 0);
    EXPECT_EQ(element.start, c.x);
    EXPECT_EQ(element.row, c.row);
    EXPECT_EQ(element.length, c.length);
    EXPECT_EQ(element.params[0], 170000);
    EXPECT_EQ(element.params[1], 0);
    EXPECT_EQ(element.params[2], 77);  // left for the kind's defaults
    EXPECT_TRUE(element.needsRender);
    EXPECT_TRUE(element.selected);
    // The pointer is checked with ASSERT because the next lines read through it. The first and
    // last samples stand for the whole cleared buffer.
    ASSERT_NE(element.samples, nullptr);
    EXPECT_EQ(element.samples[0], 0);
    EXPECT_EQ(element.samples[ElementBufferLength - 1], 0);
  }
}

TEST(AddElement, NewElementIsTheOnlySelectedAndTheCurrentOne) {
  SoundDocument document;
  AddElement(document, Swing, 10, 10);
  AddElement(document, Wood, 20, 20);
  // Adding Wood has already cleared this flag. Setting it again gives the third add an older
  // selection to clear in slot 0 besides the one in slot 1.
  document.elements[0].selected = true;
  AddElement(document, Fire, 30, 30);
  EXPECT_EQ(document.count, 3);
  EXPECT_EQ(document.CurrentElement, 2);
  EXPECT_FALSE(document.elements[0].selected);
  EXPECT_FALSE(document.elements[1].selected);
  EXPECT_TRUE(document.elements[2].selected);
}

TEST(AddElement, FourthElementChangesNothing) {
  SoundDocument document;
  AddElement(document, Swing, 10, 10);
  AddElement(document, Wood, 20, 20);
  AddElement(document, Fire, 30, 30);
  // Selection and current element are moved off the newest slot, so an add that cleared the
  // selection before finding the table full would show up in the comparison.
  document.elements[0].selected = true;
  document.CurrentElement = 0;
  const auto before = StateOf(document);
  AddElement(document, Magic, 700, 200);
  ExpectSameState(before, StateOf(document));
}

// The order lists slots by falling row, and the comparison uses the snapped row, not the y that
// was clicked. For y 275, 15 and 270 the rows are 275, 15 and 275, so slots 0 and 2 tie, keep
// their slot order and come before slot 1.
TEST(RebuildOrder, LowestOnTheCanvasFirstAndEqualRowsInSlotOrder) {
  struct Case {
    std::vector<int> canvasY;
    std::array<uint16_t, MaxElements> order;
  };
  const Case cases[] = {
      {{100, 275}, {1, 0, 0}},      // the bottom band comes first
      {{275, 15, 270}, {0, 2, 1}},  // 275 and 270 share the bottom row: slot order
      {{50, 50, 50}, {0, 1, 2}},    // all on one row
      {{20, 140, 260}, {2, 1, 0}},
  };
  for (const Case& c : cases) {
    SoundDocument document;
    for (int y : c.canvasY)
      AddElement(document, Swing, 0, y);
    // Only the first count entries are compared. The last entry of the two-element case is
    // padding.
    for (int i = 0; i < document.count; ++i) {
      EXPECT_EQ(document.order[i], c.order[i])
          << "position " << i << " of case with first y " << c.canvasY[0];
    }
  }
}

// y 277 snaps to row 275, which is larger than row 105 of the first element, so the later slot is
// mixed before the earlier one.
TEST(RebuildOrder, ElementDroppedOnTheBottomEdgeIsMixedFirst) {
  SoundDocument document;
  AddElement(document, Swing, 0, 100);
  AddElement(document, Swing, 0, 277);
  EXPECT_EQ(document.elements[1].row, 275);
  EXPECT_EQ(document.order[0], 1);
  EXPECT_EQ(document.order[1], 0);
}

// Two elements, both selected and dragged away from their drag starts.
class DuplicateSelectedTest : public ::testing::Test {
 protected:
  void SetUp() override {
    AddElement(document, Swing, 100, 100);
    AddElement(document, Wood, 200, 150);
    for (int i = 0; i < document.count; ++i)
      FillPattern(document.elements[i], i + 1);
    // The drag starts are the rows AddElement gave, 105 for y 100 and 155 for y 150. The lines
    // below move both elements 30 to the right and 60 up, so old and dragged positions can't be
    // confused.
    dragStarts[0] = {100, 105};
    dragStarts[1] = {200, 155};
    document.elements[0].start = 130;
    document.elements[0].row = 45;
    document.elements[1].start = 230;
    document.elements[1].row = 95;
    document.elements[0].selected = true;
    document.elements[1].selected = true;
    // Both flags are cleared here because a test must see whether duplicating sets them.
    document.elements[0].needsRender = false;
    document.mixStale = false;
  }

  SoundDocument document;
  DragStarts dragStarts{};
};

// A duplicate leaves the copy at the dragged position and sends the source back to its drag start.
// With two of three slots in use only the first selected element can be copied. The selection
// still ends up on the copy alone, even though the second element was not copied.
TEST_F(DuplicateSelectedTest, TableFillingUpLeavesTheUncopiedSelectionWhereItWasDragged) {
  DuplicateSelected(document, dragStarts);
  ASSERT_EQ(document.count, 3);
  const SoundElement& source = document.elements[0];
  const SoundElement& copy = document.elements[2];
  EXPECT_EQ(source.start, 100);
  EXPECT_EQ(source.row, 105);
  EXPECT_EQ(copy.kind, Swing);
  EXPECT_EQ(copy.start, 130);
  EXPECT_EQ(copy.row, 45);
  EXPECT_EQ(copy.params, source.params);
  EXPECT_FALSE(copy.needsRender);  // copied from the source, which was rendered
  // The second selected element found no slot: it keeps its dragged position.
  EXPECT_EQ(document.elements[1].start, 230);
  EXPECT_EQ(document.elements[1].row, 95);
  EXPECT_FALSE(document.elements[0].selected);
  EXPECT_FALSE(document.elements[1].selected);
  EXPECT_TRUE(copy.selected);
  EXPECT_EQ(document.CurrentElement, 2);
  EXPECT_TRUE(document.mixStale);
}

// The number of samples copied depends on the kind. A generated element copies length · 110.25 +
// 2000 samples but at least 6000: length 20 gives 4205 and is raised to 6000, and length 800 gives
// 88200 + 2000 = 90200. A sample element copies p3 samples, and an effect copies none.
TEST_F(DuplicateSelectedTest, CopiesEverySampleTheMixReadsAndNoMore) {
  struct Case {
    int kind;
    int32_t length;
    int32_t storedSamples;  // p3 of a sample element
    int copied;
  };
  const Case cases[] = {
      {Swing, 20, 0, 6000},                              // short generated element: the 6000-sample minimum
      {Fire, 144, 0, 17876},                             // trunc(144 · 110.25 + 2000)
      {Metal, 800, 0, 90200}, {Sample, 40, 1000, 1000},  // the stored samples only
      {Rv, 144, 5000, 0},                                // effects hold no samples
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("kind " + std::to_string(c.kind) + " length " + std::to_string(c.length));
    SoundDocument doc;
    AddElement(doc, Swing, 0, 0);
    AddElement(doc, Swing, 0, 0);
    AddElement(doc, Swing, 0, 0);
    FillPattern(doc.elements[0], 1);
    FillPattern(doc.elements[2], 9);  // a slot used before: its old sound must not leak into the copy
    doc.elements[2].selected = true;
    // Slot 2 is deleted after being filled. Its buffer stays in the table with the old pattern,
    // and the next duplicate lands in exactly that slot.
    doc.CurrentElement = 2;
    DeleteSelected(doc);
    ASSERT_EQ(doc.count, 2);
    SoundElement& source = doc.elements[0];
    // Kind, length and p3 are set directly on an element added as Swing, so each case differs only
    // in the values that decide the copy length.
    source.kind = static_cast<uint8_t>(c.kind);
    source.length = c.length;
    source.params[3] = c.storedSamples;
    source.selected = true;
    // The target's samples are saved before the call, because beyond the copied part the slot must
    // still hold them.
    const std::vector<int16_t> oldTarget(doc.elements[2].samples.get(),
                                         doc.elements[2].samples.get() + ElementBufferLength);

    DuplicateSelected(doc, DragStarts{});
    ASSERT_EQ(doc.count, 3);
    const int16_t* copied = doc.elements[2].samples.get();
    // The whole buffer is compared, so one sample too few or too many fails at the boundary index.
    for (int j = 0; j < ElementBufferLength; ++j) {
      const int16_t expected = j < c.copied ? source.samples[j] : oldTarget[j];
      ASSERT_EQ(copied[j], expected) << "sample " << j;
    }
  }
}

// The two rounds each leave out one condition: first a current element with nothing selected, then
// a selected element with CurrentElement at -1.
TEST(DeleteSelected, WithoutCurrentElementOrSelectionChangesNothing) {
  for (const bool selectSomething : {false, true}) {
    SoundDocument document;
    AddElement(document, Swing, 10, 10);
    AddElement(document, Wood, 20, 20);
    document.elements[1].selected = selectSomething;
    document.CurrentElement = selectSomething ? -1 : 1;
    document.mixStale = false;
    const auto before = StateOf(document);
    DeleteSelected(document);
    ExpectSameState(before, StateOf(document));
  }
}

// The remaining elements move down one slot and take their buffers with them. The deleted
// element's buffer goes to the freed last slot, so each slot still owns a buffer and none is
// shared.
TEST(DeleteSelected, DeletingTheFirstOfThreeMovesTheOthersAndKeepsEveryBuffer) {
  SoundDocument document;
  support::RecordingNotices notices;
  document.notices = &notices;
  AddElement(document, Swing, 10, 250);
  AddElement(document, Wood, 20, 100);
  AddElement(document, Fire, 30, 200);
  for (int i = 0; i < 3; ++i)
    FillPattern(document.elements[i], i + 1);
  document.elements[1].needsRender = false;
  document.elements[0].selected = true;
  // The last add left Fire selected. Without this line it would be deleted together with Swing.
  document.elements[2].selected = false;
  document.mixStale = false;
  // Raw addresses are noted because equal sample contents could not tell a moved buffer from a
  // copied one.
  const int16_t* buffers[3];
  for (int i = 0; i < 3; ++i)
    buffers[i] = document.elements[i].samples.get();

  DeleteSelected(document);

  ASSERT_EQ(document.count, 2);
  EXPECT_EQ(document.elements[0].kind, Wood);
  EXPECT_EQ(document.elements[0].start, 20);
  EXPECT_FALSE(document.elements[0].needsRender);
  EXPECT_EQ(document.elements[1].kind, Fire);
  EXPECT_EQ(document.elements[1].row, 205);
  EXPECT_EQ(document.elements[0].samples.get(), buffers[1]);
  EXPECT_EQ(document.elements[1].samples.get(), buffers[2]);
  EXPECT_EQ(document.elements[2].samples.get(), buffers[0]);
  for (const SoundElement& element : document.elements)
    EXPECT_FALSE(element.selected);
  EXPECT_EQ(document.CurrentElement, -1);
  EXPECT_TRUE(document.mixStale);
  EXPECT_EQ(notices.selectionsDeleted, 1);
  EXPECT_EQ(document.order[0], 1);  // row 205 below row 105
  EXPECT_EQ(document.order[1], 0);
}

TEST(ToggleMute, ExtendGivesEverySelectedElementTheToggledState) {
  SoundDocument document;
  AddElement(document, Swing, 10, 10);
  AddElement(document, Wood, 20, 20);
  AddElement(document, Fire, 30, 30);
  document.elements[0].selected = true;
  document.elements[1].selected = true;
  document.elements[2].selected = false;
  document.elements[1].muted = 1;
  document.mixStale = false;

  // The clicked element decides the state: slot 2 goes from 0 to 1 and the selected ones are set
  // to 1 too. Slot 1 was already muted and stays so, where toggling each one separately would have
  // unmuted it.
  ToggleMute(document, 2, true);  // unselected element, Shift held
  EXPECT_EQ(document.elements[2].muted, 1);
  EXPECT_EQ(document.elements[0].muted, 1);
  EXPECT_EQ(document.elements[1].muted, 1);
  EXPECT_TRUE(document.mixStale);

  // Without extend only the clicked element changes, although slots 0 and 1 are both still
  // selected.
  ToggleMute(document, 0, false);
  EXPECT_EQ(document.elements[0].muted, 0);
  EXPECT_EQ(document.elements[1].muted, 1);
  EXPECT_EQ(document.elements[2].muted, 1);
}

}  // namespace
}  // namespace korvane
