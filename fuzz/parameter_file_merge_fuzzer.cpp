// A parameter file dropped on the canvas and merged into the composition: any bytes, into tables with
// one or two elements (so rows are nudged and free slots reused) and into a full one.
#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_target.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  static korvane::support::FileReaderChecker& checker = korvane::fuzz::ProcessChecker("merge", ".krva");
  korvane::fuzz::StopOnFault("merge", checker.ParameterFileMerge(data, size));
  return 0;
}
