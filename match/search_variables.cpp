/*
 * Translates between a composition's whole-number fields and the coordinates from 0 to 1 that the
 * optimiser moves. FreeVariables picks the fields, Encode gives the starting point and Decode
 * writes a point back. All must be used with the same variable list, since a coordinate is known
 * only by its place in it.
 */
#include "match/search_variables.h"

#include <algorithm>
#include <cmath>

#include "document/sound_document.h"

namespace korvane {

namespace {

// Both ends are included; a last below first adds nothing.
void AddParameters(std::vector<Variable>& variables, int element, int first, int last) {
  for (int slot = first; slot <= last; ++slot)
    variables.push_back({element, slot});
}

struct Range {
  double lowest, highest;
};

// A length starts at 1, so no decoded element is empty.
Range RangeOf(const Variable& variable) {
  if (variable.slot == StartSlot)
    return {0, MaxElementStart};
  if (variable.slot == LengthSlot)
    return {1, MaxElementLength};
  return {0, ParamMaximum};
}

}  // namespace

// A generator's params[1], its seed, is never free. A lone generator with 6 visible sliders gives
// slots 2 to 5 and its length, 5 variables; beside another generator it also gets slot 0 and its
// start, so 7.
std::vector<Variable> FreeVariables(const Composition& composition) {
  std::vector<Variable> variables;
  int generators = 0;
  for (int i = 0; i < composition.count; ++i)
    generators += IsGeneratorKind(composition.elements[static_cast<std::size_t>(i)].kind);
  for (int i = 0; i < composition.count; ++i) {
    const int kind = composition.elements[static_cast<std::size_t>(i)].kind;
    const int sliders = VisibleParameterCount(kind);
    if (IsGeneratorKind(kind)) {
      if (generators > 1) {
        variables.push_back({i, 0});
        variables.push_back({i, StartSlot});
      }
      AddParameters(variables, i, 2, sliders - 1);
      variables.push_back({i, LengthSlot});
    } else if (kind == Vol) {
      AddParameters(variables, i, 0, sliders - 1);
      variables.push_back({i, StartSlot});
      variables.push_back({i, LengthSlot});
    } else if (kind == Rv) {
      AddParameters(variables, i, 0, sliders - 1);
      variables.push_back({i, LengthSlot});
    } else if (kind == Eq) {
      AddParameters(variables, i, 0, sliders - 1);
    }
  }
  return variables;
}

// Returns a reference into the composition, for reading and writing; Encode therefore works on a
// copy of its constant argument.
int32_t& FieldOf(Composition& composition, const Variable& variable) {
  ElementFields& element = composition.elements[static_cast<std::size_t>(variable.element)];
  if (variable.slot == StartSlot)
    return element.start;
  if (variable.slot == LengthSlot)
    return element.length;
  return element.params[static_cast<std::size_t>(variable.slot)];
}

std::vector<double> Encode(const Composition& composition, const std::vector<Variable>& variables) {
  std::vector<double> x;
  Composition copy = composition;
  for (const Variable& variable : variables) {
    const Range range = RangeOf(variable);
    x.push_back(
        std::clamp((FieldOf(copy, variable) - range.lowest) / (range.highest - range.lowest), 0.0, 1.0));
  }
  return x;
}

// Changes only the listed fields, rounded to whole values, so nearby points can decode to the same
// composition.
void Decode(const double* x, const std::vector<Variable>& variables, Composition& composition) {
  for (std::size_t v = 0; v < variables.size(); ++v) {
    const Range range = RangeOf(variables[v]);
    const double value = range.lowest + std::clamp(x[v], 0.0, 1.0) * (range.highest - range.lowest);
    FieldOf(composition, variables[v]) = static_cast<int32_t>(std::lround(value));
  }
}

}  // namespace korvane
