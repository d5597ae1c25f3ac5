// The one document: at most three sound elements on a two-second timeline, their processing order,
// the deferred-work flags and the path of the current parameter file.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

namespace korvane {

constexpr int MaxElements = 3;
constexpr double TimeUnit = 110.25;         // samples per timeline pixel: 2.5 ms at 44100 Hz
constexpr int OutputCapacity = 88200;       // two seconds at 44100 Hz, 800 timeline pixels
constexpr int ElementBufferLength = 90240;  // samples held by every element's buffer
constexpr int ParameterSlots = 14;          // p0 … p13
constexpr int ParamMaximum = 200000;        // top of the slider scale
constexpr int MaxElementLength = 800;       // timeline pixels: the whole output
constexpr int MaxElementStart = 799;
constexpr int TailSamples = 2000;        // a generator may write this far past its render length
constexpr int MinimumWorkLength = 6000;  // samples a generator's render clears, scans and stores at least

enum ElementKind : uint8_t {
  Sample = 0,
  Swing = 1,
  Explosion = 2,
  Magic = 3,
  Wood = 4,
  Metal = 5,
  Electric = 6,
  Fire = 7,
  Vol = 8,
  Rv = 9,
  Eq = 10,
};
constexpr int KindCount = 11;

inline bool IsGeneratorKind(int kind) {
  return kind >= Swing && kind <= Fire;
}
inline bool IsEffectKind(int kind) {
  return kind >= Vol && kind <= Eq;
}
// Sliders the parameter panel shows for a kind: p0 … p(count − 1), as the table of kinds
// (document/kinds.h) gives them. The others are stored but unused.
int VisibleParameterCount(int kind);

using ElementParams = std::array<int32_t, ParameterSlots>;

// An element as a parameter file stores it: a plain record, copied whole wherever an element's
// settings move to another slot.
struct ElementFields {
  uint8_t kind = Sample;
  uint8_t muted = 0;
  int32_t start = 0;   // timeline pixels; the first sample is trunc(start · TimeUnit)
  uint16_t row = 0;    // canvas pixels from the canvas top; sets the processing order only
  int32_t length = 0;  // timeline pixels
  ElementParams params{};
};

// A slot of the document: its fields, and beside them the slot's sample buffer and its flags. The
// buffer cannot be copied: it stays with its slot or is exchanged.
struct SoundElement : ElementFields {
  ElementFields& fields() { return *this; }
  const ElementFields& fields() const { return *this; }

  // ElementBufferLength samples once the slot was first used, null before. Buffers are exchanged
  // between slots, never freed while the document lives.
  std::unique_ptr<int16_t[]> samples;
  bool needsRender = false;
  bool selected = false;
  // The editor's locks, one bit a slider: variations leave a locked slider alone. Not a part of the
  // parameter file; it follows the element wherever the element moves.
  uint16_t lockedSliders = 0;
};

// Where an element stood when a drag began; the editor keeps these, DuplicateSelected reads them.
struct DragStart {
  int32_t start = 0;
  uint16_t row = 0;
};
using DragStarts = std::array<DragStart, MaxElements>;

// The editor's side of the redraws that some document operations end with. The sound core never
// draws; a document without an editor keeps the default, which does nothing.
class DocumentNotices {
 public:
  virtual ~DocumentNotices() = default;
  // DeleteSelected removed elements: compose the canvas, draw the panel, redraw and present.
  virtual void SelectionDeleted() {}
  // The text of the title bar changed (already shortened to what fits, see DocumentNameText).
  virtual void ShowDocumentName(const std::string& /*text*/) {}
  // A replace load succeeded: the waveform of the previous composition no longer belongs to it.
  virtual void ClearCanvasBackground() {}
};

struct SoundDocument {
  int32_t count = 0;
  std::array<SoundElement, MaxElements> elements;
  std::array<uint16_t, MaxElements> order{};  // first `count` entries: slots in processing order
  int32_t CurrentElement = 0;                 // slot the parameter panel edits; -1 = none
  bool mixStale = false;
  bool soloMode = false;
  std::string stem;  // path of the current parameter file without ".krva"
  DocumentNotices* notices = nullptr;
};

void AddElement(SoundDocument& document, int kind, int canvasX, int canvasY);
void DuplicateSelected(SoundDocument& document, const DragStarts& dragStarts);
void DeleteSelected(SoundDocument& document);
void ToggleMute(SoundDocument& document, int slot, bool extendToSelection);
void RebuildOrder(SoundDocument& document);
void DeselectAll(SoundDocument& document);
// Allocates the slot's zero-filled buffer if it has none. False only when memory ran out.
bool EnsureSampleBuffer(SoundDocument& document, int slot);

// Samples of a generated element that the mix reads:
// min(ElementBufferLength, trunc(max(MinimumWorkLength, length · TimeUnit + TailSamples))).
int GeneratedSampleSpan(int32_t length);

}  // namespace korvane
