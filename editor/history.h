// Undo and redo: the document as it stood after each change, oldest first. A state holds what a save
// writes (every element's fields and an imported sample's buffer) and the name of the document, so
// stepping back gives the same file and the same title as before the change. Imported samples are held
// in blocks that are never changed once taken: the states that did not touch a sample share its block,
// so hundreds of steps of a composition of three full samples still fit in a few megabytes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "document/sound_document.h"

namespace korvane {

// A kind-0 element's whole buffer (ElementBufferLength samples).
using SampleBlock = std::shared_ptr<const std::vector<int16_t>>;

struct StoredElement {
  uint8_t kind = Sample;
  uint8_t muted = 0;
  int32_t start = 0;
  uint16_t row = 0;
  int32_t length = 0;
  ElementParams params{};
  SampleBlock samples;         // kind 0 only
  bool selected = false;       // restored with the state, but no change of its own
  uint16_t lockedSliders = 0;  // so are the sliders' locks
};

struct DocumentState {
  int32_t count = 0;
  std::array<StoredElement, MaxElements> elements;
  int32_t currentElement = 0;  // restored with the selection
  std::string stem;
};

// At least this many steps are kept while their samples fit the memory budget; past either limit the
// oldest steps go first.
constexpr int MaxUndoSteps = 500;
constexpr std::size_t UndoMemoryBudget = std::size_t{64} << 20;

struct UndoHistory {
  std::vector<DocumentState> states;  // states[present] is the document as it stands now
  std::size_t present = 0;
};

// The document as a state. Sample blocks equal to one of `previous`'s are shared with it.
DocumentState CaptureDocument(const SoundDocument& document, const DocumentState* previous = nullptr);

// Whether two states would save the same file under the same name; the selection does not count.
bool SameDocument(const DocumentState& a, const DocumentState& b);

// The rendering a buffer held when the editor last saw it made: which element's sound it is, and a
// fingerprint of the samples the mix reads, so that a buffer written since is not taken for it.
struct KeptRendering {
  const int16_t* buffer = nullptr;  // compared, never read through
  uint8_t kind = Sample;
  int32_t length = 0;
  ElementParams params{};
  uint64_t fingerprint = 0;
};
using KeptRenderings = std::array<KeptRendering, MaxElements>;

// After a render: what every rendered generator's buffer holds now.
void NoteRenderings(KeptRenderings& renderings, const SoundDocument& document);

// Puts a state back into the document: count, fields, samples, stem, selection and current element.
// A generator keeps its rendered sound where a buffer still holds it (its own slot's, or one noted in
// renderings, for instance that of a deleted element); every other one is rendered again at the next
// play. The mix is stale afterwards. False, with the document unchanged, only when an element buffer
// could not be allocated.
bool RestoreDocument(SoundDocument& document, const DocumentState& state,
                     const KeptRenderings* renderings = nullptr);

// Forgets every step: the document as it stands is where undoing stops.
void ResetHistory(UndoHistory& history, const SoundDocument& document);

// Adds a step when the document differs from the present state and drops the steps that were undone;
// otherwise only remembers the selection. Returns whether a step was added.
bool RecordChange(UndoHistory& history, const SoundDocument& document);

bool CanUndo(const UndoHistory& history);
bool CanRedo(const UndoHistory& history);
// Moves the present one step back or forward and returns the state to restore; null at either end.
const DocumentState* StepBack(UndoHistory& history);
const DocumentState* StepForward(UndoHistory& history);
const DocumentState& PresentState(const UndoHistory& history);

// What the states hold in memory: their records and every distinct sample block once.
std::size_t HistoryBytes(const UndoHistory& history);

}  // namespace korvane
