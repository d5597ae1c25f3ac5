/*
 * Checks that WAV files become sample elements with the right values, count and place in the
 * document, and that a refused file leaves the document as it was. Input comes from sox, where it
 * is installed, and from files built byte by byte for headers and sizes that sox would not write.
 * For sox files the expected samples are worked out separately: top 16 bits, then the stereo mix,
 * then the change to 44100 Hz. Refusals are compared through a snapshot taken before the call, and
 * the last test follows an imported sample through the engine into the output buffer.
 */
#include "document/wav_import.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "document_test_support.h"
#include "engine/engine.h"
#include "engine/render.h"
#include "generators/generators.h"

namespace korvane {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// [SECTION] Files

void Append16(Bytes& out, uint16_t value) {
  // WAV fields are stored lowest byte first whatever the machine's own byte order, so values are
  // split by hand and not copied from memory.
  out.push_back(static_cast<uint8_t>(value & 0xff));
  out.push_back(static_cast<uint8_t>(value >> 8));
}

void Append32(Bytes& out, uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8)
    out.push_back(static_cast<uint8_t>(value >> shift));
}

// Writes the id, the size and the body. The size is the body's own unless the caller claims
// another, which is how cases lie about a chunk's length without changing its bytes.
void AppendChunk(Bytes& out, const std::string& id, const Bytes& body, std::optional<uint32_t> claimed = {}) {
  out.insert(out.end(), id.begin(), id.end());
  Append32(out, claimed.value_or(static_cast<uint32_t>(body.size())));
  out.insert(out.end(), body.begin(), body.end());
  // Odd chunks carry a pad byte; a chunk that claims another size than it holds is left as it is.
  if (body.size() % 2 == 1 && !claimed)
    out.push_back(0);
}

Bytes Samples16(const std::vector<int16_t>& samples) {
  Bytes out;
  for (int16_t sample : samples)
    Append16(out, static_cast<uint16_t>(sample));
  return out;
}

// A WAV file built byte by byte, so that every field can be set to what a case needs.
struct HandWav {
  // The defaults describe plain 16-bit mono PCM at 44100 Hz, so a case sets just the fields it is
  // about.
  uint16_t tag = 1;
  uint16_t channels = 1;
  uint32_t rate = 44100;
  uint16_t bits = 16;
  Bytes formatExtra;                                   // bytes after the 16 format fields
  std::optional<uint32_t> formatSize;                  // claimed size of the format block
  std::vector<std::pair<std::string, Bytes>> before;   // chunks between the format block and the data
  std::vector<std::pair<std::string, Bytes>> leading;  // chunks between "WAVE" and the format block
  Bytes data;
  std::optional<uint32_t> claimedDataSize;
  // Leaves out the whole data chunk, header included. That differs from empty data, which still
  // writes a chunk of size 0.
  bool omitData = false;

  // Puts the parts in file order: "WAVE", leading chunks, format block, further chunks, data. With
  // no leading chunk and a plain 16-byte format block, the next chunk's id is at byte 36, its size
  // at 40 and its body at 44; several tests patch or cut files at these offsets.
  Bytes Build() const {
    Bytes body = {'W', 'A', 'V', 'E'};
    for (const auto& [id, chunk] : leading)
      AppendChunk(body, id, chunk);
    Bytes format;
    Append16(format, tag);
    Append16(format, channels);
    Append32(format, rate);
    // Bytes per second. Bits are rounded up to whole bytes, so a 12-bit sample takes 2 and a
    // 20-bit one 3; a channel count of 0 makes this and the frame size 0.
    Append32(format, rate * channels * ((bits + 7) / 8));
    Append16(format, static_cast<uint16_t>(channels * ((bits + 7) / 8)));
    Append16(format, bits);
    format.insert(format.end(), formatExtra.begin(), formatExtra.end());
    // A claim below the real size also cuts the block, so that a 14-byte format block really has
    // 14 bytes. A larger claim would change the size field alone.
    if (formatSize && *formatSize < format.size())
      format.resize(*formatSize);
    AppendChunk(body, "fmt ", format, formatSize);
    for (const auto& [id, chunk] : before)
      AppendChunk(body, id, chunk);
    if (!omitData)
      AppendChunk(body, "data", data, claimedDataSize);
    Bytes file = {'R', 'I', 'F', 'F'};
    // Counts the bytes really present after this field, whatever sizes the chunks inside claim.
    Append32(file, static_cast<uint32_t>(body.size()));
    file.insert(file.end(), body.begin(), body.end());
    return file;
  }
};

