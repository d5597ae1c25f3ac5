/*
 * Builds parameter files byte by byte, loads them and checks what each load leaves in the
 * document. TableBytes writes the header, count and arrays, and a case then appends sample blocks,
 * cuts bytes off or lets the count disagree with the arrays. The damage tests load into a document
 * already being edited and compare its full state before and after. The value tests load files
 * that are accepted and check how their numbers are limited. Every file passes through a scratch
 * directory, so LoadParameterFile reads from disk as it would outside the tests.
 */
#include <gtest/gtest.h>

#include <climits>
#include <iterator>
#include <set>

#include "document/parameter_file.h"
#include "document_test_support.h"

namespace korvane {
namespace {

using support::Bytes;
using support::ExpectSameState;
using support::FillPattern;
using support::ScratchDirectory;
using support::StateOf;

// One element's values as the file stores them, before a load limits them. The kind is a plain
// byte so that a case can store 11 or 255. The fourteen parameters all differ, so a load that
// mixed up their order would show.
struct StoredFields {
  uint8_t kind = Swing;
  uint8_t muted = 0;
  int32_t start = 100;
  uint16_t row = 55;
  int32_t length = 144;
  ElementParams params{1000, 2000, 3000,  4000,  5000,  6000,  7000,
                       8000, 9000, 10000, 11000, 12000, 13000, 14000};
};

// Header, count and the six arrays; sample blocks are appended by the caller.
Bytes TableBytes(const std::vector<StoredFields>& elements, int storedCount = -1) {
  // A negative storedCount means the true number of elements. Any other value is written as it
  // stands, so TableBytes({Generator}, 3) claims three elements but carries the arrays of one.
  Bytes bytes;
  bytes.ParameterFileHeader().U8(static_cast<uint8_t>(storedCount < 0 ? elements.size() : storedCount));
  // The file holds one array per field, not one record per element, so every field needs a loop of
  // its own: all kinds, then all muted bytes, and so on. One element adds 1 + 1 + 4 + 2 + 4 + 56 =
  // 68 bytes in total.
  for (const auto& e : elements)
    bytes.U8(e.kind);
  for (const auto& e : elements)
    bytes.U8(e.muted);
  for (const auto& e : elements)
    bytes.I32(e.start);
  for (const auto& e : elements)
    bytes.U16(e.row);
  for (const auto& e : elements)
    bytes.I32(e.length);
  // The parameters are the exception: all fourteen of one element come before those of the next.
  for (const auto& e : elements) {
    for (int32_t value : e.params)
      bytes.I32(value);
  }
  return bytes;
}

// The caller must not remove more bytes than there are, or the end iterator would lie before the
// beginning.
std::vector<uint8_t> Cut(const std::vector<uint8_t>& bytes, std::size_t removed) {
  return std::vector<uint8_t>(bytes.begin(), bytes.end() - static_cast<std::ptrdiff_t>(removed));
}

const StoredFields Generator{};
// Its parameters are all zero, the sample count in params[3] included, so a count seen after
// loading can only come from the sample block.
const StoredFields SampleFields{Sample, 0, 10, 25, 40, {}};

// A document in the middle of editing: a sample and a generator, with a selection.
void ComposeTarget(SoundDocument& document) {
  AddElement(document, Sample, 30, 100);
  AddElement(document, Wood, 200, 150);
  document.elements[0].params[3] = 5;
  // Each slot gets its own seed, so a load that swapped two buffers or wrote into the wrong one
  // would not compare equal.
  FillPattern(document.elements[0], 1);
  FillPattern(document.elements[1], 2);
  // The buffer must exist before FillPattern, which writes through the pointer without a check.
  // With two elements in the table, slot 2 is free.
  EnsureSampleBuffer(document, 2);
  FillPattern(document.elements[2], 3);  // a free slot's buffer keeps its old sound too
  document.elements[0].selected = true;
  // A refused load must leave the mix as it was, so the flag starts false and would show being
  // set.
  document.mixStale = false;
  document.stem = "/old/place/current";
}

TEST(DamagedParameterFile, IsRejectedWithoutChangingAnyElement) {
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    FileDamage damage;
  };
  // A sample block is a 32-bit count followed by 16-bit samples. Ten samples need 20 bytes: 18
  // hold nine of them and 19 break the last in half. A count of 529199 passes the count check and
  // fails only for want of data, while 529200 is refused for the count itself. In the last case
  // the first block is whole, but the second claims four samples and holds one.
  const Case cases[] = {
      {"ends after the header", Bytes().ParameterFileHeader().data, FileDamage::NoElementCount},
      {"count 4", TableBytes({Generator, Generator, Generator, Generator}).data, FileDamage::TooManyElements},
      {"count 255", TableBytes({}, 255).data, FileDamage::TooManyElements},
      {"arrays short by one byte", Cut(TableBytes({Generator}).data, 1), FileDamage::EndsInsideArrays},
      {"count 3 with one element's arrays", TableBytes({Generator}, 3).data, FileDamage::EndsInsideArrays},
      {"count 2 and nothing else", TableBytes({}, 2).data, FileDamage::EndsInsideArrays},
      {"kind 11", TableBytes({{11}}).data, FileDamage::UnknownKind},
      {"kind 255 in the last element", TableBytes({Generator, Generator, {255}}).data,
       FileDamage::UnknownKind},
      {"sample without its block", TableBytes({SampleFields}).data, FileDamage::EndsInsideSamples},
      {"sample count cut", TableBytes({SampleFields}).U16(3).data, FileDamage::EndsInsideSamples},
      {"negative sample count", TableBytes({SampleFields}).I32(-1).data, FileDamage::BadSampleCount},
      {"lowest sample count", TableBytes({SampleFields}).I32(INT_MIN).data, FileDamage::BadSampleCount},
      {"sample count 529200", TableBytes({SampleFields}).I32(529200).data, FileDamage::BadSampleCount},
      {"nine of ten samples", TableBytes({SampleFields}).I32(10).Text(std::string(18, 'x')).data,
       FileDamage::EndsInsideSamples},
      {"half a sample missing", TableBytes({SampleFields}).I32(10).Text(std::string(19, 'x')).data,
       FileDamage::EndsInsideSamples},
      {"largest count without its samples", TableBytes({SampleFields}).I32(529199).data,
       FileDamage::EndsInsideSamples},
      // A merge into two elements would take only the first; the rest of the file is damaged all the same.
      {"damage in the elements a merge skips",
       TableBytes({Generator, SampleFields, SampleFields}).I32(1).I16(7).I32(4).I16(1).data,
       FileDamage::EndsInsideSamples},
  };
  ScratchDirectory scratch;
  const std::string path = scratch.File("hostile.krva");
  for (const Case& c : cases) {
    // Both modes must refuse the same files with the same reason. Document and file are made anew
    // for each run, so nothing carries over from the run before.
    for (const LoadMode mode : {LoadMode::Replace, LoadMode::Merge}) {
      SCOPED_TRACE(std::string(c.name) + (mode == LoadMode::Merge ? ", merge" : ", replace"));
      support::WriteBytes(path, c.bytes);
      SoundDocument document;
      support::RecordingNotices notices;
      document.notices = &notices;
      ComposeTarget(document);
      // The expectation is the state before the load with just the stem, the current element and
      // the selection adjusted. Buffer addresses are part of it, so a load that replaced a buffer
      // with an equal copy would fail too.
      auto expected = StateOf(document);
      expected.stem = scratch.File("hostile");  // the title names the file that was tried
      expected.CurrentElement = 0;
      for (auto& element : expected.elements)
        element.selected = false;

      LoadDetail detail;
      EXPECT_EQ(LoadParameterFile(document, path, mode, &detail), LoadResult::Damaged);
      EXPECT_EQ(detail.damage, c.damage);
      ExpectSameState(expected, StateOf(document));
      // Comparing the whole list also proves that the name was shown exactly once.
      EXPECT_EQ(notices.shownNames, std::vector<std::string>{DocumentNameText(scratch.File("hostile"))});
      EXPECT_EQ(notices.backgroundsCleared, 0);
    }
  }
}

TEST(DamagedParameterFile, EveryDamageHasItsOwnReason) {
  const FileDamage damages[] = {FileDamage::NoElementCount,   FileDamage::TooManyElements,
                                FileDamage::EndsInsideArrays, FileDamage::UnknownKind,
                                FileDamage::BadSampleCount,   FileDamage::EndsInsideSamples,
                                FileDamage::OutOfMemory};
  // A set drops equal texts, so its size matches the number of damages only if no two share a
  // description.
  std::set<std::string> reasons;
  for (FileDamage damage : damages)
    reasons.insert(DescribeLoadResult(LoadResult::Damaged, damage));
  EXPECT_EQ(reasons.size(), std::size(damages));
  EXPECT_STREQ(DescribeLoadResult(LoadResult::Damaged, FileDamage::EndsInsideArrays),
               "damaged parameter file (ends inside the element arrays)");
}

TEST(ParameterFileValues, AreLimitedToWhatTheEditorAndTheMixCanHold) {
  struct Case {
    int32_t start, length;
    uint8_t muted;
    int32_t param;
    int32_t startLoaded, lengthLoaded;
    uint8_t mutedLoaded;
    int32_t paramLoaded;
  };
  // Start is limited to 0..799, length to 1..800 and a parameter to 0..200000, while any nonzero
  // muted byte becomes 1. Start and length are limited separately: 799 with 800 is kept, although
  // the sum goes far past either limit. The integer extremes must end at the same limits as values
  // one step outside.
  const Case cases[] = {
      {0, 1, 0, 0, 0, 1, 0, 0},
      {799, 800, 1, 200000, 799, 800, 1, 200000},
      {-5, 0, 7, -1, 0, 1, 1, 0},
      {800, 801, 255, 200001, 799, 800, 1, 200000},
      {INT_MIN, INT_MIN, 2, INT_MIN, 0, 1, 1, 0},
      {INT_MAX, INT_MAX, 128, INT_MAX, 799, 800, 1, 200000},
  };
  ScratchDirectory scratch;
  const std::string path = scratch.File("limits.krva");
  for (const Case& c : cases) {
    SCOPED_TRACE("start " + std::to_string(c.start) + " length " + std::to_string(c.length));
    StoredFields fields;
    fields.start = c.start;
    fields.length = c.length;
    fields.muted = c.muted;
    fields.row = 65535;  // kept as stored
    // The element is a Swing, so all fourteen parameters share one range. In a Sample element
    // params[3] is the sample count and has a lower limit.
    fields.params.fill(c.param);
    support::WriteBytes(path, TableBytes({fields}).data);
    SoundDocument document;
    ASSERT_EQ(LoadParameterFile(document, path, LoadMode::Replace), LoadResult::Loaded);
    const SoundElement& element = document.elements[0];
    EXPECT_EQ(element.start, c.startLoaded);
    EXPECT_EQ(element.length, c.lengthLoaded);
    EXPECT_EQ(element.muted, c.mutedLoaded);
    EXPECT_EQ(element.row, 65535);
    for (int32_t value : element.params)
      EXPECT_EQ(value, c.paramLoaded);
  }
}

TEST(ParameterFileValues, SampleCountComesFromTheBlockAndStopsAtTwoSeconds) {
  struct Case {
    int32_t stored;
    int32_t loaded;
  };
  // A count above 88200 is no damage up to 529199: the load takes the first 88200 samples and sets
  // params[3] to that number.
  const Case cases[] = {{0, 0}, {3, 3}, {88200, 88200}, {90000, 88200}, {529199, 88200}};
  ScratchDirectory scratch;
  const std::string path = scratch.File("samples.krva");
  for (const Case& c : cases) {
    SCOPED_TRACE("stored " + std::to_string(c.stored));
    StoredFields fields = SampleFields;
    fields.params[3] = 12345;  // the block's count wins
    Bytes bytes = TableBytes({fields});
    bytes.I32(c.stored);
    // The block must hold every sample it claims, even those that will be dropped, because a
    // shorter file would be refused. The values run from -500 to 499 and then repeat.
    for (int32_t j = 0; j < c.stored; ++j)
      bytes.I16(static_cast<int16_t>(j % 1000 - 500));
    support::WriteBytes(path, bytes.data);

    SoundDocument document;
    EnsureSampleBuffer(document, 0);
    FillPattern(document.elements[0], 5);
    // The load writes into this buffer, so its old contents are copied first. With a stored count
    // of 3, samples 0 to 2 become -500, -499 and -498, and everything from sample 3 on must still
    // hold the old pattern.
    const std::vector<int16_t> before(document.elements[0].samples.get(),
                                      document.elements[0].samples.get() + ElementBufferLength);
    ASSERT_EQ(LoadParameterFile(document, path, LoadMode::Replace), LoadResult::Loaded);
    const SoundElement& element = document.elements[0];
    EXPECT_EQ(element.params[3], c.loaded);
    // ASSERT_EQ ends the test at the first wrong sample, where EXPECT_EQ could print a failure for
    // each of tens of thousands.
    for (int j = 0; j < ElementBufferLength; ++j) {
      const int16_t expected = j < c.loaded ? static_cast<int16_t>(j % 1000 - 500) : before[j];
      ASSERT_EQ(element.samples[j], expected) << "sample " << j;
    }
  }
}

TEST(ParameterFileValues, UnexaminedHeaderBytesAndTrailingBytesAreIgnored) {
  ScratchDirectory scratch;
  const std::string path = scratch.File("extra.krva");
  Bytes bytes = TableBytes({SampleFields, Generator});
  // Bytes 9 and 10 come right after the leading byte and the eight characters of the magic.
  bytes.data[9] = 0xAB;
  bytes.data[10] = 0xCD;
  // Only the Sample element has a block. The Generator after it needs none, so whatever follows
  // these two samples is trailing data.
  bytes.I32(2).I16(-7).I16(9);
  bytes.data.resize(bytes.data.size() + 4 * 1024 * 1024, 0xEE);  // far beyond the largest parameter file
  support::WriteBytes(path, bytes.data);

  SoundDocument document;
  ASSERT_EQ(LoadParameterFile(document, path, LoadMode::Replace), LoadResult::Loaded);
  EXPECT_EQ(document.count, 2);
  EXPECT_EQ(document.elements[0].params[3], 2);
  EXPECT_EQ(document.elements[0].samples[0], -7);
  EXPECT_EQ(document.elements[0].samples[1], 9);
  EXPECT_EQ(document.elements[1].params, Generator.params);
}

}  // namespace
}  // namespace korvane
