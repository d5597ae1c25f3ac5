// A parameter file loaded in place of the composition: any bytes, into an empty document and into one
// with work in it.
#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_target.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  static korvane::support::FileReaderChecker& checker = korvane::fuzz::ProcessChecker("replace", ".krva");
  korvane::fuzz::StopOnFault("replace load", checker.ParameterFileReplace(data, size));
  return 0;
}