Bytes ReadBytes(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

void WriteBytes(const fs::path& path, const Bytes& bytes) {
  std::ofstream file(path, std::ios::binary);
  file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The sox tests skip themselves when this fails, so the suite also runs on machines without the
// program.
bool HaveSox() {
  return std::system("sox --version > /dev/null 2>&1") == 0;
}

// [SECTION] Document state

std::vector<int16_t> StoredSamples(const SoundDocument& document, int slot) {
  const SoundElement& element = document.elements[slot];
  return std::vector<int16_t>(element.samples.get(), element.samples.get() + element.params[3]);
}

// Two generator elements, the second current, the mix up to date: what an import must not disturb.
void FillWithTwoElements(SoundDocument& document) {
  AddElement(document, Swing, 100, 200);
  AddElement(document, Fire, 300, 40);
  // A non-zero sample and a cleared stale flag make the state distinctive, so an import that
  // resets either of them has something to spoil.
  document.elements[0].samples[5] = 1234;
  document.mixStale = false;
  document.stem = "/tmp/composition";
}

// Gives each test a directory of its own, made before it runs and removed with all its contents
// afterwards.
class WavImport : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(test->test_suite_name()) + "-" + test->name();
    // Names of parameterised tests contain slashes, which would turn one directory name into
    // nested ones.
    for (char& c : name) {
      if (c == '/')
        c = '-';
    }
    // The process id keeps test processes that run side by side out of each other's files.
    directory_ = fs::temp_directory_path() / ("korvane-wav-" + std::to_string(getpid()) + "-" + name);
    fs::create_directories(directory_);
  }
  void TearDown() override { fs::remove_all(directory_); }

  std::string Path(const std::string& name) const { return (directory_ / name).string(); }

  // Returns the full path, so a file can be written and imported in one expression.
  std::string Write(const std::string& name, const Bytes& bytes) const {
    WriteBytes(Path(name), bytes);
    return Path(name);
  }

  // Runs sox in the test directory, without dither, so that relative names land there.
  bool Sox(const std::string& arguments) const {
    const std::string command = "cd '" + directory_.string() + "' && sox -D " + arguments + " 2>/dev/null";
    return std::system(command.c_str()) == 0;
  }

  fs::path directory_;
};

// [SECTION] Files made by sox

// sox's own reading of the file, as 32-bit values; their top 16 bits are what the import keeps.
std::vector<int16_t> SoxTopBits(const Bytes& raw) {
  // Values are stored lowest byte first, so bytes 2 and 3 of each four are the upper half: 78 56
  // 34 12 gives 0x1234. The lower half is dropped without rounding.
  std::vector<int16_t> values;
  for (size_t i = 0; i + 3 < raw.size(); i += 4)
    values.push_back(static_cast<int16_t>(raw[i + 2] | raw[i + 3] << 8));
  return values;
}

// Works out the expected mono signal: left plus right in each frame, scaled so that the loudest
// sum becomes 32766. It takes two passes, because the factor is known only once all frames have
// been seen. The conversion back to 16 bits truncates toward zero, and a silent file keeps a
// factor of 1 to avoid dividing by zero.
std::vector<int16_t> MixDown(const std::vector<int16_t>& pairs) {
  // Two 16-bit values can add up to 65534 in size or more, so the sums stay in double until they
  // are scaled.
  std::vector<double> sums;
  double peak = 0;
  for (size_t f = 0; f + 1 < pairs.size(); f += 2) {
    sums.push_back(static_cast<double>(pairs[f]) + pairs[f + 1]);
    peak = std::max(peak, std::abs(sums.back()));
  }
  std::vector<int16_t> mono;
  for (double sum : sums)
    mono.push_back(static_cast<int16_t>(sum * (peak == 0 ? 1.0 : 32766 / peak)));
  return mono;
}

