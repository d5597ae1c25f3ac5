/*
 * Edits the document's element table: adding, duplicating, deleting and muting elements, and
 * sizing their sample buffers. Live elements fill slots 0 to count − 1 without gaps, so a new one
 * goes in at slot count and a deletion moves the later ones down. Settings are copied between
 * slots, while a buffer stays with its slot or is swapped.
 */
#include "document/sound_document.h"

#include <algorithm>
#include <new>

#include "document/kinds.h"

namespace korvane {

namespace {

constexpr int RowBand = 10;  // rows are the centres of 10-pixel bands: 5, 15, …, 275
constexpr int32_t NewElementVolume = 170000;

// An imported sample keeps its sample count in p3, clamped so that a copy can't run past either
// buffer. Effects have no samples of their own and give 0.
int CopiedSampleCount(const SoundElement& element) {
  if (element.kind == Sample)
    return std::clamp(element.params[3], 0, ElementBufferLength);
  if (IsGeneratorKind(element.kind))
    return GeneratedSampleSpan(element.length);
  return 0;
}

}  // namespace

void DeselectAll(SoundDocument& document) {
  for (SoundElement& element : document.elements)
    element.selected = false;
}

int VisibleParameterCount(int kind) {
  return IsKnownKind(kind) ? Kinds[kind].sliderCount : 0;
}

int GeneratedSampleSpan(int32_t length) {
  // With length 10 the sum is 3102.5, so the minimum of 6000 wins; length 100 gives 13025. The cap
  // is applied while still a double, so a huge length can't overflow the int.
  const double span = std::max(static_cast<double>(MinimumWorkLength), length * TimeUnit + TailSamples);
  return static_cast<int>(std::min(static_cast<double>(ElementBufferLength), span));
}

// A buffer left by an earlier element is reused as it is, old samples included; only a new one is
// zero-filled.
bool EnsureSampleBuffer(SoundDocument& document, int slot) {
  SoundElement& element = document.elements[slot];
  if (element.samples)
    return true;
  element.samples.reset(new (std::nothrow) int16_t[ElementBufferLength]());
  return element.samples != nullptr;
}

void RebuildOrder(SoundDocument& document) {
  std::array<uint16_t, MaxElements> slots{};
  for (int i = 0; i < document.count; ++i)
    slots[i] = static_cast<uint16_t>(i);
  // The element lowest on the canvas is processed first; equal rows keep slot order.
  std::stable_sort(slots.begin(), slots.begin() + document.count, [&](uint16_t a, uint16_t b) {
    return document.elements[a].row > document.elements[b].row;
  });
  document.order = slots;
}

void AddElement(SoundDocument& document, int kind, int canvasX, int canvasY) {
  if (document.count >= MaxElements)
    return;
  const int slot = document.count;
  // An element without a buffer could not be rendered, copied or saved.
  if (!EnsureSampleBuffer(document, slot))
    return;
  SoundElement& element = document.elements[slot];
  element.kind = static_cast<uint8_t>(kind);
  element.muted = 0;
  element.start = canvasX;
  // Integer division picks the band: canvasY 37 gives 3 · 10 + 5 = 35.
  element.row = static_cast<uint16_t>((canvasY / RowBand) * RowBand + 5);
  element.length = NewElementLength(kind);
  element.params[0] = NewElementVolume;
  element.params[1] = 0;
  element.needsRender = true;
  element.lockedSliders = 0;
  document.CurrentElement = slot;
  DeselectAll(document);
  element.selected = true;
  // Raised before the order is rebuilt, since RebuildOrder sorts only the first count slots.
  ++document.count;
  RebuildOrder(document);
}

void DuplicateSelected(SoundDocument& document, const DragStarts& dragStarts) {
  const int oldCount = document.count;
  // Taken before the loop raises count, so that a fresh copy is never itself duplicated.
  std::array<bool, MaxElements> wasSelected{};
  for (int d = 0; d < MaxElements; ++d)
    wasSelected[d] = d < oldCount && document.elements[d].selected;

  for (int d = 0; d < MaxElements && document.count < MaxElements; ++d) {
    if (!wasSelected[d])
      continue;
    const int copy = document.count;
    // Without room for the copy the source stays where it was dragged, like one the table had no slot for.
    if (!EnsureSampleBuffer(document, copy))
      break;
    SoundElement& source = document.elements[d];
    SoundElement& target = document.elements[copy];
    target.fields() = source.fields();
    // The copy has already taken the dragged position, so the source can go back to where the drag
    // began.
    source.start = dragStarts[d].start;
    source.row = dragStarts[d].row;
    std::copy_n(source.samples.get(), CopiedSampleCount(source), target.samples.get());
    target.needsRender = source.needsRender;
    target.lockedSliders = source.lockedSliders;
    document.mixStale = true;
    ++document.count;
  }

  if (document.count == oldCount)
    return;
  for (int i = 0; i < MaxElements; ++i)
    document.elements[i].selected = i >= oldCount && i < document.count;
  document.CurrentElement = document.count - 1;
}

void DeleteSelected(SoundDocument& document) {
  if (document.count == 0 || document.CurrentElement == -1)
    return;
  std::array<int, MaxElements> kept{};
  int keptCount = 0;
  for (int slot = 0; slot < document.count; ++slot) {
    if (!document.elements[slot].selected)
      kept[keptCount++] = slot;
  }
  if (keptCount == document.count)
    return;

  document.count = keptCount;
  // Survivors keep their sequence. Deleting slot 0 of three gives kept = {1, 2}: 1 moves to 0,
  // then 2 to 1. As k never exceeds from, no survivor is overwritten before it has moved.
  for (int k = 0; k < keptCount; ++k) {
    const int from = kept[k];
    if (from == k)
      continue;
    SoundElement& source = document.elements[from];
    SoundElement& target = document.elements[k];
    target.fields() = source.fields();
    target.selected = source.selected;
    target.needsRender = source.needsRender;
    target.lockedSliders = source.lockedSliders;
    // Swapping hands the removed element's buffer to the vacated slot, where a later element can
    // use it.
    std::swap(target.samples, source.samples);
  }
  DeselectAll(document);
  document.mixStale = true;
  document.CurrentElement = -1;
  if (document.notices)
    document.notices->SelectionDeleted();
  RebuildOrder(document);
}

void ToggleMute(SoundDocument& document, int slot, bool extendToSelection) {
  if (slot < 0 || slot >= MaxElements)
    return;
  // Flips 0 and 1. The selected elements then take this slot's new state instead of each flipping
  // its own.
  const uint8_t muted = static_cast<uint8_t>(1 - document.elements[slot].muted);
  document.elements[slot].muted = muted;
  if (extendToSelection) {
    for (int i = 0; i < document.count; ++i) {
      if (document.elements[i].selected)
        document.elements[i].muted = muted;
    }
  }
  document.mixStale = true;
}

}  // namespace korvane
