// Electric: zaps and crackling discharges. A regular series of hits strikes a bank of modes that
// moves from a start setting to an end setting; random boosts of single modes and notches in the low
// frequencies roughen the spectrum.
#pragma once

#include "document/sound_document.h"
#include "engine/engine.h"
#include "generators/mode_bank.h"

namespace korvane {

// What the element's parameters make of the render.
struct ElectricPlan {
  ModeBank bank;
  int hitSpacing = 0;  // samples between hits
  int hitCount = 0;
  int boostSparsity = 0;  // about one mode in this many is boosted; 0: no boosts
  double boostSize = 0;   // a boosted mode is raised by a factor 1 … 1 + boostSize
  double notchMix = 0;    // 0 … 1; 0 switches the notches off
  double notchExponent = 0;
};

ElectricPlan PlanElectric(const Tables& tables, const ElementParams& params, int renderLength);

// Fills engine.comb, indexed by frequency (about 58.6 Hz an entry): 1.0 everywhere when the notches
// are off, without a draw; otherwise five random bumps (five draws) turned into notches.
void BuildNotchComb(Engine& engine, const ElectricPlan& plan);

}  // namespace korvane