// Works out the expected samples at 44100 Hz by picking input values, with no interpolation, and
// stops at 88200, which is two seconds.
std::vector<int16_t> To44100(const std::vector<int16_t>& in, int rate) {
  std::vector<int16_t> out;
  // These rates divide 44100 exactly, so whole numbers do: at 11025 Hz each value is used 4 times
  // and output j takes input j / 4.
  if (rate == 11025 || rate == 22050 || rate == 44100) {
    for (size_t j = 0; j < in.size() * (44100 / rate) && j < 88200; ++j)
      out.push_back(in[j / (44100 / rate)]);
  } else {
    // Other rates go through a fraction. At 48000 Hz the ratio is 0.91875, so output 11 takes
    // input 11 but output 12 takes input 13, and input 12 is skipped.
    const double ratio = 44100.0 / rate;
    const size_t n = static_cast<size_t>(std::min(in.size() * ratio, 88200.0));
    for (size_t j = 0; j < n; ++j)
      out.push_back(in[static_cast<size_t>(j / ratio)]);
  }
  return out;
}

struct SoxCase {
  const char* name;
  int rate;
  int bits;
  int channels;
  const char* type;  // "wav", or "wavpcm" for plain PCM headers deeper than 16 bits
  // Samples after the change of rate. Every case lasts one second, hence 44100 whatever the input
  // rate.
  int expectedCount;
};

TEST_F(WavImport, SoxFilesImportAsSoxDecodesThem) {
  if (!HaveSox())
    GTEST_SKIP() << "sox is not installed";
  const SoxCase cases[] = {
      {"8-bit mono 22050", 22050, 8, 1, "wav", 44100},
      {"16-bit mono 11025", 11025, 16, 1, "wav", 44100},
      {"16-bit mono 44100", 44100, 16, 1, "wav", 44100},
      {"16-bit mono 48000", 48000, 16, 1, "wav", 44100},
      {"24-bit mono 44100", 44100, 24, 1, "wavpcm", 44100},
      {"32-bit mono 32000", 32000, 32, 1, "wavpcm", 44100},
      {"16-bit stereo 44100", 44100, 16, 2, "wav", 44100},
      {"8-bit stereo 22050", 22050, 8, 2, "wav", 44100},
      {"24-bit stereo 48000", 48000, 24, 2, "wavpcm", 44100},
  };
  for (const SoxCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Stereo files get a different tone in each channel, so a mix that used one channel twice
    // would not match.
    const std::string tones = c.channels == 2 ? "sine 440 sine 1250" : "sine 440";
    ASSERT_TRUE(Sox("-n -r " + std::to_string(c.rate) + " -b " + std::to_string(c.bits) + " -c " +
                    std::to_string(c.channels) + " -t " + c.type + " in.wav synth 1 " + tones + " vol 0.7"));
    // sox decodes its own file to raw 32-bit values, which gives a reference that does not depend
    // on the import's reading of the header.
    ASSERT_TRUE(Sox("in.wav -t raw -e signed-integer -b 32 -L reference.raw"));
    std::vector<int16_t> values = SoxTopBits(ReadBytes(Path("reference.raw")));
    // The mix has to come before the change of rate: the data is still in left and right pairs
    // here, and picking single values would tear them apart.
    if (c.channels == 2)
      values = MixDown(values);
    const std::vector<int16_t> expected = To44100(values, c.rate);

    SoundDocument document;
    ASSERT_EQ(ImportWav(document, Path("in.wav")), ImportResult::Imported);
    const SoundElement& element = document.elements[0];
    EXPECT_EQ(element.params[3], c.expectedCount);
    // One unit of length is 110.25 samples, so 44100 samples make 400.
    EXPECT_EQ(element.length, 400);
    EXPECT_EQ(StoredSamples(document, 0), expected);
  }
}

