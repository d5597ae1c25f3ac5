// The WAV import: uncompressed integer PCM, one or more channels, up to 48000 Hz, turned into a new
// imported-sample element that plays at its recorded speed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "document/sound_document.h"
#include "files/input_file.h"

namespace korvane {

// Every result other than Imported leaves the document exactly as it was.
enum class ImportResult {
  Imported,
  TableFull,         // three elements already: nothing changes
  CannotOpen,        // the file cannot be opened or read
  Rejected,          // not a RIFF/WAVE file at all
  FormatNotFirst,    // "fmt " does not follow "WAVE" directly
  ShortFormatBlock,  // the format block is shorter than its 16 bytes of fields
  HeaderEndsEarly,   // the file ends before the format fields are complete
  NoDataChunk,       // no "data" directly after the format block or after one other chunk
  NotIntegerPcm,     // format tag other than 1 (floating point, extensible, compressed)
  UnsupportedDepth,  // fewer than 8 bits per sample
  UnsupportedRate,   // 0 Hz or above 48000 Hz
  OutOfMemory,
};

// The element an accepted file becomes: it starts 0.1 s into the output, near the top of the canvas.
constexpr int32_t ImportedStart = 40;
constexpr uint16_t ImportedRow = 60;
constexpr int MaxImportRate = 48000;

// Reads and converts the whole file before the document is touched. On success the sample becomes a
// new selected element and the CurrentElement, and the mix is stale. failure, when given, tells why a
// file gave CannotOpen.
ImportResult ImportWav(SoundDocument& document, const std::string& path, ReadFailure* failure = nullptr);

// Stores converted samples (at most OutputCapacity of them, 44100 Hz) as the import stores a sample:
// a new selected element in the next free slot, playing at its recorded speed and full volume. Fails
// with TableFull or OutOfMemory and then changes nothing.
ImportResult StoreImportedSample(SoundDocument& document, const std::vector<int16_t>& samples);

// A short reason, for the command line.
const char* DescribeImportResult(ImportResult result);

// The format fields of a RIFF/WAVE file's header, for a refusal to name what the file is.
struct WavFileFormat {
  uint16_t tag = 0;  // 1 integer PCM, 3 floating point, 0xFFFE extensible
  uint16_t channels = 0;
  uint32_t rate = 0;
  uint16_t bits = 0;
};
// False when the file has no readable format block.
bool ReadWavFormat(const std::string& path, WavFileFormat& format);

}  // namespace korvane
