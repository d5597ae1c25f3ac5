#include "document/kinds.h"

namespace korvane {

namespace {

// p2 … p13 of a new element of each kind; p0 and p1 stay as the caller set them unless noted below.
constexpr int32_t DefaultsFromP2[KindCount][ParameterSlots - 2] = {
    /* Sample   */ {},
    /* Swing    */ {47000, 110000, 24000, 96000, 100000, 38000, 14000, 18000, 45000, 100000, 100000, 0},
    /* Explosion*/ {12000, 190000, 10000, 20000, 0, 20000, 100000, 0, 0, 0, 0, 0},
    /* Magic    */ {59000, 7000, 74000, 60000, 0, 0, 0, 0, 0, 0, 0, 0},
    /* Wood     */ {0, 58000, 120000, 74000, 200000, 160000, 0, 0, 0, 0, 0, 0},
    /* Metal    */ {110000, 80000, 46000, 19000, 0, 20000, 57000, 130000, 0, 190000, 0, 4000},
    /* Electric */ {20000, 45000, 55000, 190000, 46000, 0, 14000, 4000, 7000, 129000, 10000, 200000},
    /* Fire     */ {0, 45000, 16000, 78000, 22000, 34000, 184000, 38000, 17000, 170000, 0, 0},
    /* Vol      */ {},
    /* Rv       */ {100000},
    /* Eq       */ {100000, 100000, 100000, 100000, 100000, 100000, 100000, 100000, 100000, 100000, 100000, 100000},
};

}  // namespace

void ApplyKindDefaults(SoundElement& element) {
  ElementParams& p = element.params;
  for (int i = 2; i < ParameterSlots; ++i) p[i] = 0;
  const int kind = element.kind;
  if (kind < Swing || kind > Eq) return;
  for (int i = 2; i < ParameterSlots; ++i) p[i] = DefaultsFromP2[kind][i - 2];
  switch (kind) {
    case Magic: p[0] = 50000; break;
    case Vol: p[0] = 100000; break;
    case Rv: p[0] = 16000; p[1] = 12000; break;
    case Eq: p[0] = 100000; p[1] = 100000; break;
    default: break;
  }
}

void ApplyKindDefaults(SoundDocument& document, int slot) {
  if (slot < 0 || slot >= MaxElements) return;
  ApplyKindDefaults(document.elements[slot]);
}

}  // namespace korvane
