// The seam of the fast path. The work of a render that can be shared out among threads and SIMD lanes
// goes through the operations below, and each says what it computes. On the reference path they do
// it in the order the procedures are written in, which is what defines the sound; on the fast path
// (engine/fast/) they do it side by side, with every mix entry receiving the same additions in the
// same order, so the samples are the reference's to the last bit. render_path.cpp is the one place
// that chooses between the two.
#pragma once

#include <functional>

#include "document/sound_document.h"
#include "engine/curves.h"
#include "engine/engine.h"
#include "engine/equaliser.h"
#include "engine/fast/fast_options.h"

namespace korvane {

// [SECTION] Choosing the path

// A fresh fast path with these options: threads, queues and scratch memory are made as it needs them.
void UseFastPath(Engine& engine, const FastPathOptions& options = {});
void UseReferencePath(Engine& engine);
bool OnFastPath(const Engine& engine);
// The threads a fast path made now would start for heavy work: the processors this process may use
// and other work leaves free, or KORVANE_THREADS. For callers that share out work of their own.
int MachineThreadCount();

// [SECTION] The render driver's passes

// Calls work(range, begin, end) for consecutive ranges that together cover from … to − 1, for a pass
// whose entries do not depend on one another; ranges are numbered from 0 in the order they lie in.
// The reference path makes one range of them all.
// Light work (a copy, a product, a knee) goes to threads only where the render has started them for
// heavier work; heavy work (a power function per entry) is worth starting them for.
using RangeWork = std::function<void(int range, int begin, int end)>;
enum class RangeCost { Light, Heavy };
void ForEachRange(Engine& engine, int from, int to, const RangeWork& work, RangeCost cost = RangeCost::Light);

// The largest |mixBuffer[i]| for i = from … to − 1, and at least `floor`.
double PeakOver(Engine& engine, int from, int to, double floor);

// How this path raises many values to one exponent: one after the other (PowersOneByOne), or
// several at a time (PowersOf), the same bits either way.
PowersFunction PowersOnPath(const Engine& engine);

// [SECTION] Generators and their grains

// Runs the generator of the element's kind from engine.generators, as the render pass does: its
// lengths must be set and the mix cleared.
void GenerateElement(Engine& engine, const SoundElement& element);

// Offers the grain in engine.grain, as RunGrain was asked to run it for `steps` samples from offset
// on, to be run later in the same order as every other grain. False: the grain must be run now.
bool QueueGrain(Engine& engine, int offset, double amplitude, int drivenSteps, double quietLevel, int steps);
// Runs every queued grain. A generator that reads or writes the mix itself calls it first, so the
// additions keep their order.
void FlushGrains(Engine& engine);

// [SECTION] Curves

enum class CurveShape { Bell, Peak };

// BuildBellCurve or BuildPeakCurve of split and exponent into curve, for a generator that builds one
// for every hit. The fast path keeps the curves it has built, 256 powers each, and copies them.
void BuildHitCurve(Engine& engine, CurveShape shape, EnvelopeCurve& curve, int split, double exponent);

// [SECTION] Effects

// The reverb's echoes: for t = 0 … taps − 1 in turn, AddTap(span, tapOffsets[t], tapTable[t]).
void AddEchoes(Engine& engine, int span, int taps);

// Calls work(frame, kept) for every equaliser frame in ascending order, kept holding the samples
// EqFirstKept … EqLastKept of the frame's filtered inverse (EqKeptSamples).
using KeptFrameWork = std::function<void(int frame, const double* kept)>;
void ForEachKeptFrame(Engine& engine, const EqBinGains& gains, const KeptFrameWork& work);

}  // namespace korvane
