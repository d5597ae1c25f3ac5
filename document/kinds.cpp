/*
 * Looks up an element's starting parameters and length in the kind table, with a fallback for
 * kinds outside it.
 */
#include "document/kinds.h"

namespace korvane {

namespace {

constexpr int FirstKindParameter = 2;  // p0 and p1 are the volume and the seed of most kinds
constexpr int32_t UnknownKindLength = kind_table::LongLength;

}  // namespace

void ApplyKindDefaults(SoundElement& element) {
  ElementParams& params = element.params;
  for (int i = FirstKindParameter; i < ParameterSlots; ++i)
    params[i] = 0;
  if (!IsKnownKind(element.kind))
    return;
  const ElementParams& defaults = Kinds[element.kind].defaults;
  // Starts at 0 because some kinds set p0 or p1 too: Magic writes 50000 to p0 and keeps p1.
  for (int i = 0; i < ParameterSlots; ++i) {
    if (defaults[i] != KeptByDefaults)
      params[i] = defaults[i];
  }
}

void ApplyKindDefaults(SoundDocument& document, int slot) {
  // A slot out of range changes nothing.
  if (slot < 0 || slot >= MaxElements)
    return;
  ApplyKindDefaults(document.elements[slot]);
}

int32_t NewElementLength(int kind) {
  return IsKnownKind(kind) ? Kinds[kind].newLength : UnknownKindLength;
}

}  // namespace korvane
