#include "document/wav_import.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

#include "files/descriptor_io.h"
#include "files/input_file.h"

namespace korvane {

namespace {

constexpr int OutputRate = 44100;
constexpr uint16_t PcmFormatTag = 1;
constexpr uint64_t FormatFieldBytes = 16;    // tag, channels, rate, byte rate, frame size, bits
constexpr double StereoPeak = 32766;         // a mixed-down pair is normalised to this peak
constexpr int32_t FullVolume = 200000;       // mix gain 2^1 − 1 = 1.0
constexpr int32_t RecordedSpeed = 100000;    // playback rate 1.0
constexpr double PixelsPerSample = 0.00907;  // a hair under 1 / TimeUnit, so 44100 samples are 400 pixels
constexpr size_t ReadBlockBytes = 65536;

uint16_t Little16(const unsigned char* bytes) {
  return static_cast<uint16_t>(bytes[0] | bytes[1] << 8);
}

uint32_t Little32(const unsigned char* bytes) {
  return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
         static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

// RIFF chunks of odd size carry one pad byte so that the next chunk starts on an even offset.
uint64_t PaddedSize(uint64_t size) {
  return size + (size & 1);
}

// Reads a file by absolute position, so that sizes claimed by the file can never move a read outside
// it: a read that would pass the end fails, and a skip past the end makes every later read fail.
class FileReader {
 public:
  FileReader(int descriptor, uint64_t size) : descriptor_(descriptor), size_(size) {}

  // Reads bytes into memory: a count that memory holds, though positions in the file are 64 bits.
  bool Read(unsigned char* into, size_t bytes) {
    if (position_ > size_ || bytes > size_ - position_)
      return false;
    for (size_t done = 0; done < bytes;) {
      const ssize_t got = pread(descriptor_, into + done, bytes - done, static_cast<off_t>(position_ + done));
      if (got < 0 && errno == EINTR)
        continue;
      if (got <= 0) {
        systemError_ = got < 0 ? errno : 0;
        return false;
      }
      done += static_cast<size_t>(got);
    }
    position_ += bytes;
    return true;
  }

  void Skip(uint64_t bytes) { position_ += bytes; }
  uint64_t BytesLeft() const { return position_ > size_ ? 0 : size_ - position_; }
  // The errno of a read that failed inside the file (not one past its end).
  int SystemError() const { return systemError_; }

 private:
  int descriptor_;
  uint64_t size_;
  uint64_t position_ = 0;
  int systemError_ = 0;
};

struct ChunkHeader {
  char id[4];
  uint64_t size;
};

bool ReadChunkHeader(FileReader& reader, ChunkHeader& header) {
  unsigned char bytes[8];
  if (!reader.Read(bytes, sizeof bytes))
    return false;
  std::memcpy(header.id, bytes, 4);
  header.size = Little32(bytes + 4);
  return true;
}

bool IdIs(const char* id, const char* expected) {
  return std::memcmp(id, expected, 4) == 0;
}

struct WavFormat {
  uint16_t tag = 0;
  uint16_t channels = 0;
  uint32_t rate = 0;
  uint16_t bits = 0;
};

struct WavLayout {
  WavFormat format;
  uint64_t dataSize = 0;  // as the data chunk claims it
};

// Finds the format fields and leaves the reader at the first byte of the sample data.
ImportResult ReadLayout(FileReader& reader, WavLayout& layout) {
  unsigned char riff[12];
  if (!reader.Read(riff, sizeof riff))
    return ImportResult::Rejected;
  if (std::memcmp(riff, "RIFF", 4) != 0 || std::memcmp(riff + 8, "WAVE", 4) != 0) {
    return ImportResult::Rejected;
  }

  ChunkHeader chunk;
  if (!ReadChunkHeader(reader, chunk))
    return ImportResult::HeaderEndsEarly;
  if (!IdIs(chunk.id, "fmt "))
    return ImportResult::FormatNotFirst;
  if (chunk.size < FormatFieldBytes)
    return ImportResult::ShortFormatBlock;
  unsigned char fields[FormatFieldBytes];
  if (!reader.Read(fields, sizeof fields))
    return ImportResult::HeaderEndsEarly;
  reader.Skip(PaddedSize(chunk.size) - FormatFieldBytes);
  // Byte rate (offset 8) and frame size (offset 12) are derived values that writers get wrong; the
  // sample size follows from the bits alone.
  layout.format.tag = Little16(fields);
  layout.format.channels = Little16(fields + 2);
  layout.format.rate = Little32(fields + 4);
  layout.format.bits = Little16(fields + 14);

  // One chunk of any other kind (a LIST of comments, a fact chunk) may stand before the data.
  if (!ReadChunkHeader(reader, chunk))
    return ImportResult::NoDataChunk;
  if (!IdIs(chunk.id, "data")) {
    reader.Skip(PaddedSize(chunk.size));
    if (!ReadChunkHeader(reader, chunk) || !IdIs(chunk.id, "data"))
      return ImportResult::NoDataChunk;
  }
  layout.dataSize = chunk.size;
  return ImportResult::Imported;
}

// The sample as a 16-bit value: 8-bit data is unsigned around 128, deeper data keeps its top 16 bits
// (the last two bytes of a little-endian sample).
int16_t SampleValue(const unsigned char* sample, uint64_t bytesPerSample) {
  if (bytesPerSample == 1)
    return static_cast<int16_t>((sample[0] - 128) * 256);
  return static_cast<int16_t>(Little16(sample + bytesPerSample - 2));
}

// The counts in memory are size_t: at most two channels of the two seconds the import keeps, in blocks
// of a few kilobytes.
bool ReadSampleValues(FileReader& reader, size_t count, size_t bytesPerSample, std::vector<int16_t>& values) {
  const size_t samplesPerBlock = std::max<size_t>(1, ReadBlockBytes / bytesPerSample);
  std::vector<unsigned char> block(samplesPerBlock * bytesPerSample);
  values.resize(count);
  for (size_t done = 0; done < count;) {
    const size_t samples = std::min(samplesPerBlock, count - done);
    if (!reader.Read(block.data(), samples * bytesPerSample))
      return false;
    for (size_t k = 0; k < samples; ++k)
      values[done + k] = SampleValue(&block[k * bytesPerSample], bytesPerSample);
    done += samples;
  }
  return true;
}

// Left + right, scaled so that the loudest frame reaches the stereo peak. A silent pair stays silent.
std::vector<int16_t> MixDownPairs(const std::vector<int16_t>& pairs, size_t frames) {
  std::vector<int16_t> mono(frames);
  double peak = 0;
  for (size_t f = 0; f < frames; ++f) {
    const double sum = static_cast<double>(pairs[2 * f]) + pairs[2 * f + 1];
    peak = std::max(peak, sum < 0 ? -sum : sum);
  }
  const double factor = peak == 0 ? 1.0 : StereoPeak / peak;
  for (size_t f = 0; f < frames; ++f) {
    const double sum = static_cast<double>(pairs[2 * f]) + pairs[2 * f + 1];
    mono[f] = static_cast<int16_t>(sum * factor);
  }
  return mono;
}

// To 44100 Hz without filtering: the rates that divide it repeat every value, the others pick the
// nearest earlier input value. The output never exceeds the two seconds of the timeline.
std::vector<int16_t> ConvertRate(const std::vector<int16_t>& input, uint32_t rate) {
  const size_t frames = input.size();
  std::vector<int16_t> output;
  if (rate == 11025 || rate == 22050 || rate == OutputRate) {
    const size_t step = OutputRate / rate;
    const size_t count = std::min<size_t>(step * frames, OutputCapacity);
    output.resize(count);
    for (size_t j = 0; j < count; ++j)
      output[j] = input[j / step];
    return output;
  }
  const double ratio = static_cast<double>(OutputRate) / rate;
  const double count = std::min(static_cast<double>(frames) * ratio, static_cast<double>(OutputCapacity));
  output.resize(static_cast<size_t>(count));
  for (size_t j = 0; j < output.size(); ++j) {
    const size_t source = static_cast<size_t>(static_cast<double>(j) / ratio);
    output[j] = input[std::min(source, frames - 1)];
  }
  return output;
}

ImportResult DecodeWav(const std::string& path, std::vector<int16_t>& output, ReadFailure& failure) {
  // Only regular files: a directory has no bytes, and a pipe or a device would wait or never end.
  const OwnedDescriptor file(OpenInputFile(path, failure));
  if (file.Descriptor() < 0)
    return ImportResult::CannotOpen;
  struct stat status {};
  if (fstat(file.Descriptor(), &status) != 0) {
    failure.systemError = errno;
    return ImportResult::CannotOpen;
  }
  FileReader reader(file.Descriptor(), static_cast<uint64_t>(status.st_size));

  WavLayout layout;
  const ImportResult found = ReadLayout(reader, layout);
  if (found != ImportResult::Imported)
    return found;
  const WavFormat& format = layout.format;
  if (format.tag != PcmFormatTag)
    return ImportResult::NotIntegerPcm;
  if (format.bits < 8)
    return ImportResult::UnsupportedDepth;
  if (format.rate == 0 || format.rate > MaxImportRate)
    return ImportResult::UnsupportedRate;

  const uint64_t channels = std::max<uint16_t>(format.channels, 1);
  const uint64_t bytesPerSample = (format.bits + 7u) / 8u;
  // A data chunk that claims more than the file holds gives the frames that are there.
  const uint64_t dataBytes = std::min(layout.dataSize, reader.BytesLeft());
  const uint64_t frames = std::min<uint64_t>(dataBytes / channels / bytesPerSample, OutputCapacity);

  // More than two channels: the interleaved values are taken as they stand, as one channel. Both
  // counts are within two channels of the two seconds kept, so memory holds them on every build.
  const size_t keptFrames = static_cast<size_t>(frames);
  const size_t valueCount = channels == 2 ? 2 * keptFrames : keptFrames;
  std::vector<int16_t> values;
  if (!ReadSampleValues(reader, valueCount, static_cast<size_t>(bytesPerSample), values)) {
    failure.systemError = reader.SystemError();
    return ImportResult::CannotOpen;
  }
  if (channels == 2)
    values = MixDownPairs(values, keptFrames);
  output = ConvertRate(values, format.rate);
  return ImportResult::Imported;
}

}  // namespace

ImportResult ImportWav(SoundDocument& document, const std::string& path, ReadFailure* failure) {
  ReadFailure ignored;
  ReadFailure& why = failure ? *failure : ignored;
  why = ReadFailure{};
  if (document.count >= MaxElements)
    return ImportResult::TableFull;

  std::vector<int16_t> samples;
  ImportResult result;
  try {
    result = DecodeWav(path, samples, why);
  } catch (const std::bad_alloc&) {
    result = ImportResult::OutOfMemory;
  }
  if (result != ImportResult::Imported)
    return result;
  return StoreImportedSample(document, samples);
}

ImportResult StoreImportedSample(SoundDocument& document, const std::vector<int16_t>& samples) {
  if (document.count >= MaxElements)
    return ImportResult::TableFull;
  const int slot = document.count;
  if (!EnsureSampleBuffer(document, slot))
    return ImportResult::OutOfMemory;
  SoundElement& element = document.elements[slot];
  const int32_t sampleCount = static_cast<int32_t>(std::min<std::size_t>(samples.size(), OutputCapacity));
  const int32_t length = 1 + static_cast<int32_t>(sampleCount * PixelsPerSample);
  element.kind = Sample;
  element.muted = 0;
  element.start = ImportedStart;
  element.row = ImportedRow;
  element.length = length;
  element.params.fill(0);
  element.params[0] = FullVolume;
  element.params[1] = RecordedSpeed;
  element.params[2] = length;
  element.params[3] = sampleCount;
  // Like every new element; the render driver never renders a sample, it only mixes it.
  element.needsRender = true;
  std::copy(samples.begin(), samples.begin() + sampleCount, element.samples.get());

  DeselectAll(document);
  element.selected = true;
  document.CurrentElement = slot;
  ++document.count;
  RebuildOrder(document);
  document.mixStale = true;
  return ImportResult::Imported;
}

bool ReadWavFormat(const std::string& path, WavFileFormat& format) {
  ReadFailure failure;
  const OwnedDescriptor file(OpenInputFile(path, failure));
  struct stat status {};
  if (file.Descriptor() < 0 || fstat(file.Descriptor(), &status) != 0)
    return false;
  FileReader reader(file.Descriptor(), static_cast<uint64_t>(status.st_size));
  WavLayout layout;
  const ImportResult found = ReadLayout(reader, layout);
  if (found != ImportResult::Imported && found != ImportResult::NoDataChunk)
    return false;
  format = {layout.format.tag, layout.format.channels, layout.format.rate, layout.format.bits};
  return true;
}

const char* DescribeImportResult(ImportResult result) {
  switch (result) {
    case ImportResult::Imported:
      return "imported";
    case ImportResult::TableFull:
      return "the composition already holds three elements";
    case ImportResult::CannotOpen:
      return "cannot be opened or read";
    case ImportResult::Rejected:
      return "not a RIFF/WAVE file";
    case ImportResult::FormatNotFirst:
      return "the format block does not follow \"WAVE\" directly";
    case ImportResult::ShortFormatBlock:
      return "the format block is shorter than 16 bytes";
    case ImportResult::HeaderEndsEarly:
      return "the file ends inside its header";
    case ImportResult::NoDataChunk:
      return "no data chunk after the format block (at most one other chunk may stand between)";
    case ImportResult::NotIntegerPcm:
      return "not plain integer PCM (floating-point, extensible and compressed files are not read)";
    case ImportResult::UnsupportedDepth:
      return "fewer than 8 bits per sample";
    case ImportResult::UnsupportedRate:
      return "the sample rate is 0 or above 48000 Hz";
    case ImportResult::OutOfMemory:
      return "out of memory";
  }
  return "unknown import result";
}

}  // namespace korvane