TEST_F(WavImport, SoxFilesThisImportDoesNotReadAreRejected) {
  if (!HaveSox())
    GTEST_SKIP() << "sox is not installed";
  struct Case {
    const char* arguments;
    ImportResult reason;
  };
  // sox writes the extensible header for more than 16 bits or more than two channels.
  const Case cases[] = {
      {"-r 96000 -b 16 -c 1", ImportResult::UnsupportedRate},
      {"-r 44100 -e floating-point -b 32 -c 1", ImportResult::NotIntegerPcm},
      {"-r 44100 -b 24 -c 1", ImportResult::NotIntegerPcm},
      {"-r 44100 -b 16 -c 3", ImportResult::NotIntegerPcm},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    ASSERT_TRUE(Sox(std::string("-n ") + c.arguments + " in.wav synth 0.2 sine 440"));
    SoundDocument document;
    // The document is filled anew for each case, so a change made by one refused file cannot hide
    // in the next case's snapshot.
    FillWithTwoElements(document);
    const support::DocumentState before = support::StateOf(document);
    EXPECT_EQ(ImportWav(document, Path("in.wav")), c.reason);
    support::ExpectSameState(before, support::StateOf(document));
  }
}

TEST_F(WavImport, ListChunkBeforeTheDataIsSkipped) {
  if (!HaveSox())
    GTEST_SKIP() << "sox is not installed";
  ASSERT_TRUE(Sox("-n -r 44100 -b 16 -c 1 plain.wav synth 0.3 sine 440"));
  // sox's WAV writer keeps comments out of the file, so the LIST chunk is put in by hand after the
  // 16-byte format block: odd-sized, with its pad byte.
  Bytes file = ReadBytes(Path("plain.wav"));
  // Makes sure the format block has 16 bytes and the data chunk follows at once; otherwise the
  // insertion below would land inside another chunk.
  ASSERT_EQ(std::string(file.begin() + 36, file.begin() + 40), "data");
  Bytes list;
  AppendChunk(list, "LIST", {'I', 'N', 'F', 'O', 'I', 'C', 'M', 'T', 5, 0, 0, 0, 'h', 'e', 'l', 'l', 'o'});
  // The body has 17 bytes, so with id, size and pad byte 26 are inserted. The RIFF size at byte 4
  // keeps its old value, so equal samples also mean that the import does not cut the data at that
  // size.
  file.insert(file.begin() + 36, list.begin(), list.end());
  Write("commented.wav", file);

  SoundDocument plain, commented;
  ASSERT_EQ(ImportWav(plain, Path("plain.wav")), ImportResult::Imported);
  ASSERT_EQ(ImportWav(commented, Path("commented.wav")), ImportResult::Imported);
  // 0.3 seconds at 44100 Hz.
  EXPECT_EQ(commented.elements[0].params[3], 13230);
  EXPECT_EQ(StoredSamples(commented, 0), StoredSamples(plain, 0));
}

// [SECTION] Hand-built files

TEST_F(WavImport, EightBitMonoAt22050RepeatsEveryValueTwice) {
  HandWav wav;
  wav.rate = 22050;
  wav.bits = 8;
  // The step of 7 makes neighbouring bytes differ, so a repeat that is off by one place shows up.
  for (int i = 0; i < 22050; ++i)
    wav.data.push_back(static_cast<uint8_t>(i * 7));
  SoundDocument document;
  ASSERT_EQ(ImportWav(document, Write("a.wav", wav.Build())), ImportResult::Imported);

  const SoundElement& element = document.elements[0];
  EXPECT_EQ(element.params[3], 44100);
  EXPECT_EQ(element.length, 400);
  // Slot 2 of an imported sample repeats its length.
  EXPECT_EQ(element.params[2], 400);
  const std::vector<int16_t> stored = StoredSamples(document, 0);
  for (int j = 0; j < 44100; ++j) {
    // 8-bit samples are unsigned with 128 as silence. Input 1 is byte 7, which becomes (7 − 128) ·
    // 256 = −30976 and fills outputs 2 and 3.
    ASSERT_EQ(stored[j], (static_cast<uint8_t>((j / 2) * 7) - 128) * 256) << j;
  }
  // Byte 0 is the most negative value, byte 255 the most positive.
  HandWav extremes = wav;
  // Byte 255 gives 127 · 256 = 32512 and not 32767, since the low byte of the result stays 0.
  extremes.data = {0, 255, 128};
  SoundDocument other;
  ASSERT_EQ(ImportWav(other, Write("b.wav", extremes.Build())), ImportResult::Imported);
  EXPECT_EQ(StoredSamples(other, 0), (std::vector<int16_t>{-32768, -32768, 32512, 32512, 0, 0}));
}

