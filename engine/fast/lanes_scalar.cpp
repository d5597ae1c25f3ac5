// The fast path's kernels in plain arithmetic, one grain a "register", four side by side: what the
// vector kernels are checked against, and what runs where neither instruction set is chosen.
#include <cmath>

namespace korvane {
namespace {

struct Isa {
  using Vector = double;
  static constexpr int Width = 1;
  static Vector Zero() { return 0.0; }
  static Vector Broadcast(double v) { return v; }
  static Vector Load(const double* p) { return *p; }
  static void Store(double* p, Vector v) { *p = v; }
  static Vector LoadUnaligned(const double* p) { return *p; }
  static void StoreUnaligned(double* p, Vector v) { *p = v; }
  static Vector Add(Vector a, Vector b) { return a + b; }
  static Vector Sub(Vector a, Vector b) { return a - b; }
  static Vector Mul(Vector a, Vector b) { return a * b; }
  // As maxpd: the second operand where either is NaN.
  static Vector Max(Vector a, Vector b) { return a > b ? a : b; }
  static Vector Magnitude(Vector v) { return std::fabs(v); }
  static Vector SelectNonNegative(Vector w, Vector a, Vector b, Vector zero) { return w >= zero ? a : b; }
  static unsigned LessMask(Vector a, Vector b) { return a < b ? 1u : 0u; }
  template <int Stride>
  static void StoreColumns(double* base, Vector v) {
    *base = v;
  }
};

}  // namespace
}  // namespace korvane

#define KORVANE_LANE_VECTORS 4
#include "engine/fast/grain_lanes.inc"

namespace korvane {

int RunGrainLanesScalar(LaneFeed& feed) {
  return RunLanes(feed);
}
int AdvanceGrainLanesScalar(GrainAdvance& advance) {
  return AdvanceLanes(advance);
}
void AddGrainRunsScalar(const RunAddition& addition) {
  AddRuns(addition);
}
void AddTapsScalar(const TapAddition& addition) {
  AddTaps(addition);
}
int GrainLaneCountScalar() {
  return Lanes;
}

}  // namespace korvane
