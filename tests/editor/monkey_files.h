// The files the random-input test drops on the editor: parameter files of one to three elements (a
// sample among them, values out of range, tiny renders of the slow kinds), damaged parameter files,
// WAV files a user would have and WAV files no reader should accept, directories and missing paths.
// Each file is kept as bytes and written again just before it is dropped, because saves and exports
// made during the test may land on the same names.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "document/document_test_support.h"
#include "document/kinds.h"
#include "document/parameter_file.h"
#include "document/sound_document.h"
#include "generators/generators.h"

namespace korvane::testing {

// What dropping a file must do to the document.
enum class DropOutcome {
  LoadsElements,  // a whole parameter file: replaces, or merges as many elements as fit
  RefusedFile,    // parameter file tried and refused: only the name, the selection and CurrentElement change
  ImportsSample,  // a WAV file that becomes a new sample element while there is room
  RefusedWav,     // nothing changes at all
  Unreadable,     // a directory or a missing path, tried as a parameter file
  UnreadableWav,  // a directory or a missing path ending in "wav": nothing changes
};

enum class DropPlace { File, Directory, Missing };

struct DropFile {
  std::string name;
  DropPlace place = DropPlace::File;
  DropOutcome outcome = DropOutcome::RefusedFile;
  int elements = 0;  // of a whole parameter file
  std::vector<uint8_t> bytes;
};

namespace monkey {

using support::Bytes;

inline std::vector<uint8_t> Serialised(const SoundDocument& document, const std::filesystem::path& scratch) {
  const std::string path = (scratch / "serialised.krva").string();
  WriteParameterFile(document, path);
  std::vector<uint8_t> bytes = support::ReadBytes(path);
  std::filesystem::remove(path);
  return bytes;
}

inline int Place(SoundDocument& document, int kind, int start, int row, int length = 0) {
  AddElement(document, kind, start, row);
  const int slot = document.count - 1;
  if (kind != Sample)
    ApplyKindDefaults(document, slot);
  if (length > 0)
    document.elements[slot].length = length;
  return slot;
}

inline void PlaceSample(SoundDocument& document, int start, int row, int sampleCount) {
  const int slot = Place(document, Sample, start, row);
  SoundElement& element = document.elements[slot];
  element.params[0] = 200000;
  element.params[1] = 100000;
  element.params[3] = sampleCount;
  element.length = 1 + static_cast<int>(sampleCount * 0.00907);
  for (int j = 0; j < sampleCount; ++j)
    element.samples[j] = static_cast<int16_t>((j * 37) % 20000 - 10000);
}

// A parameter file of one sample element whose block holds `stored` samples and claims `claimed`.
inline std::vector<uint8_t> OneSampleFile(int32_t claimed, int stored) {
  Bytes file;
  file.ParameterFileHeader().U8(1).U8(Sample).U8(0).I32(100).U16(95).I32(40);
  file.I32(200000).I32(100000).I32(40).I32(claimed);
  for (int p = 4; p < ParameterSlots; ++p)
    file.I32(0);
  file.I32(claimed);
  for (int j = 0; j < stored; ++j)
    file.I16(static_cast<int16_t>((j * 53) % 30000 - 15000));
  return file.data;
}

struct WavSpec {
  uint16_t tag = 1;
  uint16_t channels = 1;
  uint32_t rate = 44100;
  uint16_t bits = 16;
  uint32_t formatSize = 16;
  uint32_t frames = 500;
  bool listChunk = false;
  std::optional<uint32_t> claimedData;
  bool omitData = false;

