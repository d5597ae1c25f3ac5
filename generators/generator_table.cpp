/*
 * Maps each sound kind to the function that renders it, and Magic and Metal also to their
 * side-by-side forms.
 */
#include "generators/generators.h"

#include "generators/fast/side_by_side.h"

namespace korvane {

namespace {

void GenerateFireWithCrackle(Engine& engine, const SoundElement& element) {
  GenerateFire(engine, element);
  GenerateFireCrackle(engine, element);
}

// Filled in at compile time; a kind given no side-by-side entry here keeps the default that
// GeneratorTable itself sets.
constexpr GeneratorTable Generators = [] {
  GeneratorTable table;
  table.generate[Swing] = GenerateSwing;
  table.generate[Explosion] = GenerateExplosion;
  table.generate[Magic] = GenerateMagic;
  table.generate[Wood] = GenerateWood;
  table.generate[Metal] = GenerateMetal;
  table.generate[Electric] = GenerateElectric;
  table.generate[Fire] = GenerateFireWithCrackle;
  table.generateSideBySide[Magic] = GenerateMagicSideBySide;
  table.generateSideBySide[Metal] = GenerateMetalSideBySide;
  return table;
}();

}  // namespace

const GeneratorTable& KindGenerators() {
  return Generators;
}

}  // namespace korvane
