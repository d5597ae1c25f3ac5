/*
 * Turns a policy record into a flat list of name and number pairs, so that a caller can print or
 * compare the thresholds without knowing the record's fields. The values come from the record
 * passed in, not from FastPolicy itself, and the list is a copy that keeps no tie to that record.
 */
#include "engine/fast/fast_policy.h"

namespace korvane {

// The rows are written by hand and nothing ties them to the struct: a field added to
// FastPathPolicy without a row here still compiles and is simply absent from the list. Each name
// is a string literal, so the pointers stay valid after the vector is gone.
std::vector<PolicyValue> PolicyValues(const FastPathPolicy& policy) {
  // Braces refuse a narrowing conversion, so boundaryStateBytes, a size_t, needs its cast to
  // int64_t; the int fields would widen without one. Its default of 32 << 20 comes out as
  // 33554432. Rows follow the order of the struct's declarations, which the header promises to
  // callers, so a new one belongs at its field's place rather than at the end.
  return {
      {"stepsWorthThreads", static_cast<int64_t>(policy.stepsWorthThreads)},
      {"typicalGrainSteps", static_cast<int64_t>(policy.typicalGrainSteps)},
      {"eagerFlushGrains", static_cast<int64_t>(policy.eagerFlushGrains)},
      {"heavyEntriesWorthThreads", static_cast<int64_t>(policy.heavyEntriesWorthThreads)},
      {"partialStepsWorthThreads", static_cast<int64_t>(policy.partialStepsWorthThreads)},
      {"sparkleStepsBeforeThreads", static_cast<int64_t>(policy.sparkleStepsBeforeThreads)},
      {"mostThreads", static_cast<int64_t>(policy.mostThreads)},
      {"orderedBlockLength", static_cast<int64_t>(policy.orderedBlockLength)},
      {"orderedBlockSpan", static_cast<int64_t>(policy.orderedBlockSpan)},
      {"ownersOrderedWorkers", static_cast<int64_t>(policy.ownersOrderedWorkers)},
      {"loneWindowLength", static_cast<int64_t>(policy.loneWindowLength)},
      {"loneRingRows", static_cast<int64_t>(policy.loneRingRows)},
      {"loneSegmentLanes", static_cast<int64_t>(policy.loneSegmentLanes)},
      {"sharedWindowLength", static_cast<int64_t>(policy.sharedWindowLength)},
      {"sharedWindowRangeLength", static_cast<int64_t>(policy.sharedWindowRangeLength)},
      {"sharedRingRows", static_cast<int64_t>(policy.sharedRingRows)},
      {"sharedSegmentLanes", static_cast<int64_t>(policy.sharedSegmentLanes)},
      {"ownedWindowLength", static_cast<int64_t>(policy.ownedWindowLength)},
      {"ownedRingRows", static_cast<int64_t>(policy.ownedRingRows)},
      {"grainsPerEndsClaim", static_cast<int64_t>(policy.grainsPerEndsClaim)},
      {"ownedListLength", static_cast<int64_t>(policy.ownedListLength)},
      {"boundaryStateBytes", static_cast<int64_t>(policy.boundaryStateBytes)},
      {"stepsPerEntering", static_cast<int64_t>(policy.stepsPerEntering)},
      {"grainQueueCapacity", static_cast<int64_t>(policy.grainQueueCapacity)},
      {"queuedAhead", static_cast<int64_t>(policy.queuedAhead)},
      {"passRangeLength", static_cast<int64_t>(policy.passRangeLength)},
      {"echoRangeLength", static_cast<int64_t>(policy.echoRangeLength)},
      {"framesPerClaim", static_cast<int64_t>(policy.framesPerClaim)},
      {"mostRememberedCurves", static_cast<int64_t>(policy.mostRememberedCurves)},
      {"sparkleRangeLength", static_cast<int64_t>(policy.sparkleRangeLength)},
      {"partialWindowLength", static_cast<int64_t>(policy.partialWindowLength)},
      {"partialRangeLength", static_cast<int64_t>(policy.partialRangeLength)},
      {"mostSpins", static_cast<int64_t>(policy.mostSpins)},
      {"fewestSpins", static_cast<int64_t>(policy.fewestSpins)},
  };
}

}  // namespace korvane
