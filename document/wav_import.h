// The WAV import: uncompressed integer PCM, one or more channels, up to 48000 Hz, turned into a new
// imported-sample element that plays at its recorded speed.
#pragma once

#include <string>

#include "document/sound_document.h"

namespace korvane {

enum class ImportResult {
  Imported,
  TableFull,   // three elements already: nothing changes
  CannotOpen,
  Rejected,    // not a WAV file this import reads; the document is unchanged
};

// Reads and converts the whole file before the document is touched. On success the sample becomes a
// new selected element and the CurrentElement.
ImportResult ImportWav(SoundDocument& document, const std::string& path);

const char* DescribeImportResult(ImportResult result);

}  // namespace korvane
