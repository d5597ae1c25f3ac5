/*
 * Keeps the document's past as a list of whole states and puts any of them back. RecordChange
 * captures the document, compares it with the present state and either appends the capture or only
 * refreshes the selection; StepBack and StepForward move the present index and hand out a state,
 * which RestoreDocument writes into the document. Generators are stored without their samples, so
 * a restore first looks for buffers that still hold their sound, using the needsRender marks and
 * what NoteRenderings noted. ResetHistory or RecordChange must have run before PresentState is
 * asked for.
 */
#include "editor/history.h"

#include <algorithm>
#include <utility>

namespace korvane {

namespace {

// What a block costs beyond its samples: the vector and the shared count.
constexpr std::size_t BlockOverheadBytes = 64;

// Comparing the pointers first settles shared blocks, and two missing ones, without reading a
// sample.
bool SameSamples(const SampleBlock& a, const SampleBlock& b) {
  if (a == b)
    return true;
  if (!a || !b)
    return false;
  return *a == *b;
}

// Reads as many samples as the block has, so the buffer must be at least that long.
bool HoldsSamples(const SampleBlock& block, const int16_t* samples) {
  return block && std::equal(block->begin(), block->end(), samples);
}

// The buffer as a block: one of the previous state's blocks when it holds the same samples.
SampleBlock BlockOf(const int16_t* samples, const DocumentState* previous) {
  if (!samples)
    return nullptr;
  if (previous) {
    // Searches every element, not just the one in the same place, so a sample that moved to
    // another slot still shares its block.
    for (const StoredElement& element : previous->elements) {
      if (HoldsSamples(element.samples, samples))
        return element.samples;
    }
  }
  return std::make_shared<const std::vector<int16_t>>(samples, samples + ElementBufferLength);
}

// Leaves out the selection and slider locks, which are no change of their own, and the samples,
// which SameDocument compares separately.
bool SameFields(const StoredElement& a, const StoredElement& b) {
  return a.kind == b.kind && a.muted == b.muted && a.start == b.start && a.row == b.row &&
         a.length == b.length && a.params == b.params;
}

// A generator's rendering follows from its kind, length and parameters alone; where it starts, its
// row and its mute mark only matter to the mix.
bool RendersAlike(const SoundElement& element, const StoredElement& stored) {
  return element.kind == stored.kind && element.length == stored.length && element.params == stored.params;
}

constexpr uint64_t FnvOffsetBasis = 14695981039346656037ull;
constexpr uint64_t FnvPrime = 1099511628211ull;

// FNV-1a over the samples of a generated element that the mix reads.
uint64_t Fingerprint(const int16_t* samples, int32_t length) {
  uint64_t hash = FnvOffsetBasis;
  const int count = GeneratedSampleSpan(length);
  for (int i = 0; i < count; ++i) {
    // Unsigned, so the shift below yields the plain high byte: −2 becomes 0xFFFE and is hashed as
    // 0xFE, then 0xFF.
    const auto bits = static_cast<uint16_t>(samples[i]);
    hash = (hash ^ (bits & 0xFF)) * FnvPrime;
    hash = (hash ^ (bits >> 8)) * FnvPrime;
  }
  return hash;
}

bool NotedRenderingOf(const KeptRenderings* renderings, const int16_t* buffer, const StoredElement& stored) {
  if (!renderings || !buffer)
    return false;
  for (const KeptRendering& kept : *renderings) {
    // NoteRenderings keeps at most one entry per buffer, so the first match decides. The samples
    // are hashed only once the cheap comparisons have passed.
    if (kept.buffer == buffer && kept.kind == stored.kind && kept.length == stored.length &&
        kept.params == stored.params)
      return Fingerprint(buffer, stored.length) == kept.fingerprint;
  }
  return false;
}

// For each element of the state, the slot of the document whose buffer already holds its rendering,
// or −1. Its own slot is preferred, so an unchanged element keeps its buffer where it is.
std::array<int, MaxElements> RenderingsToKeep(const SoundDocument& document, const DocumentState& state,
                                              const KeptRenderings* renderings) {
  // Needs a −1 for each element: a value left out would be 0, which names slot 0.
  std::array<int, MaxElements> source{-1, -1, -1};
  std::array<bool, MaxElements> taken{};
  auto holdsRendering = [&](int slot, const StoredElement& stored) {
    const SoundElement& element = document.elements[slot];
    // A buffer can serve one element only; of two identical generators with one rendering between
    // them, the second is rendered again.
    if (taken[slot] || !element.samples)
      return false;
    // An element in use that needs no render holds its own rendering.
    const bool ownRendering = slot < document.count && IsGeneratorKind(element.kind) &&
                              !element.needsRender && RendersAlike(element, stored);
    return ownRendering || NotedRenderingOf(renderings, element.samples.get(), stored);
  };
  // The first pass lets every element claim its own slot before the second lets the rest search
  // elsewhere, so none takes a buffer another could keep in place. If the document holds B in slot
  // 0 and a noted A in slot 1, restoring A, B finds nothing in the first pass and gives {1, 0, −1}
  // in the second.
  for (int pass = 0; pass < 2; ++pass) {
    for (int i = 0; i < state.count; ++i) {
      const StoredElement& stored = state.elements[i];
      if (!IsGeneratorKind(stored.kind) || source[i] >= 0)
        continue;
      for (int slot = 0; slot < MaxElements; ++slot) {
        // The first pass skips every slot but i, the second skips only i.
        if ((pass == 0) != (slot == i) || !holdsRendering(slot, stored))
          continue;
        source[i] = slot;
        taken[slot] = true;
        break;
      }
    }
  }
  return source;
}

// Exchanges the buffers so that every kept rendering lands in its element's slot; the other buffers
// go to the other slots, in slot order. Every buffer stays with the document.
void MoveKeptRenderings(SoundDocument& document, const std::array<int, MaxElements>& source) {
  // All buffers are taken out first, so that assigning one slot cannot free a buffer another slot
  // is waiting for.
  std::array<std::unique_ptr<int16_t[]>, MaxElements> buffers;
  for (int slot = 0; slot < MaxElements; ++slot)
    buffers[slot] = std::move(document.elements[slot].samples);
  for (int slot = 0; slot < MaxElements; ++slot) {
    if (source[slot] >= 0)
      document.elements[slot].samples = std::move(buffers[source[slot]]);
  }
  // With source {1, −1, −1}, slot 0 has taken buffer 1, so slot 1 gets buffer 0 and slot 2 gets
  // buffer 2. Filling low slots first leaves a missing buffer, if there is one, to a slot past the
  // restored count.
  for (int slot = 0; slot < MaxElements; ++slot) {
    if (source[slot] >= 0)
      continue;
    for (auto& buffer : buffers) {
      if (buffer) {
        document.elements[slot].samples = std::move(buffer);
        break;
      }
    }
  }
}

void PutElement(const StoredElement& stored, bool renderingKept, SoundElement& element) {
  element.kind = stored.kind;
  element.muted = stored.muted;
  element.start = stored.start;
  element.row = stored.row;
  element.length = stored.length;
  element.params = stored.params;
  element.selected = stored.selected;
  element.lockedSliders = stored.lockedSliders;
  // As after a load: everything but a kept rendering is marked, which the render driver honours for
  // generators and passes over for samples and effects.
  element.needsRender = !renderingKept;
  // Copied rather than shared, so later edits to the document's buffer cannot reach the block that
  // the states hold.
  if (stored.kind == Sample && stored.samples)
    std::copy(stored.samples->begin(), stored.samples->end(), element.samples.get());
}

void RememberSelection(DocumentState& state, const DocumentState& now) {
  for (int i = 0; i < MaxElements; ++i) {
    state.elements[i].selected = now.elements[i].selected;
    state.elements[i].lockedSliders = now.elements[i].lockedSliders;
  }
  state.currentElement = now.currentElement;
}

void DropOldestStates(UndoHistory& history, std::size_t count) {
  // Capped so that the present state and those still to be redone stay: with present at 3, a count
  // of 5 drops three states and leaves present at 0.
  count = std::min(count, history.present);
  history.states.erase(history.states.begin(), history.states.begin() + static_cast<std::ptrdiff_t>(count));
  history.present -= count;
}

void KeepWithinLimits(UndoHistory& history) {
  // Needs at least one state, or the subtraction would wrap. 500 steps are 501 states.
  const std::size_t steps = history.states.size() - 1;
  if (steps > static_cast<std::size_t>(MaxUndoSteps))
    DropOldestStates(history, steps - MaxUndoSteps);
  // Measured again after each drop, because a dropped state frees only the blocks that no later
  // state shares. The present state stays even when it exceeds the budget alone.
  while (history.present > 0 && HistoryBytes(history) > UndoMemoryBudget)
    DropOldestStates(history, 1);
}

}  // namespace

DocumentState CaptureDocument(const SoundDocument& document, const DocumentState* previous) {
  DocumentState state;
  // Keeps the loop below inside the arrays whatever the document's count is.
  state.count = std::clamp(document.count, 0, MaxElements);
  state.currentElement = document.CurrentElement;
  state.stem = document.stem;
  for (int i = 0; i < state.count; ++i) {
    const SoundElement& element = document.elements[i];
    StoredElement& stored = state.elements[i];
    stored.kind = element.kind;
    stored.muted = element.muted;
    stored.start = element.start;
    stored.row = element.row;
    stored.length = element.length;
    stored.params = element.params;
    stored.selected = element.selected;
    stored.lockedSliders = element.lockedSliders;
    if (element.kind == Sample)
      stored.samples = BlockOf(element.samples.get(), previous);
  }
  return state;
}

bool SameDocument(const DocumentState& a, const DocumentState& b) {
  if (a.count != b.count || a.stem != b.stem)
    return false;
  for (int i = 0; i < a.count; ++i) {
    const StoredElement& x = a.elements[i];
    const StoredElement& y = b.elements[i];
    if (!SameFields(x, y) || (x.kind == Sample && !SameSamples(x.samples, y.samples)))
      return false;
  }
  return true;
}

void NoteRenderings(KeptRenderings& renderings, const SoundDocument& document) {
  for (int slot = 0; slot < document.count; ++slot) {
    const SoundElement& element = document.elements[slot];
    // A buffer still waiting for its render does not match the element's fields, so it must not be
    // noted under them.
    if (!IsGeneratorKind(element.kind) || element.needsRender || !element.samples)
      continue;
    const int16_t* buffer = element.samples.get();
    // The buffer's own entry, or an empty one, or one whose buffer no slot holds any more.
    auto entry = std::find_if(renderings.begin(), renderings.end(),
                              [&](const KeptRendering& kept) { return kept.buffer == buffer; });
    if (entry == renderings.end()) {
      entry = std::find_if(renderings.begin(), renderings.end(), [&](const KeptRendering& kept) {
        return !kept.buffer ||
               std::none_of(document.elements.begin(), document.elements.end(),
                            [&](const SoundElement& e) { return e.samples.get() == kept.buffer; });
      });
    }
    if (entry == renderings.end())
      continue;
    *entry = {buffer, element.kind, element.length, element.params, Fingerprint(buffer, element.length)};
  }
}

bool RestoreDocument(SoundDocument& document, const DocumentState& state, const KeptRenderings* renderings) {
  // Buffers are secured before any field is written, so a failed allocation leaves no
  // half-restored document.
  for (int slot = 0; slot < state.count; ++slot) {
    if (!EnsureSampleBuffer(document, slot))
      return false;
  }
  // Must come before PutElement, which overwrites the fields that tell what each buffer holds; the
  // buffers move first too, since PutElement copies samples into the slot's final one.
  const std::array<int, MaxElements> source = RenderingsToKeep(document, state, renderings);
  MoveKeptRenderings(document, source);
  for (int slot = 0; slot < MaxElements; ++slot) {
    SoundElement& element = document.elements[slot];
    if (slot < state.count) {
      PutElement(state.elements[slot], source[slot] >= 0, element);
    } else {
      // The buffer of an unused slot stays, so a later restore can still find a noted rendering in
      // it.
      element.selected = false;
    }
  }
  document.count = state.count;
  document.CurrentElement = state.currentElement;
  document.stem = state.stem;
  document.mixStale = true;
  RebuildOrder(document);
  return true;
}

void ResetHistory(UndoHistory& history, const SoundDocument& document) {
  history.states.clear();
  history.states.push_back(CaptureDocument(document));
  history.present = 0;
}

bool RecordChange(UndoHistory& history, const SoundDocument& document) {
  if (history.states.empty())
    ResetHistory(history, document);
  // Valid only until push_back below, which may move the states; passing it to the capture lets
  // unchanged samples share their blocks.
  DocumentState& present = history.states[history.present];
  DocumentState now = CaptureDocument(document, &present);
  if (SameDocument(now, present)) {
    RememberSelection(present, now);
    return false;
  }
  // With five states and present at 2, this leaves three; the new one becomes the fourth and
  // present 3.
  history.states.resize(history.present + 1);
  history.states.push_back(std::move(now));
  ++history.present;
  KeepWithinLimits(history);
  return true;
}

bool CanUndo(const UndoHistory& history) {
  return history.present > 0;
}

bool CanRedo(const UndoHistory& history) {
  // Adding on the left avoids a wrap when there are no states: 1 < 0 is simply false.
  return history.present + 1 < history.states.size();
}

// The index has moved once this returns, so the document must be restored to match before the next
// RecordChange. The pointer lasts only until the states change.
const DocumentState* StepBack(UndoHistory& history) {
  if (!CanUndo(history))
    return nullptr;
  --history.present;
  return &history.states[history.present];
}

const DocumentState* StepForward(UndoHistory& history) {
  if (!CanRedo(history))
    return nullptr;
  ++history.present;
  return &history.states[history.present];
}

const DocumentState& PresentState(const UndoHistory& history) {
  return history.states[history.present];
}

std::size_t HistoryBytes(const UndoHistory& history) {
  std::size_t bytes = history.states.capacity() * sizeof(DocumentState);
  std::vector<const std::vector<int16_t>*> blocks;
  for (const DocumentState& state : history.states) {
    bytes += state.stem.capacity();
    for (const StoredElement& element : state.elements) {
      if (element.samples)
        blocks.push_back(element.samples.get());
    }
  }
  // Sorting brings equal pointers together for unique, so a block shared by ten states counts
  // once.
  std::sort(blocks.begin(), blocks.end());
  blocks.erase(std::unique(blocks.begin(), blocks.end()), blocks.end());
  for (const std::vector<int16_t>* block : blocks)
    bytes += block->size() * sizeof(int16_t) + BlockOverheadBytes;
  return bytes;
}

}  // namespace korvane
