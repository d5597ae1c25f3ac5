/*
 * Checks the per-kind tables: the parameters a new element starts with, and the names its sliders
 * carry. Expected defaults are written out as full rows and compared with what ApplyKindDefaults
 * leaves, both through a document slot and on a bare element. The names are checked by deriving
 * each machine name from the shown one, so a renamed slider fails until both names agree again.
 */
#include "document/kinds.h"

#include <gtest/gtest.h>

#include <cctype>
#include <set>
#include <string>

namespace korvane {
namespace {

// One kind with the complete parameter row expected after its defaults are applied, including the
// zeros.
struct DefaultsCase {
  int kind;
  ElementParams expected;
};

// The rows a new element of each kind starts with, after AddElement set p0 = 170000 and p1 = 0.
const DefaultsCase kDefaults[] = {
    {Swing, {170000, 0, 47000, 110000, 24000, 96000, 100000, 38000, 14000, 18000, 45000, 100000, 100000, 0}},
    {Explosion, {170000, 0, 12000, 190000, 10000, 20000, 0, 20000, 100000, 0, 0, 0, 0, 0}},
    {Magic, {50000, 0, 59000, 7000, 74000, 60000, 0, 0, 0, 0, 0, 0, 0, 0}},
    {Wood, {170000, 0, 0, 58000, 120000, 74000, 200000, 160000, 0, 0, 0, 0, 0, 0}},
    {Metal, {170000, 0, 110000, 80000, 46000, 19000, 0, 20000, 57000, 130000, 0, 190000, 0, 4000}},
    {Electric, {170000, 0, 20000, 45000, 55000, 190000, 46000, 0, 14000, 4000, 7000, 129000, 10000, 200000}},
    {Fire, {170000, 0, 0, 45000, 16000, 78000, 22000, 34000, 184000, 38000, 17000, 170000, 0, 0}},
    {Vol, {100000, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    {Rv, {16000, 12000, 100000, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    {Eq,
     {100000, 100000, 100000, 100000, 100000, 100000, 100000, 100000, 100000, 100000, 100000, 100000, 100000,
      100000}},
};

// Runs the real sequence, AddElement and then ApplyKindDefaults. Magic, Vol, Rv and Eq replace the
// 170000 in p0, while the other kinds in the table keep it.
TEST(ApplyKindDefaults, NewElementOfEachKindGetsItsRow) {
  for (const DefaultsCase& c : kDefaults) {
    SoundDocument document;
    AddElement(document, c.kind, 120, 60);
    ApplyKindDefaults(document, 0);
    EXPECT_EQ(document.elements[0].params, c.expected) << "kind " << c.kind;
  }
}

TEST(ApplyKindDefaults, ClearsEarlierValuesAndTouchesNothingButTheParameters) {
  for (const DefaultsCase& c : kDefaults) {
    SoundElement element;
    element.kind = static_cast<uint8_t>(c.kind);
    // The filler would survive in any parameter the defaults skip. p0 and p1 are then set as
    // AddElement leaves them, because most rows expect those two unchanged.
    element.params.fill(123456);
    element.params[0] = 170000;
    element.params[1] = 0;
    element.start = 33;
    element.row = 45;
    element.length = 144;
    element.muted = 1;
    element.selected = true;
    element.needsRender = false;
    ApplyKindDefaults(element);
    EXPECT_EQ(element.params, c.expected) << "kind " << c.kind << ": blank cells end at 0";
    EXPECT_EQ(element.start, 33);
    EXPECT_EQ(element.row, 45);
    EXPECT_EQ(element.length, 144);
    EXPECT_EQ(element.muted, 1);
    EXPECT_TRUE(element.selected);
    EXPECT_FALSE(element.needsRender) << "the caller marks the element for rendering";
  }
}

// Sample has no defaults of its own: p0 and p1 keep their 9 and p2 to p13 become 0.
TEST(ApplyKindDefaults, KindsWithoutARowOnlyClearTheKindParameters) {
  SoundElement sample;
  sample.kind = Sample;
  sample.params.fill(9);
  ApplyKindDefaults(sample);
  EXPECT_EQ(sample.params, (ElementParams{9, 9, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
}

// What a tooltip shows and what a program reads must name the same role: the machine name is the
// shown name in lower case, every run of other characters one "_".
std::string MachineNameOf(const std::string& name) {
  // "Low Cut (Hz)" becomes "low_cut_hz_": the space and the bracket share one underscore, and the
  // closing bracket leaves one at the end. Other characters at the start are dropped, because
  // nothing has been written yet.
  std::string machine;
  for (char c : name) {
    // The cast is needed because isalnum and tolower are undefined for negative char values.
    if (std::isalnum(static_cast<unsigned char>(c))) {
      machine += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    } else if (!machine.empty() && machine.back() != '_') {
      machine += '_';
    }
  }
  return machine;
}

// What programs address a role by: the volume and the seed of every generator by the same names.
std::string ExpectedMachineName(int kind, int slot, const char* name) {
  // Slots 0 and 1 of a generator skip the derivation, so their shown names may differ from kind to
  // kind.
  if (IsGeneratorKind(kind) && slot < 2)
    return slot == 0 ? "volume" : "seed";
  return MachineNameOf(name);
}

TEST(KindTable, EveryShownSliderHasOneRoleAndNoHiddenSliderHasOne) {
  for (int kind = 0; kind < KindCount; ++kind) {
    const KindInfo& info = Kinds[kind];
    SCOPED_TRACE(info.name);
    EXPECT_EQ(MachineNameOf(info.name), info.machineName);
    std::set<std::string> machineNames;
    for (int slot = 0; slot < ParameterSlots; ++slot) {
      const ParameterRole& role = info.roles[slot];
      // Sliders fill the slots from p0 without gaps. From sliderCount on, a role must have no
      // name.
      if (slot >= info.sliderCount) {
        EXPECT_EQ(role.name, nullptr) << "p" << slot;
        continue;
      }
      // Both pointers are asserted because the comparison below builds strings from them, which is
      // undefined for null.
      ASSERT_NE(role.name, nullptr) << "p" << slot;
      ASSERT_NE(role.machineName, nullptr) << "p" << slot;
      EXPECT_EQ(ExpectedMachineName(kind, slot, role.name), role.machineName) << "p" << slot;
      // insert reports false for a name already in the set, which is how two sliders of one kind
      // with the same machine name are caught.
      EXPECT_TRUE(machineNames.insert(role.machineName).second) << "two sliders named " << role.machineName;
    }
  }
}

}  // namespace
}  // namespace korvane
