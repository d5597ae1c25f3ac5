// What the local refinement moves: the sliders, starts and lengths of a composition, each mapped onto
// 0 … 1 for the optimiser and back to the whole values a parameter file holds.
#pragma once

#include <cstdint>
#include <vector>

#include "match/composition.h"

namespace korvane {

constexpr int StartSlot = -1, LengthSlot = -2;

struct Variable {
  int element;
  int slot;  // a parameter, or StartSlot / LengthSlot
};

// What the optimiser may move: every slider that shapes the sound (a generator's seed has no
// neighbourhood and is tried apart), the timing, and the volumes where elements are mixed together.
std::vector<Variable> FreeVariables(const Composition& composition);

int32_t& FieldOf(Composition& composition, const Variable& variable);
std::vector<double> Encode(const Composition& composition, const std::vector<Variable>& variables);
// Sets the variables of the composition from x (each limited to 0 … 1), rounded to whole values.
void Decode(const double* x, const std::vector<Variable>& variables, Composition& composition);

}  // namespace korvane
