// What must hold of a document after any operation, whatever file or event caused it, and what an
// operation that refused its input must have left alone. Used by the tests, the fuzzers and the editor's
// random-input test; free of any test framework, every check returns a readable description of the
// first fault it finds, or an empty string.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "document/sound_document.h"

namespace korvane::support {

namespace detail {

inline std::string SlotText(int slot) {
  return "slot " + std::to_string(slot) + ": ";
}

inline std::string OutOfRange(int slot, const char* field, long long value, long long lowest,
                              long long highest) {
  return SlotText(slot) + field + " " + std::to_string(value) + " outside " + std::to_string(lowest) +
         " ... " + std::to_string(highest);
}

inline std::string OrderText(const SoundDocument& document) {
  std::string text = "order {";
  for (int i = 0; i < MaxElements; ++i)
    text += (i ? ", " : "") + std::to_string(document.order[i]);
  return text + "}, count " + std::to_string(document.count);
}

// The limits every element in use keeps, however it got into the table: dropped, loaded or imported.
inline std::string CheckElement(const SoundElement& element, int slot) {
  if (!element.samples)
    return SlotText(slot) + "in use without a sample buffer";
  if (element.kind >= KindCount)
    return OutOfRange(slot, "kind", element.kind, 0, KindCount - 1);
  if (element.muted > 1)
    return OutOfRange(slot, "muted", element.muted, 0, 1);
  if (element.start < 0 || element.start > MaxElementStart)
    return OutOfRange(slot, "start", element.start, 0, MaxElementStart);
  if (element.length < 1 || element.length > MaxElementLength)
    return OutOfRange(slot, "length", element.length, 1, MaxElementLength);
  for (int p = 0; p < ParameterSlots; ++p) {
    const int32_t value = element.params[p];
    if (value < 0 || value > ParamMaximum) {
      const std::string field = "p" + std::to_string(p);
      return OutOfRange(slot, field.c_str(), value, 0, ParamMaximum);
    }
  }
  // A sample element plays p3 samples of its buffer; the output holds no more than two seconds.
  if (element.kind == Sample && element.params[3] > OutputCapacity)
    return OutOfRange(slot, "sample count p3", element.params[3], 0, OutputCapacity);
  return {};
}

}  // namespace detail

// count 0 … 3; the first `count` entries of `order` are the slots in use, each once, lowest on the canvas
// (largest row) first and equal rows in slot order; every element in use has its buffer and keeps its
// values within their limits; CurrentElement names a slot in use, none (-1), or slot 0 of an empty
// table, where a load leaves it.
inline std::string CheckDocumentInvariants(const SoundDocument& document) {
  if (document.count < 0 || document.count > MaxElements)
    return "count " + std::to_string(document.count) + " outside 0 ... 3";
  const int count = document.count;

  std::array<bool, MaxElements> seen{};
  for (int i = 0; i < count; ++i) {
    const int slot = document.order[i];
    if (slot >= count || seen[slot])
      return "not a permutation of the slots in use: " + detail::OrderText(document);
    seen[slot] = true;
  }
  for (int i = 1; i < count; ++i) {
    const SoundElement& earlier = document.elements[document.order[i - 1]];
    const SoundElement& later = document.elements[document.order[i]];
    const bool sorted =
        earlier.row > later.row || (earlier.row == later.row && document.order[i - 1] < document.order[i]);
    if (!sorted) {
      return "not sorted by row (largest first, then slot): " + detail::OrderText(document) + ", rows " +
             std::to_string(earlier.row) + " before " + std::to_string(later.row);
    }
  }

  for (int slot = 0; slot < count; ++slot) {
    std::string fault = detail::CheckElement(document.elements[slot], slot);
    if (!fault.empty())
      return fault;
  }

  const int current = document.CurrentElement;
  if (current < -1 || current >= MaxElements || (current >= count && current != 0)) {
    return "CurrentElement " + std::to_string(current) + " with count " + std::to_string(count);
  }
  return {};
}

// [SECTION] Comparing a document with an earlier state of itself

struct ElementSnapshot : ElementFields {
  bool needsRender = false;
  bool selected = false;
  const int16_t* buffer = nullptr;  // which buffer the slot held: buffers move between slots, never copied
  std::vector<int16_t> samples;     // its whole contents; empty when the slot had none
};

struct DocumentSnapshot {
  int32_t count = 0;
  std::array<ElementSnapshot, MaxElements> elements;
  std::array<uint16_t, MaxElements> order{};
  int32_t CurrentElement = 0;
  bool mixStale = false;
  bool soloMode = false;
  std::string stem;
};

// Fills `snapshot` in place, reusing its sample storage: the fuzzers take one for every input.
inline void TakeSnapshot(const SoundDocument& document, DocumentSnapshot& snapshot) {
  snapshot.count = document.count;
  snapshot.order = document.order;
  snapshot.CurrentElement = document.CurrentElement;
  snapshot.mixStale = document.mixStale;
  snapshot.soloMode = document.soloMode;
  snapshot.stem = document.stem;
  for (int slot = 0; slot < MaxElements; ++slot) {
    const SoundElement& from = document.elements[slot];
    ElementSnapshot& to = snapshot.elements[slot];
    static_cast<ElementFields&>(to) = from.fields();
    to.needsRender = from.needsRender;
    to.selected = from.selected;
    to.buffer = from.samples.get();
    if (from.samples)
      to.samples.assign(from.samples.get(), from.samples.get() + ElementBufferLength);
    else
      to.samples.clear();
  }
}

inline DocumentSnapshot SnapshotOf(const SoundDocument& document) {
  DocumentSnapshot snapshot;
  TakeSnapshot(document, snapshot);
  return snapshot;
}

// Which parts of the state a comparison looks at. A load that refuses a file still renames the document
// and clears the selection, so its comparison leaves those out.
struct ComparedState {
  bool selection = true;
  bool currentElement = true;
  bool stem = true;
  bool mixStale = true;
};

inline std::string DescribeElementChange(const ElementSnapshot& before, const SoundElement& after, int slot,
                                         const ComparedState& compared = {}) {
  const auto changed = [slot](const char* field, long long was, long long is) {
    return detail::SlotText(slot) + field + " changed from " + std::to_string(was) + " to " +
           std::to_string(is);
  };
  if (before.kind != after.kind)
    return changed("kind", before.kind, after.kind);
  if (before.muted != after.muted)
    return changed("muted", before.muted, after.muted);
  if (before.start != after.start)
    return changed("start", before.start, after.start);
  if (before.row != after.row)
    return changed("row", before.row, after.row);
  if (before.length != after.length)
    return changed("length", before.length, after.length);
  for (int p = 0; p < ParameterSlots; ++p) {
    if (before.params[p] != after.params[p]) {
      const std::string field = "p" + std::to_string(p);
      return changed(field.c_str(), before.params[p], after.params[p]);
    }
  }
  if (before.needsRender != after.needsRender)
    return changed("needsRender", before.needsRender, after.needsRender);
  if (compared.selection && before.selected != after.selected)
    return changed("selected", before.selected, after.selected);
  if (before.buffer != after.samples.get())
    return detail::SlotText(slot) + "holds another buffer than before";
  if (before.samples.empty())
    return {};
  const int16_t* now = after.samples.get();
  if (std::memcmp(before.samples.data(), now, before.samples.size() * sizeof(int16_t)) == 0)
    return {};
  const auto [was, is] = std::mismatch(before.samples.begin(), before.samples.end(), now);
  if (was == before.samples.end())
    return {};
  return detail::SlotText(slot) + "sample " + std::to_string(is - now) + " changed from " +
         std::to_string(*was) + " to " + std::to_string(*is);
}

// Every slot, used or free, its buffer included, and the document's own fields.
inline std::string DescribeDocumentChange(const DocumentSnapshot& before, const SoundDocument& after,
                                          const ComparedState& compared = {}) {
  if (before.count != after.count)
    return "count changed from " + std::to_string(before.count) + " to " + std::to_string(after.count);
  for (int i = 0; i < before.count && i < MaxElements; ++i) {
    if (before.order[i] != after.order[i])
      return "order changed to " + detail::OrderText(after);
  }
  for (int slot = 0; slot < MaxElements; ++slot) {
    std::string change = DescribeElementChange(before.elements[slot], after.elements[slot], slot, compared);
    if (!change.empty())
      return change;
  }
  if (compared.currentElement && before.CurrentElement != after.CurrentElement) {
    return "CurrentElement changed from " + std::to_string(before.CurrentElement) + " to " +
           std::to_string(after.CurrentElement);
  }
  if (compared.mixStale && before.mixStale != after.mixStale)
    return "mixStale changed to " + std::to_string(after.mixStale);
  if (before.soloMode != after.soloMode)
    return "soloMode changed to " + std::to_string(after.soloMode);
  if (compared.stem && before.stem != after.stem)
    return "stem changed from \"" + before.stem + "\" to \"" + after.stem + "\"";
  return {};
}

// [SECTION] Comparing two documents as a parameter file stores them

// The element table a file keeps: count, the fields of every element in use, and the samples a sample
// element plays (its first p3). Selection, flags and generated samples are not stored.
inline std::string DescribeTableDifference(const SoundDocument& expected, const SoundDocument& actual) {
  if (expected.count != actual.count) {
    return "count " + std::to_string(actual.count) + " where " + std::to_string(expected.count) +
           " was expected";
  }
  for (int slot = 0; slot < expected.count && slot < MaxElements; ++slot) {
    const SoundElement& e = expected.elements[slot];
    const SoundElement& a = actual.elements[slot];
    const auto differs = [slot](const char* field, long long want, long long got) {
      return detail::SlotText(slot) + field + " " + std::to_string(got) + " where " + std::to_string(want) +
             " was expected";
    };
    if (e.kind != a.kind)
      return differs("kind", e.kind, a.kind);
    if (e.muted != a.muted)
      return differs("muted", e.muted, a.muted);
    if (e.start != a.start)
      return differs("start", e.start, a.start);
    if (e.row != a.row)
      return differs("row", e.row, a.row);
    if (e.length != a.length)
      return differs("length", e.length, a.length);
    for (int p = 0; p < ParameterSlots; ++p) {
      if (e.params[p] != a.params[p]) {
        const std::string field = "p" + std::to_string(p);
        return differs(field.c_str(), e.params[p], a.params[p]);
      }
    }
    if (e.kind != Sample)
      continue;
    if (!e.samples || !a.samples)
      return detail::SlotText(slot) + "sample element without a buffer";
    for (int32_t j = 0; j < e.params[3] && j < ElementBufferLength; ++j) {
      if (e.samples[j] != a.samples[j])
        return differs(("sample " + std::to_string(j)).c_str(), e.samples[j], a.samples[j]);
    }
  }
  return {};
}

}  // namespace korvane::support
