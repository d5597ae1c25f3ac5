// The checker that the fuzzers and the editor's random-input test rely on: it must name every broken
// invariant, accept every document the operations make, and see any change a refused file could cause.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "document/sound_document.h"
#include "support/document_invariants.h"

namespace korvane {
namespace {

using support::CheckDocumentInvariants;
using support::ComparedState;
using support::DescribeDocumentChange;
using support::DescribeTableDifference;
using support::SnapshotOf;

// Three elements on rows 205, 55 and 205: order 0, 2, 1.
void ComposeThree(SoundDocument& document) {
  // Slots are filled in the order of the calls: Swing in 0, Sample in 1, Eq in 2. The order list
  // puts the higher row first and, between equal rows, the lower slot, so both elements on row 205
  // come before the one on row 55.
  AddElement(document, Swing, 10, 200);
  AddElement(document, Sample, 300, 50);
  // For a Sample element this is the sample count. It makes sample 999 the last one that belongs
  // to the element, which the table comparison below relies on.
  document.elements[1].params[3] = 1000;
  AddElement(document, Eq, 600, 200);
}

TEST(DocumentInvariants, DocumentsTheOperationsMakeHoldThem) {
  SoundDocument empty;
  EXPECT_EQ(CheckDocumentInvariants(empty), "");

  SoundDocument document;
  ComposeThree(document);
  EXPECT_EQ(CheckDocumentInvariants(document), "");
  document.elements[0].selected = true;
  DeleteSelected(document);  // leaves no current element
  EXPECT_EQ(CheckDocumentInvariants(document), "");
}

TEST(DocumentInvariants, EveryBrokenInvariantIsNamed) {
  struct Case {
    const char* broken;
    std::function<void(SoundDocument&)> breakIt;
    const char* named;  // a word the description must hold
  };
  // Each change breaks one rule and leaves the others whole where it can, so that the description
  // names the intended one.
  const Case cases[] = {
      {"count above 3", [](SoundDocument& d) { d.count = 4; }, "count"},
      {"negative count", [](SoundDocument& d) { d.count = -1; }, "count"},
      {"a slot twice in order",
       [](SoundDocument& d) {
         // Slot 0 is listed twice and slot 2 not at all.
         d.order = {0, 0, 1};
       },
       "permutation"},
      {"a free slot in order",
       [](SoundDocument& d) {
         // With a count of 2, only slots 0 and 1 may stand in the first two places, but slot 2 is
         // there.
         d.count = 2, d.order = {0, 2, 1};
       },
       "permutation"},
      {"lower row first",
       [](SoundDocument& d) {
         // This is still a permutation, but the rows read 205, 55, 205 and so rise at the last
         // step.
         d.order = {2, 1, 0};
       },
       "sorted"},
      {"equal rows out of slot order",
       [](SoundDocument& d) {
         // The rows 205, 205, 55 fall as they must; only the tie is wrong, with slot 2 before slot
         // 0.
         d.order = {2, 0, 1};
       },
       "sorted"},
      {"no buffer", [](SoundDocument& d) { d.elements[2].samples.reset(); }, "buffer"},
      {"kind 11", [](SoundDocument& d) { d.elements[0].kind = 11; }, "kind"},
      {"muted 2", [](SoundDocument& d) { d.elements[0].muted = 2; }, "muted"},
      {"start 800", [](SoundDocument& d) { d.elements[1].start = 800; }, "start"},
      {"negative start", [](SoundDocument& d) { d.elements[1].start = -1; }, "start"},
      {"length 0", [](SoundDocument& d) { d.elements[0].length = 0; }, "length"},
      {"length 801", [](SoundDocument& d) { d.elements[0].length = 801; }, "length"},
      {"parameter above the scale", [](SoundDocument& d) { d.elements[2].params[13] = 200001; }, "p13"},
      {"negative parameter", [](SoundDocument& d) { d.elements[2].params[4] = -1; }, "p4"},
      {"sample count beyond the output", [](SoundDocument& d) { d.elements[1].params[3] = 88201; }, "p3"},
      {"current element past the table", [](SoundDocument& d) { d.CurrentElement = 3; }, "CurrentElement"},
      {"current element a free slot",
       [](SoundDocument& d) {
         // The first two entries are a valid, sorted order for two elements, so the only fault
         // left is a current element in free slot 2.
         d.count = 2, d.order = {0, 1, 0}, d.CurrentElement = 2;
       },
       "CurrentElement"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.broken);
    SoundDocument document;
    ComposeThree(document);
    // The document must be valid before the change, or the fault found below might have another
    // cause.
    ASSERT_EQ(CheckDocumentInvariants(document), "");
    c.breakIt(document);
    const std::string fault = CheckDocumentInvariants(document);
    EXPECT_NE(fault.find(c.named), std::string::npos) << fault;
  }
}

// These values lie one step inside those refused above, such as start 799 against 800 and sample
// count 88200 against 88201. Start 799 with length 800 also shows that their sum is not limited.
TEST(DocumentInvariants, ValuesAtTheirLimitsAreAllowed) {
  SoundDocument document;
  ComposeThree(document);
  document.elements[0].start = 799;
  document.elements[0].length = 800;
  document.elements[1].start = 0;
  document.elements[1].length = 1;
  document.elements[1].params[3] = 88200;
  document.elements[2].params.fill(200000);
  document.elements[2].muted = 1;
  EXPECT_EQ(CheckDocumentInvariants(document), "");
}

TEST(DocumentChange, ChangesAnywhereShowAndIgnoredFieldsDoNot) {
  SoundDocument document;
  ComposeThree(document);
  // Exactly one element is selected, so the deletion leaves two and frees the last slot.
  document.elements[0].selected = false;
  document.elements[1].selected = true;
  document.CurrentElement = 1;
  DeleteSelected(document);  // slot 2 is free and keeps a buffer
  const auto before = SnapshotOf(document);
  EXPECT_EQ(DescribeDocumentChange(before, document), "");

  document.elements[2].samples[90239] = 1;
  EXPECT_NE(DescribeDocumentChange(before, document).find("slot 2: sample 90239"), std::string::npos);
  // Each change is undone before the next, so a description can only come from the change just
  // made.
  document.elements[2].samples[90239] = before.elements[2].samples[90239];

  // The snapshot records which buffer a slot holds as well as its contents, so exchanging two
  // buffers counts as a change.
  std::swap(document.elements[0].samples, document.elements[2].samples);
  EXPECT_NE(DescribeDocumentChange(before, document).find("another buffer"), std::string::npos);
  std::swap(document.elements[0].samples, document.elements[2].samples);

  document.elements[2].row = 3;  // a free slot's fields count too
  EXPECT_NE(DescribeDocumentChange(before, document).find("row"), std::string::npos);
  document.elements[2].row = before.elements[2].row;

  document.elements[0].selected = true;
  document.CurrentElement = 0;
  document.stem = "/elsewhere/tried";
  EXPECT_NE(DescribeDocumentChange(before, document), "");
  // All parts are compared by default. Switching off these three leaves out just what a refused
  // load may alter, and the differences reported a moment ago must vanish.
  ComparedState refusedLoad;
  refusedLoad.selection = refusedLoad.currentElement = refusedLoad.stem = false;
  EXPECT_EQ(DescribeDocumentChange(before, document, refusedLoad), "");
}

TEST(DocumentChange, TablesDifferOnlyInWhatAFileStores) {
  // The two documents own separate buffers, so this comparison must go by stored values and not by
  // addresses.
  SoundDocument a, b;
  ComposeThree(a);
  ComposeThree(b);
  b.elements[0].samples[5] = 77;     // a generated sample is not stored
  b.elements[1].samples[1000] = 77;  // past the sample element's count
  b.elements[2].selected = !a.elements[2].selected;
  EXPECT_EQ(DescribeTableDifference(a, b), "");
  // With a count of 1000 this is the last sample a file stores, one before the ignored change at
  // index 1000.
  b.elements[1].samples[999] = 77;
  EXPECT_NE(DescribeTableDifference(a, b).find("slot 1: sample 999"), std::string::npos);
  b.elements[1].samples[999] = a.elements[1].samples[999];
  b.elements[2].params[7] = 1;
  EXPECT_NE(DescribeTableDifference(a, b).find("p7"), std::string::npos);
}

}  // namespace
}  // namespace korvane