TEST_F(WavImport, StereoIsMixedDownAndNormalisedToItsLoudestFrame) {
  struct Case {
    // Left and right values in turn, as they lie in the file; each two of them give one value in
    // mono.
    std::vector<int16_t> pairs;
    std::vector<int16_t> mono;
  };
  const Case cases[] = {
      // Loudest left + right = 16383: the factor is exactly 2.
      {{10000, 6383, 100, -50, -8000, -8383, 0, 0}, {32766, 100, -32766, 0}},
      // Factor 32766/7 = 4680.86…: the sums are truncated toward zero, also below zero.
      {{3, 4, -1, 0, 1, 0}, {32766, -4680, 4680}},
      // A silent pair stays silent rather than dividing by zero.
      {{0, 0, 0, 0}, {0, 0}},
      // The pair sums beyond 16 bits before it is scaled.
      {{32767, 32767, -32768, 0}, {32766, -16383}},
  };
  for (const Case& c : cases) {
    HandWav wav;
    wav.channels = 2;
    wav.data = Samples16(c.pairs);
    SoundDocument document;
    ASSERT_EQ(ImportWav(document, Write("s.wav", wav.Build())), ImportResult::Imported);
    EXPECT_EQ(StoredSamples(document, 0), c.mono);
  }
}

TEST_F(WavImport, OtherRatesArePickedByTheirRatio) {
  HandWav wav;
  wav.rate = 48000;
  std::vector<int16_t> input;
  for (int i = 0; i < 48000; ++i)
    input.push_back(static_cast<int16_t>(i - 24000));
  wav.data = Samples16(input);
  SoundDocument document;
  ASSERT_EQ(ImportWav(document, Write("a.wav", wav.Build())), ImportResult::Imported);
  ASSERT_EQ(document.elements[0].params[3], 44100);
  const std::vector<int16_t> stored = StoredSamples(document, 0);
  for (int j = 0; j < 44100; ++j)
    ASSERT_EQ(stored[j], input[static_cast<int>(j / 0.91875)]) << j;
  EXPECT_EQ(stored[1], input[1]);
  // 44099 / 0.91875 is 47998.9, which truncates to 47998; the last input value is never used.
  EXPECT_EQ(stored[44099], input[47998]);

  // Slow rates repeat a value about 44100 / r times; the count stops at two seconds.
  HandWav slow = wav;
  slow.rate = 8000;
  slow.data = Samples16({100, 200, 300});
  SoundDocument other;
  ASSERT_EQ(ImportWav(other, Write("b.wav", slow.Build())), ImportResult::Imported);
  const std::vector<int16_t> slowStored = StoredSamples(other, 0);
  ASSERT_EQ(slowStored.size(), 16u);  // trunc(3 · 5.5125)
  // 5 / 5.5125 is below 1 and 6 / 5.5125 above it, so the first value is used six times and the
  // second starts at output 6.
  EXPECT_EQ(slowStored[5], 100);
  EXPECT_EQ(slowStored[6], 200);
  EXPECT_EQ(slowStored[15], 300);
}

TEST_F(WavImport, LongFilesStopAtTwoSeconds) {
  struct Case {
    uint32_t rate;
    int seconds;
  };
  // The rate of 1 Hz is the extreme: 100000 values times 44100 is 4.41 billion samples, more than
  // 32 bits hold, and the count must still come out as 88200.
  for (const Case c : {Case{11025, 10}, Case{44100, 3}, Case{37800, 4}, Case{1, 100000}}) {
    SCOPED_TRACE(c.rate);
    HandWav wav;
    wav.rate = c.rate;
    std::vector<int16_t> input;
    for (uint32_t i = 0; i < c.rate * c.seconds && i < 200000; ++i)
      input.push_back(static_cast<int16_t>(i * 3));
    wav.data = Samples16(input);
    SoundDocument document;
    ASSERT_EQ(ImportWav(document, Write("a.wav", wav.Build())), ImportResult::Imported);
    EXPECT_EQ(document.elements[0].params[3], 88200);
    EXPECT_EQ(document.elements[0].length, 800);
    const std::vector<int16_t> stored = StoredSamples(document, 0);
    if (c.rate == 11025) {
      for (int j = 0; j < 88200; ++j)
        ASSERT_EQ(stored[j], input[j / 4]) << j;
    }
    if (c.rate == 1) {
      // At 1 Hz each value fills a whole second, so the change to the second value falls exactly
      // at output 44100.
      EXPECT_EQ(stored[44099], input[0]);
      EXPECT_EQ(stored[44100], input[1]);
    }
  }
}

