// The values a Swing layer derives from its five parameters and the render length, before any draw.
#pragma once

#include "document/sound_document.h"

namespace korvane {

enum class SwingLayer { A, B };

struct SwingLayerPlan {
  bool enabled = false;         // layer B is off when its gain parameter is 0, and then makes no draws
  double base = 0;              // lowest pitch index of the band (thousandths of an octave)
  double spread = 0;            // width of the band in pitch-index steps
  int grainCount = 0;           // grains drawn, skipped ones included
  double startWindow = 0;       // grains start in 0 … startWindow samples
  int spectralSplit = 0;        // where the loudness over pitch peaks, in curve entries
  double spectralExponent = 0;  // how narrow that peak is
  int timeSplit = 0;            // where the cloud is loudest over time, in curve entries
  double gain = 0;
};

constexpr double SwingTimeExponent = 2;
// Pitch index of about 8780 Hz: grains drawn at or above it are skipped.
constexpr int SwingHighestGrainPitch = 13100;

SwingLayerPlan PlanSwingLayer(const ElementParams& params, SwingLayer layer, int renderLength);

}  // namespace korvane
