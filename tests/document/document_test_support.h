// Helpers of the document tests: a byte builder for hand-made files, a notice recorder and a full
// comparison of two documents, beside the scratch directory and whole-file reads and writes.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "document/sound_document.h"
#include "support/scratch_directory.h"

namespace korvane::support {

// Little-endian bytes as a file holds them.
struct Bytes {
  // Each method appends here and returns the object, so a file can be written as one chain of
  // calls.
  std::vector<uint8_t> data;

  Bytes& U8(uint8_t value) {
    data.push_back(value);
    return *this;
  }
  Bytes& U16(uint16_t value) {
    // The low byte goes first: 0x1234 is stored as 0x34, 0x12.
    data.push_back(static_cast<uint8_t>(value));
    data.push_back(static_cast<uint8_t>(value >> 8));
    return *this;
  }
  Bytes& I16(int16_t value) { return U16(static_cast<uint16_t>(value)); }
  Bytes& I32(int32_t value) {
    // Shifting an unsigned value makes negative numbers come out as their two's complement bytes:
    // -1 becomes four times 0xFF.
    const auto bits = static_cast<uint32_t>(value);
    for (int i = 0; i < 4; ++i)
      data.push_back(static_cast<uint8_t>(bits >> (8 * i)));
    return *this;
  }
  Bytes& Text(const std::string& text) {
    data.insert(data.end(), text.begin(), text.end());
    return *this;
  }
  // Leading byte, magic, the two unexamined bytes.
  Bytes& ParameterFileHeader() { return U8(4).Text("KORVAsPF").U8(0).U8(0); }
};

// Keeps what the document reports. Names are kept in order with repeats, so a test can tell one
// showing from two.
class RecordingNotices : public DocumentNotices {
 public:
  void SelectionDeleted() override { ++selectionsDeleted; }
  void ShowDocumentName(const std::string& text) override { shownNames.push_back(text); }
  void ClearCanvasBackground() override { ++backgroundsCleared; }

  int selectionsDeleted = 0;
  std::vector<std::string> shownNames;
  int backgroundsCleared = 0;
};

// Everything of a document that an operation could change, buffers included.
struct ElementState {
  uint8_t kind, muted;
  int32_t start;
  uint16_t row;
  int32_t length;
  ElementParams params;
  bool needsRender, selected;
  // The address shows whether a buffer was replaced, the copied samples whether it was
  // overwritten. Neither alone would reveal both.
  const int16_t* buffer;
  std::vector<int16_t> samples;
};

struct DocumentState {
  int32_t count;
  std::vector<ElementState> elements;
  std::array<uint16_t, MaxElements> order;
  int32_t CurrentElement;
  bool mixStale, soloMode;
  std::string stem;
};

inline DocumentState StateOf(const SoundDocument& document) {
  // The values are matched to members by position, so they must follow the order in which
  // DocumentState declares them.
  DocumentState state{
      document.count,    {},           document.order, document.CurrentElement, document.mixStale,
      document.soloMode, document.stem};
  // Every slot is recorded, free ones too, because an operation must not disturb them unnoticed. A
  // slot without a buffer gets an empty sample list.
  for (const SoundElement& e : document.elements) {
    ElementState element{e.kind,   e.muted,       e.start,    e.row,           e.length,
                         e.params, e.needsRender, e.selected, e.samples.get(), {}};
    if (e.samples)
      element.samples.assign(e.samples.get(), e.samples.get() + ElementBufferLength);
    state.elements.push_back(std::move(element));
  }
  return state;
}

// The fields a parameter file stores for every element, of a SoundElement or an ElementState.
template <typename Expected, typename Actual>
void ExpectSameStoredFields(const Expected& e, const Actual& a) {
  EXPECT_EQ(e.kind, a.kind);
  EXPECT_EQ(e.muted, a.muted);
  EXPECT_EQ(e.start, a.start);
  EXPECT_EQ(e.row, a.row);
  EXPECT_EQ(e.length, a.length);
  EXPECT_EQ(e.params, a.params);
}

inline void ExpectSameState(const DocumentState& expected, const DocumentState& actual) {
  EXPECT_EQ(expected.count, actual.count);
  EXPECT_EQ(expected.order, actual.order);
  EXPECT_EQ(expected.CurrentElement, actual.CurrentElement);
  EXPECT_EQ(expected.mixStale, actual.mixStale);
  EXPECT_EQ(expected.soloMode, actual.soloMode);
  EXPECT_EQ(expected.stem, actual.stem);
  for (int i = 0; i < MaxElements; ++i) {
    SCOPED_TRACE("slot " + std::to_string(i));
    const ElementState& e = expected.elements[i];
    const ElementState& a = actual.elements[i];
    ExpectSameStoredFields(e, a);
    EXPECT_EQ(e.needsRender, a.needsRender);
    EXPECT_EQ(e.selected, a.selected);
    EXPECT_EQ(e.buffer, a.buffer);
    EXPECT_TRUE(e.samples == a.samples) << "buffer contents differ";
  }
}

// Fills a buffer with a pattern that no other slot shares.
inline void FillPattern(SoundElement& element, int seed) {
  // The buffer must already exist. The remainder lies in 0..60000, so the values stay within
  // -30000..30000 and fit 16 bits. Sample 0 is -28991 for seed 1 and -27982 for seed 2.
  for (int j = 0; j < ElementBufferLength; ++j) {
    element.samples[j] = static_cast<int16_t>((j * 7 + seed * 1009) % 60001 - 30000);
  }
}

}  // namespace korvane::support