TEST_F(WavImport, DeeperSamplesKeepTheirTopSixteenBits) {
  struct Case {
    uint16_t bits;
    Bytes data;
    std::vector<int16_t> values;
  };
  const Case cases[] = {
      {24, {0x56, 0x34, 0x12, 0x00, 0x00, 0x80, 0xff, 0xff, 0xff}, {0x1234, -32768, -1}},
      {32, {0x78, 0x56, 0x34, 0x12, 0xff, 0xff, 0xff, 0x7f, 0x00, 0x00, 0x00, 0x80}, {0x1234, 32767, -32768}},
      // 20 bits stored in three bytes, 12 bits in two: the samples are left-justified in their bytes.
      {20, {0xf0, 0x34, 0x12}, {0x1234}},
      {12, {0x40, 0x12}, {0x1240}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bits);
    HandWav wav;
    wav.bits = c.bits;
    wav.data = c.data;
    SoundDocument document;
    ASSERT_EQ(ImportWav(document, Write("a.wav", wav.Build())), ImportResult::Imported);
    EXPECT_EQ(StoredSamples(document, 0), c.values);
  }
}

TEST_F(WavImport, ChannelCountsOtherThanTwo) {
  // Three channels: the first `frames` interleaved values are taken as one channel.
  HandWav three;
  three.channels = 3;
  // 13 values are 26 bytes and a frame of three channels has 6, so there are 4 whole frames and
  // the rest is dropped.
  three.data = Samples16({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13});
  SoundDocument document;
  ASSERT_EQ(ImportWav(document, Write("three.wav", three.Build())), ImportResult::Imported);
  EXPECT_EQ(StoredSamples(document, 0), (std::vector<int16_t>{1, 2, 3, 4}));

  // A channel count of 0 is read as mono.
  HandWav none;
  // Build writes a frame size of 0 for this file as well, so the import cannot divide by the
  // stored one.
  none.channels = 0;
  none.data = Samples16({-5, 6});
  SoundDocument other;
  ASSERT_EQ(ImportWav(other, Write("none.wav", none.Build())), ImportResult::Imported);
  EXPECT_EQ(StoredSamples(other, 0), (std::vector<int16_t>{-5, 6}));
}

