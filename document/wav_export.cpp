/*
 * Turns the rendered output into a 16-bit mono WAV file with the silence at its ends cut off. The
 * fixed header fields are built once as a template; encoding finds the range to keep, places the
 * template after the RIFF size and fills in the two sizes that depend on that range. Both other
 * export functions end in the WriteWav that takes options, where silent output returns before any
 * file is written.
 */
#include "document/wav_export.h"

#include <cstring>
#include <vector>

namespace korvane {

namespace {

constexpr int SampleRate = 44100;
constexpr int BytesPerSample = 2;  // 16-bit mono: one frame is one sample
constexpr int BitsPerSample = 16;
constexpr int FormatBlockBytes = 16;
constexpr int PcmFormat = 1;
constexpr int RiffSizeBeyondData = 36;  // "WAVE", the format chunk and the data chunk's header
// The last 200 samples never start the kept range: a sound that begins there is kept from the start.
constexpr int LastPossibleFirst = 88000;

// Shifting writes the low byte first, as WAV requires, whatever the byte order of the machine.
void PutU16(uint8_t* at, uint32_t value) {
  at[0] = static_cast<uint8_t>(value);
  at[1] = static_cast<uint8_t>(value >> 8);
}

void PutU32(uint8_t* at, uint32_t value) {
  for (int i = 0; i < 4; ++i)
    at[i] = static_cast<uint8_t>(value >> (8 * i));
}

}  // namespace

// The template begins at byte 8 of the file, so its offset 28, "data", lands at byte 36 and the
// data size follows at 40.
WavHeaderTemplate BuildWavHeader() {
  WavHeaderTemplate header{};
  uint8_t* at = header.data();
  std::memcpy(at, "WAVE", 4);
  std::memcpy(at + 4, "fmt ", 4);
  PutU32(at + 8, FormatBlockBytes);
  PutU16(at + 12, PcmFormat);
  PutU16(at + 14, 1);
  PutU32(at + 16, SampleRate);
  PutU32(at + 20, SampleRate * BytesPerSample);
  PutU16(at + 24, BytesPerSample);
  PutU16(at + 26, BitsPerSample);
  std::memcpy(at + 28, "data", 4);
  return header;
}

// output must hold OutputCapacity samples. Sound only at samples 100 to 500 gives that range; a
// single nonzero sample at 88100 gives 0 to 88100. When all are zero the result is false and last
// is left unset.
bool FindTrimmedRange(const int16_t* output, int& first, int& last) {
  first = 0;
  for (int i = 0; i < LastPossibleFirst; ++i) {
    if (output[i] != 0) {
      first = i;
      break;
    }
  }
  for (int i = OutputCapacity - 1; i >= first; --i) {
    if (output[i] != 0) {
      last = i;
      return true;
    }
  }
  return false;
}

bool EncodeTrimmedWav(const WavHeaderTemplate& header, const int16_t* output, std::vector<uint8_t>& bytes) {
  bytes.clear();
  int first = 0;
  int last = 0;
  if (!FindTrimmedRange(output, first, last))
    return false;
  const uint32_t kept = static_cast<uint32_t>(last - first + 1);
  // Both ends are kept: 100 to 500 is 401 samples, 802 data bytes and a RIFF size of 838.
  const uint32_t dataBytes = kept * BytesPerSample;

  bytes.resize(WavHeaderBytes + dataBytes);
  uint8_t* at = bytes.data();
  std::memcpy(at, "RIFF", 4);
  PutU32(at + 4, RiffSizeBeyondData + dataBytes);
  std::memcpy(at + 8, header.data(), header.size());
  PutU32(at + 40, dataBytes);
  for (uint32_t i = 0; i < kept; ++i) {
    // The cast keeps the two's complement bits: −2 becomes 65534, stored as FE FF.
    PutU16(at + WavHeaderBytes + BytesPerSample * i, static_cast<uint16_t>(output[first + i]));
  }
  return true;
}

ExportResult WriteWav(const std::string& path, const WavHeaderTemplate& header, const int16_t* output,
                      const OutputOptions& options, WriteResult& written) {
  std::vector<uint8_t> bytes;
  if (!EncodeTrimmedWav(header, output, bytes))
    return ExportResult::Silent;

  written = WriteOutputFile(path, bytes, options);
  return written ? ExportResult::Written : ExportResult::CannotWrite;
}

ExportResult WriteWav(const std::string& path, const WavHeaderTemplate& header, const int16_t* output,
                      int* systemError) {
  WriteResult written;
  const ExportResult result = WriteWav(path, header, output, OutputOptions{}, written);
  // The caller's error number is written only on a failed write, so it keeps its old value
  // otherwise.
  if (result == ExportResult::CannotWrite && systemError)
    *systemError = written.systemError;
  return result;
}

ExportResult ExportWav(const SoundDocument& document, const WavHeaderTemplate& header,
                       const int16_t* output) {
  // The editor's export: a FIFO nobody reads fails at once instead of freezing the window.
  OutputOptions options;
  options.waitForReader = false;
  WriteResult ignored;
  return WriteWav(document.stem + ".wav", header, output, options, ignored);
}

}  // namespace korvane
