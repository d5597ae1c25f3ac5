// The WAV export: the output as the last mix left it, silence at both ends trimmed, 44100 Hz mono 16-bit.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "document/sound_document.h"
#include "files/output_file.h"

namespace korvane {

constexpr int WavHeaderBytes = 44;
// Offsets 8 … 39 of the header never change: "WAVE", the format block and "data".
using WavHeaderTemplate = std::array<uint8_t, 32>;

enum class ExportResult { Written, Silent, CannotWrite };

WavHeaderTemplate BuildWavHeader();

// The kept range of an output of OutputCapacity samples: first … last inclusive. False when silent.
bool FindTrimmedRange(const int16_t* output, int& first, int& last);

// The bytes of the file WriteWav writes: the 44-byte header, then the kept samples. False, with bytes
// left empty, when the output is silent.
bool EncodeTrimmedWav(const WavHeaderTemplate& header, const int16_t* output, std::vector<uint8_t>& bytes);

// Writes the trimmed output to path through the one writer. Silent output writes nothing and leaves any
// file alone. On CannotWrite, systemError (when given) receives the errno of the failed step.
ExportResult WriteWav(const std::string& path, const WavHeaderTemplate& header, const int16_t* output,
                      int* systemError = nullptr);
// The same, keeping clear of the caller's inputs, with what went wrong in written.
ExportResult WriteWav(const std::string& path, const WavHeaderTemplate& header, const int16_t* output,
                      const OutputOptions& options, WriteResult& written);
// Writes stem + ".wav", as the editor's export does: a FIFO that nobody reads is not waited for.
ExportResult ExportWav(const SoundDocument& document, const WavHeaderTemplate& header, const int16_t* output);

}  // namespace korvane
