// A WAV file dropped on the window: any bytes, into an empty document, into the last free slot and into a
// full table.
#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_target.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  static korvane::support::FileReaderChecker& checker = korvane::fuzz::ProcessChecker("import", ".wav");
  korvane::fuzz::StopOnFault("import", checker.WavImport(data, size));
  return 0;
}