  std::vector<uint8_t> Build() const {
    const int bytesPerSample = (bits + 7) / 8;
    Bytes body;
    body.Text("WAVE").Text("fmt ").I32(static_cast<int32_t>(formatSize));
    Bytes format;
    format.U16(tag).U16(channels).I32(static_cast<int32_t>(rate));
    format.I32(static_cast<int32_t>(rate * channels * bytesPerSample));
    format.U16(static_cast<uint16_t>(channels * bytesPerSample)).U16(bits);
    format.data.resize(formatSize, 0);
    body.data.insert(body.data.end(), format.data.begin(), format.data.end());
    if (listChunk)
      body.Text("LIST").I32(10).Text("INFOISFT\x02").U8(0);
    if (!omitData) {
      const uint32_t dataBytes = frames * channels * bytesPerSample;
      body.Text("data").I32(static_cast<int32_t>(claimedData.value_or(dataBytes)));
      for (uint32_t i = 0; i < dataBytes; ++i)
        body.U8(static_cast<uint8_t>((i * 29 + i / 7) & 0xFF));
    }
    Bytes file;
    file.Text("RIFF").I32(static_cast<int32_t>(body.data.size()));
    file.data.insert(file.data.end(), body.data.begin(), body.data.end());
    return file.data;
  }
};

}  // namespace monkey

// The whole set; `scratch` is a directory the parameter files are serialised through.
inline std::vector<DropFile> MakeDropFiles(const std::filesystem::path& scratch) {
  using namespace monkey;
  std::vector<DropFile> files;
  auto whole = [&](const std::string& name, const SoundDocument& document) {
    files.push_back(
        {name, DropPlace::File, DropOutcome::LoadsElements, document.count, Serialised(document, scratch)});
  };
  auto refused = [&](const std::string& name, std::vector<uint8_t> bytes) {
    files.push_back({name, DropPlace::File, DropOutcome::RefusedFile, 0, std::move(bytes)});
  };
  auto wav = [&](const std::string& name, const WavSpec& spec, bool accepted) {
    files.push_back({name, DropPlace::File, accepted ? DropOutcome::ImportsSample : DropOutcome::RefusedWav,
                     0, spec.Build()});
  };

  SoundDocument magic;
  Place(magic, Magic, 120, 80);
  whole("magic.krva", magic);
  // A name the title bar must shorten without cutting a character, and one without any extension.
  whole(
      "Zauberst\xC3\xA4"
      "be und Schwerter \xE2\x80\x93 \xC3\x96lf\xC3\xA4sser klirren laut.krva",
      magic);

  // Placed where the monkey's own blocks often stand, so that merged rows get lifted.
  SoundDocument pair;
  Place(pair, Metal, 100, 50);
  Place(pair, Vol, 300, 150);
  pair.elements[0].params[3] = 20000;
  whole("pair.krva", pair);
  whole("preset saved without an extension", pair);

  SoundDocument three;
  PlaceSample(three, 40, 60, 600);
  Place(three, Rv, 200, 120);
  Place(three, Magic, 500, 200, 30);
  three.elements[2].muted = 1;
  const std::vector<uint8_t> threeBytes = Serialised(three, scratch);
  whole("three.krva", three);

  // The slow generators, at lengths that render in a moment.
  SoundDocument shortHeavy;
  Place(shortHeavy, Explosion, 10, 30, 6);
  Place(shortHeavy, Wood, 400, 100, 10);
  Place(shortHeavy, Fire, 700, 250, 4);
  whole("short_heavy.krva", shortHeavy);

  whole("empty.krva", SoundDocument{});

  // Values no editor would make: limited on load.
  SoundDocument wild;
  Place(wild, Metal, 0, 0);
  wild.elements[0].start = 5000;
  wild.elements[0].length = 0;
  wild.elements[0].row = 60000;
  wild.elements[0].muted = 9;
  wild.elements[0].params[2] = -5;
  wild.elements[0].params[5] = 900000;
  Place(wild, Eq, 790, 269);
  wild.elements[1].length = 900;
  wild.elements[1].start = -30;
  whole("wild.KRVA", wild);

  files.push_back(
      {"long_sample.krva", DropPlace::File, DropOutcome::LoadsElements, 1, OneSampleFile(100000, 100000)});

  // Damaged parameter files, most of them made from the three-element file.
  const std::vector<uint8_t> pairBytes = Serialised(pair, scratch);
  refused("cut_in_arrays.krva", std::vector<uint8_t>(pairBytes.begin(), pairBytes.begin() + 40));
  refused("cut_in_samples.krva", std::vector<uint8_t>(threeBytes.begin(), threeBytes.end() - 300));
  std::vector<uint8_t> bytes = threeBytes;
  bytes[3] = 'x';
  refused("wrong_magic.krva", bytes);
  bytes = threeBytes;
  bytes[ParameterFileHeaderBytes] = 5;
  refused("count_five.krva", bytes);
  bytes = threeBytes;
  bytes[ParameterFileHeaderBytes + 1] = 11;  // the first element's kind
  refused("kind_eleven.krva", bytes);
  refused("huge_sample_count.krva", OneSampleFile(600000, 50));
  refused("negative_sample_count.krva", OneSampleFile(-1, 0));
  refused("header_only.krva",
          std::vector<uint8_t>(threeBytes.begin(), threeBytes.begin() + ParameterFileHeaderBytes));
  refused("zero_bytes.krva", {});
  refused("notes.txt", {'h', 'e', 'l', 'l', 'o', '\n'});

  // WAV files as people have them.
  wav("mono16.wav", {}, true);
  WavSpec spec;
  spec.channels = 2;
  spec.bits = 8;
  spec.rate = 22050;
  spec.frames = 400;
  wav("stereo8.wav", spec, true);
  spec = {};
  spec.bits = 24;
  spec.rate = 48000;
  wav("deep24.WAV", spec, true);
  spec = {};
  spec.rate = 11025;
  spec.frames = 300;
  spec.listChunk = true;
  wav("listed.wav", spec, true);
  spec = {};
  spec.frames = 0;
  wav("empty_data.wav", spec, true);
  spec = {};
  spec.frames = 100000;
  wav("too_long.wav", spec, true);
  spec = {};
  spec.frames = 50;
  spec.claimedData = 1u << 30;
  wav("data_claims_more.wav", spec, true);

  // WAV files no reader should take.
  std::vector<uint8_t> noRiff = WavSpec{}.Build();
  noRiff[0] = 'X';
  files.push_back({"no_riff.wav", DropPlace::File, DropOutcome::RefusedWav, 0, noRiff});
  spec = {};
  spec.tag = 3;
  spec.bits = 32;
  wav("float.wav", spec, false);
  spec = {};
  spec.rate = 96000;
  wav("rate96k.wav", spec, false);
  spec = {};
  spec.rate = 0;
  wav("rate_zero.wav", spec, false);
  spec = {};
  spec.formatSize = 12;
  wav("short_format.wav", spec, false);
  spec = {};
  spec.omitData = true;
  wav("no_data.wav", spec, false);
  spec = {};
  spec.bits = 4;
  wav("four_bit.wav", spec, false);
  std::vector<uint8_t> cut = WavSpec{}.Build();
  cut.resize(20);
  files.push_back({"cut_header.wav", DropPlace::File, DropOutcome::RefusedWav, 0, cut});

  files.push_back({"folder.krva", DropPlace::Directory, DropOutcome::Unreadable, 0, {}});
  files.push_back({"folder.wav", DropPlace::Directory, DropOutcome::UnreadableWav, 0, {}});
  files.push_back({"gone.krva", DropPlace::Missing, DropOutcome::Unreadable, 0, {}});
  files.push_back({"gone.wav", DropPlace::Missing, DropOutcome::UnreadableWav, 0, {}});
  return files;
}

}  // namespace korvane::testing
