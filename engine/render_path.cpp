// The one place where a render's path is chosen: every operation of the seam runs its reference form
// here, in the order the procedures are written in, or hands the work to the fast path.
#include "engine/render_path.h"

#include <memory>

#include "document/kinds.h"
#include "engine/fast/fast_path.h"
#include "engine/fast/worker_pool.h"
#include "engine/render.h"
#include "engine/volume_reverb.h"

namespace korvane {

void UseFastPath(Engine& engine, const FastPathOptions& options) {
  // The engine owns the path through its unique_ptr, so a second call destroys the path that was
  // there, with whatever it held.
  engine.fast = std::make_unique<FastPath>(options);
}

void UseReferencePath(Engine& engine) {
  engine.fast.reset();
}

bool OnFastPath(const Engine& engine) {
  return engine.fast != nullptr;
}

int MachineThreadCount() {
  return DefaultThreadCount();
}

void ForEachRange(Engine& engine, int from, int to, const RangeWork& work, RangeCost cost) {
  if (engine.fast) {
    ForEachRangeSideBySide(*engine.fast, from, to, work, cost == RangeCost::Heavy);
    return;
  }
  // Runs once even when from equals to, so work must accept an empty range.
  work(0, from, to);
}

double PeakOver(Engine& engine, int from, int to, double floor) {
  if (engine.fast)
    return PeakSideBySide(*engine.fast, engine.mixBuffer.data(), from, to, floor);
  return LargestMagnitude(engine.mixBuffer.data(), from, to, floor);
}

void GenerateElement(Engine& engine, const SoundElement& element) {
  // The kind is checked before it serves as an index into the generator tables and Kinds.
  if (!IsKnownKind(element.kind))
    return;
  const GenerateFunction generate = engine.generators.generate[element.kind];
  if (!generate)
    return;
  if (!engine.fast) {
    generate(engine, element);
    return;
  }
  // A kind with no side-by-side form hands over its ordinary generator, so that entry may stay
  // empty.
  const GenerateFunction sideBySide = engine.generators.generateSideBySide[element.kind];
  GenerateSideBySide(*engine.fast, engine, element, sideBySide ? sideBySide : generate,
                     Kinds[element.kind].batchesGrains);
}

// On the reference path the answer is false without a further call, so the caller runs the grain
// at once and the additions stay in program order.
bool QueueGrain(Engine& engine, int offset, double amplitude, int drivenSteps, double quietLevel, int steps) {
  return engine.fast &&
         QueueGrainSideBySide(*engine.fast, engine, offset, amplitude, drivenSteps, quietLevel, steps);
}

void FlushGrains(Engine& engine) {
  if (engine.fast)
    FlushGrainsSideBySide(*engine.fast, engine);
}

PowersFunction PowersOnPath(const Engine& engine) {
  return engine.fast ? PowersOf : PowersOneByOne;
}

void BuildHitCurve(Engine& engine, CurveShape shape, EnvelopeCurve& curve, int split, double exponent) {
  if (engine.fast) {
    BuildHitCurveRemembered(*engine.fast, shape, curve, split, exponent);
    return;
  }
  if (shape == CurveShape::Bell)
    BuildBellCurve(curve, split, exponent);
  else
    BuildPeakCurve(curve, split, exponent);
}

void AddEchoes(Engine& engine, int span, int taps) {
  if (engine.fast) {
    AddEchoesSideBySide(*engine.fast, engine, span, taps);
    return;
  }
  // Taps overlap in the mix and floating-point sums depend on their order, so t must ascend. Both
  // tables need at least taps entries: with 3 early and 40 late echoes ApplyReverb asks for 40.
  for (int t = 0; t < taps; ++t)
    AddTap(engine, span, engine.tapOffsets[t], engine.tapTable[t]);
}

void ForEachKeptFrame(Engine& engine, const EqBinGains& gains, const KeptFrameWork& work) {
  if (engine.fast) {
    ForEachKeptFrameSideBySide(*engine.fast, engine, gains, work);
    return;
  }
  EqFrame frame;
  // One buffer serves all frames, so the pointer given to work holds this frame's samples only
  // until work returns; anything needed longer must be copied.
  std::array<double, EqKeptCount> kept;
  for (int index = 0; index < EqFrameCount; ++index) {
    ReadEqFrame(engine, index, frame);
    EqKeptSamples(gains, frame, kept.data());
    work(index, kept.data());
  }
}

}  // namespace korvane
