#include "document/wav_import.h"

namespace korvane {

// Rejects everything until the reader is built.
ImportResult ImportWav(SoundDocument&, const std::string&) { return ImportResult::Rejected; }

const char* DescribeImportResult(ImportResult) { return "not a WAV file this build can read"; }

}  // namespace korvane