TEST_F(WavImport, ChunkSizesAreFollowedAsTheFileGivesThem) {
  struct Case {
    const char* name;
    HandWav wav;
    std::vector<int16_t> values;
  };
  // Nothing is set, so the data chunk is there with size 0. That counts as a good file with no
  // samples and not as a refusal.
  HandWav empty;
  HandWav oddChunks;  // an odd-sized format block and an odd-sized LIST, each with its pad byte
  oddChunks.formatExtra = {0x00};
  oddChunks.before = {{"LIST", {'I', 'N', 'F', 'O', 'x'}}};
  oddChunks.data = Samples16({7, -7});
  HandWav longFormat;  // the extended format block of 18 bytes that many writers use
  longFormat.formatExtra = {0x00, 0x00};
  longFormat.before = {{"fact", {1, 0, 0, 0}}};
  longFormat.data = Samples16({9});
  HandWav truncated;  // the data chunk claims 1000 bytes, the file holds 5: two whole samples
  truncated.data = {1, 0, 2, 0, 3};
  // With a claimed size no pad byte is added, so the file really ends after the fifth byte.
  truncated.claimedDataSize = 1000;
  HandWav padded;  // an odd data size: the last half sample is not a sample
  padded.data = {4, 0, 9};
  const Case cases[] = {
      {"empty data", empty, {}},
      {"odd chunks", oddChunks, {7, -7}},
      {"extended format block", longFormat, {9}},
      {"truncated data", truncated, {1, 2}},
      {"odd data size", padded, {4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SoundDocument document;
    ASSERT_EQ(ImportWav(document, Write("a.wav", c.wav.Build())), ImportResult::Imported);
    EXPECT_EQ(StoredSamples(document, 0), c.values);
    // The length never falls below 1, even with no samples at all.
    EXPECT_EQ(document.elements[0].length, 1);
  }
}

TEST_F(WavImport, MalformedFilesChangeNothing) {
  struct Case {
    const char* name;
    Bytes file;
    ImportResult reason;
  };
  HandWav good;
  good.data = Samples16({1, 2, 3});
  // Changes a copy of the good file, so each case has one thing wrong and its reason cannot come
  // from another case.
  auto with = [&](auto change) {
    HandWav wav = good;
    change(wav);
    return wav.Build();
  };
  Bytes notRiff = good.Build();
  notRiff[3] = 'X';
  Bytes notWave = good.Build();
  notWave[8] = 'A';
  Bytes cutInFormat = good.Build();
  // The format fields start at byte 20, so 10 of their 16 bytes remain.
  cutInFormat.resize(30);
  // The LIST claims 4 GiB − 1 bytes; its body looks like a data chunk to a reader whose position
  // wraps around at 32 bits.
  Bytes hugeList = with([](HandWav& w) {
    w.before = {{"LIST", {'d', 'a', 't', 'a', 2, 0, 0, 0, 1, 0}}};
    w.omitData = true;
  });
  // Bytes 40 to 43 are the LIST's size field. From its body at 44, a skip of 4294967295 bytes plus
  // the pad byte is exactly 2^32, so a 32-bit position would be back at 44 and find the fake
  // "data" there.
  for (int i = 40; i < 44; ++i)
    hugeList[i] = 0xff;
  const Case cases[] = {
      {"empty file", {}, ImportResult::Rejected},
      {"not RIFF", notRiff, ImportResult::Rejected},
      {"not WAVE", notWave, ImportResult::Rejected},
      {"chunk before the format block", with([](HandWav& w) {
         w.leading = {{"LIST", {'I', 'N', 'F', 'O'}}};
       }),
       ImportResult::FormatNotFirst},
      {"format block of 14 bytes", with([](HandWav& w) { w.formatSize = 14; }),
       ImportResult::ShortFormatBlock},
      {"file ends in the format block", cutInFormat, ImportResult::HeaderEndsEarly},
      {"two chunks before the data", with([](HandWav& w) {
         w.before = {{"LIST", {1, 2}}, {"fact", {1, 0, 0, 0}}};
       }),
       ImportResult::NoDataChunk},
      {"no data chunk", with([](HandWav& w) { w.omitData = true; }), ImportResult::NoDataChunk},
      {"file ends after one extra chunk", with([](HandWav& w) {
         w.before = {{"LIST", {1, 2}}};
         w.omitData = true;
       }),
       ImportResult::NoDataChunk},
      {"extra chunk claims more than the file", hugeList, ImportResult::NoDataChunk},
      {"floating point", with([](HandWav& w) { w.tag = 3; }), ImportResult::NotIntegerPcm},
      {"extensible", with([](HandWav& w) { w.tag = 0xfffe; }), ImportResult::NotIntegerPcm},
      {"4 bits", with([](HandWav& w) { w.bits = 4; }), ImportResult::UnsupportedDepth},
      {"0 bits", with([](HandWav& w) { w.bits = 0; }), ImportResult::UnsupportedDepth},
      {"0 Hz", with([](HandWav& w) { w.rate = 0; }), ImportResult::UnsupportedRate},
      {"48001 Hz", with([](HandWav& w) { w.rate = 48001; }), ImportResult::UnsupportedRate},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SoundDocument document;
    FillWithTwoElements(document);
    const support::DocumentState before = support::StateOf(document);
    EXPECT_EQ(ImportWav(document, Write("bad.wav", c.file)), c.reason);
    support::ExpectSameState(before, support::StateOf(document));
  }

  SoundDocument document;
  FillWithTwoElements(document);
  const support::DocumentState before = support::StateOf(document);
  EXPECT_EQ(ImportWav(document, Path("missing.wav")), ImportResult::CannotOpen);
  // A directory exists but cannot be read as a file, and it gives the same result as a missing
  // one.
  EXPECT_EQ(ImportWav(document, directory_.string()), ImportResult::CannotOpen);
  support::ExpectSameState(before, support::StateOf(document));
}

// [SECTION] The new element

TEST_F(WavImport, AcceptedFileBecomesANewSelectedElement) {
  SoundDocument document;
  AddElement(document, Swing, 100, 200);  // row 205, below the import's row 60
  AddElement(document, Vol, 50, 10);      // row 15, above it
  // Slot 2 held an element before: its leftovers must not survive, except the samples past the new ones.
  EnsureSampleBuffer(document, 2);
  // The reference is taken before the import and read after it, so the new element must appear in
  // this very slot.
  SoundElement& reused = document.elements[2];
  reused.muted = 1;
  reused.params.fill(77);
  reused.samples[3] = 555;
  // Lies beyond the 88200 samples that an import can write at most.
  reused.samples[90000] = 666;
  document.mixStale = false;

  HandWav wav;
  wav.data = Samples16({-3, 4, 5});
  ASSERT_EQ(ImportWav(document, Write("a.wav", wav.Build())), ImportResult::Imported);

  EXPECT_EQ(document.count, 3);
  EXPECT_EQ(document.CurrentElement, 2);
  EXPECT_FALSE(document.elements[0].selected);
  EXPECT_FALSE(document.elements[1].selected);
  EXPECT_TRUE(reused.selected);
  EXPECT_TRUE(document.mixStale);
  // Elements are ordered from the highest row to the lowest: 205, then the new 60, then 15.
  EXPECT_EQ(document.order, (std::array<uint16_t, 3>{0, 2, 1}));
  EXPECT_EQ(reused.kind, Sample);
  EXPECT_EQ(reused.muted, 0);
  EXPECT_EQ(reused.start, 40);
  EXPECT_EQ(reused.row, 60);
  EXPECT_EQ(reused.length, 1);
  // Slot 2 is the length and slot 3 the sample count; the old 77s must be gone from every slot.
  EXPECT_EQ(reused.params, (ElementParams{200000, 100000, 1, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(StoredSamples(document, 2), (std::vector<int16_t>{-3, 4, 5}));
  // Index 3 is the first one past the three new samples, so the import writes no more than it
  // counts.
  EXPECT_EQ(reused.samples[3], 555);
  EXPECT_EQ(reused.samples[90000], 666);

  // Now the table is full: another good file changes nothing.
  const support::DocumentState full = support::StateOf(document);
  // The same file was accepted a moment ago, so the full table is the only reason left to refuse
  // it.
  EXPECT_EQ(ImportWav(document, Path("a.wav")), ImportResult::TableFull);
  support::ExpectSameState(full, support::StateOf(document));
}

TEST_F(WavImport, ImportedSamplePlaysAtItsRecordedSpeedAndFullVolume) {
  HandWav wav;
  wav.rate = 22050;
  wav.bits = 8;
  for (int i = 0; i < 22050; ++i)
    wav.data.push_back(static_cast<uint8_t>(64 + (i * 5) % 129));  // ±16384
  SoundDocument document;
  ASSERT_EQ(ImportWav(document, Write("a.wav", wav.Build())), ImportResult::Imported);
  Engine engine(KindGenerators());
  RenderAndMix(document, engine);

  const std::vector<int16_t> stored = StoredSamples(document, 0);
  // The import places its element at start 40, and a unit of start is 110.25 samples too, so the
  // sound begins at output 4410.
  const int offset = static_cast<int>(40 * 110.25);
  ASSERT_EQ(offset, 4410);
  for (int j = 0; j < offset; ++j)
    ASSERT_EQ(engine.pcmBuffer[j], 0) << j;
  // Every output sample must equal the stored one exactly, so the default sliders may neither
  // scale nor resample the sound.
  for (int k = 0; k < 44100; ++k)
    ASSERT_EQ(engine.pcmBuffer[offset + k], stored[k]) << k;
  for (int j = offset + 44100; j < OutputCapacity; ++j)
    ASSERT_EQ(engine.pcmBuffer[j], 0) << j;
  // The import had marked the mix as stale; mixing clears the flag again.
  EXPECT_FALSE(document.mixStale);
}

}  // namespace
}  // namespace korvane
