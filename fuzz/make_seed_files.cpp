// Writes the parameter-file seeds of the fuzzers: compositions saved by the program's own writer (every
// kind with its defaults, sample blocks, 0 … 3 elements, elements placed next to those of the documents
// the merge fuzzer drops them on) and a few damaged copies of them.
//   fuzz_make_seed_files REPLACE_DIRECTORY MERGE_DIRECTORY
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "document/kinds.h"
#include "document/parameter_file.h"
#include "document/sound_document.h"
#include "generators/generators.h"

namespace {

using namespace korvane;

struct Placed {
  int kind;
  int start;
  int canvasY;
  int sampleCount = 0;  // kind 0 only
};

// A short decaying tone, so that a sample block holds something that sounds.
void FillSample(SoundElement& element, int sampleCount) {
  for (int j = 0; j < sampleCount; ++j) {
    const double decay = 1.0 - static_cast<double>(j) / sampleCount;
    element.samples[j] = static_cast<int16_t>(20000 * decay * std::sin(j * 0.0627));
  }
  element.params[0] = 200000;
  element.params[1] = 100000;
  element.params[2] = element.length = 1 + static_cast<int>(sampleCount * 0.00907);
  element.params[3] = sampleCount;
}

std::vector<uint8_t> Composition(const std::vector<Placed>& elements) {
  SoundDocument document;
  for (const Placed& placed : elements) {
    AddElement(document, placed.kind, placed.start, placed.canvasY);
    const int slot = document.count - 1;
    SoundElement& element = document.elements[slot];
    if (placed.kind == Sample) {
      FillSample(element, placed.sampleCount);
    } else {
      ApplyKindDefaults(document, slot);
      element.params[1] = 7000 * (slot + 1);
    }
  }
  const std::string path = "/tmp/korvane-seed-" + std::to_string(getpid()) + ".krva";
  std::vector<uint8_t> bytes;
  if (WriteParameterFile(document, path) == SaveResult::Written) {
    std::ifstream in(path, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  std::remove(path.c_str());
  return bytes;
}

bool Write(const std::string& directory, const std::string& name, const std::vector<uint8_t>& bytes) {
  std::ofstream out(directory + "/" + name, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

void PutI32(std::vector<uint8_t>& bytes, std::size_t offset, int32_t value) {
  for (int i = 0; i < 4; ++i)
    bytes[offset + i] = static_cast<uint8_t>(static_cast<uint32_t>(value) >> (8 * i));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s REPLACE_DIRECTORY MERGE_DIRECTORY\n", argv[0]);
    return 1;
  }
  const std::string replace = argv[1];
  const std::string merge = argv[2];
  bool written = true;
  const auto both = [&](const std::string& name, const std::vector<uint8_t>& bytes) {
    written = Write(replace, name, bytes) && Write(merge, name, bytes) && written;
  };

  both("empty.krva", Composition({}));
  for (int kind = Sample; kind < KindCount; ++kind) {
    const std::string name = std::string("one-") + Kinds[kind].machineName + ".krva";
    written = Write(replace, name, Composition({{kind, 120 + 30 * kind, 20 * kind, 200}})) && written;
  }
  both("two-sample-and-rv.krva", Composition({{Sample, 0, 100, 300}, {Rv, 10, 20}}));
  written = Write(replace, "three-swing-explosion-magic.krva",
                  Composition({{Swing, 0, 250}, {Explosion, 200, 150}, {Magic, 400, 50}})) &&
            written;
  written = Write(replace, "three-wood-metal-electric.krva",
                  Composition({{Wood, 50, 260}, {Metal, 300, 100}, {Electric, 700, 100}})) &&
            written;
  written =
      Write(replace, "three-fire-vol-eq.krva", Composition({{Fire, 0, 200}, {Vol, 0, 100}, {Eq, 0, 0}})) &&
      written;
  both("three-with-two-sample-blocks.krva",
       Composition({{Sample, 0, 250, 150}, {Swing, 300, 150}, {Sample, 600, 50, 0}}));

  // Next to the elements of the documents the merge fuzzer starts from: an imported sample at start 40,
  // row 60, a generator at start 100, row 5, and one at start 100, row 55. Merged copies get lifted.
  written = Write(merge, "near-imported-sample.krva", Composition({{Sample, 45, 58, 120}})) && written;
  written = Write(merge, "near-top-generator.krva", Composition({{Wood, 104, 0}, {Fire, 96, 8}})) && written;
  written = Write(merge, "near-both.krva", Composition({{Metal, 102, 50}, {Swing, 38, 60}, {Eq, 100, 0}})) &&
            written;

  // Damaged copies: each fails one check of the reader.
  const std::vector<uint8_t> sampleFile = Composition({{Sample, 0, 100, 40}, {Vol, 0, 50}});
  std::vector<uint8_t> bytes(sampleFile.begin(), sampleFile.begin() + 60);
  both("damaged-ends-in-arrays.krva", bytes);
  bytes.assign(sampleFile.begin(), sampleFile.end() - 7);
  both("damaged-ends-in-samples.krva", bytes);
  bytes = sampleFile;
  bytes[ParameterFileHeaderBytes] = 4;
  both("damaged-four-elements.krva", bytes);
  bytes = sampleFile;
  bytes[ParameterFileHeaderBytes + 2] = KindCount;
  both("damaged-unknown-kind.krva", bytes);
  bytes = sampleFile;
  PutI32(bytes, ParameterFileHeaderBytes + 1 + 68 * 2, -1);
  both("damaged-negative-sample-count.krva", bytes);
  return written ? 0 : 1;
}
