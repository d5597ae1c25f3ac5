// The benchmarks' table of sounds: one generator element of every kind at its default length and
// at its heaviest, and each effect over a long element. The render benchmark times their renders, the
// play-on-change benchmark the time from a slider's release to the first sample handed to the device.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "document/kinds.h"

namespace korvane {

struct RenderCase {
  const char* name;
  int kind;
  int length;                                      // timeline pixels; 800 is the whole output
  std::vector<std::pair<int, int32_t>> overrides;  // parameter index, value
  int effectKind = 0;  // non-zero: time the mix pass of this effect placed above the element
};

inline const RenderCase RenderCases[] = {
    {"Swing/default", Swing, 144, {}},
    {"Swing/heavy", Swing, 800, {{3, 200000}, {8, 200000}}},
    {"Explosion/default", Explosion, 144, {}},
    {"Explosion/heavy", Explosion, 800, {{3, 200000}, {8, 200000}}},
    {"Magic/default", Magic, 144, {}},
    {"Magic/heavy", Magic, 800, {{3, 200000}, {4, 200000}, {5, 200000}}},
    {"Wood/default", Wood, 144, {}},
    {"Wood/heavy", Wood, 800, {{4, 200000}, {7, 200000}}},
    {"Metal/default", Metal, 144, {}},
    {"Metal/heavy-rattle", Metal, 800, {{8, 200000}, {10, 100000}, {11, 200000}}},
    {"Electric/default", Electric, 144, {}},
    {"Electric/heavy", Electric, 800, {{5, 200000}, {8, 200000}, {11, 200000}}},
    {"Fire/default", Fire, 144, {}},
    {"Fire/heavy-crackle", Fire, 800, {{5, 200000}, {8, 200000}, {11, 200000}, {12, 200000}}},
    {"Vol/above-long-swing", Swing, 800, {}, Vol},
    {"Rv/above-long-swing", Swing, 800, {}, Rv},
    {"Eq/above-long-swing", Swing, 800, {}, Eq},
};

}  // namespace korvane
