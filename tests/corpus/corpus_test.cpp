// Every composition of the corpus renders to the bytes pinned for it: the exported WAV file of each,
// through the same load, play and export as `korvane render`.
#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "../document/document_test_support.h"
#include "document/parameter_file.h"
#include "document/wav_export.h"
#include "engine/engine.h"
#include "engine/render.h"
#include "engine/render_path.h"
#include "generators/generators.h"
#include "support/composition_corpus.h"
#include "support/sound_hash.h"
#ifdef KORVANE_EXECUTABLE
#include "../cli/cli_test_support.h"
#endif

namespace korvane {
namespace {

constexpr uint64_t SilentFingerprint = 0;  // no file is written for a silent render

std::map<int, uint64_t> PinnedFingerprints() {
  std::map<int, uint64_t> pinned;
  std::ifstream table(std::string(KORVANE_TEST_DATA) + "/corpus_fingerprints.txt");
  std::string line;
  while (std::getline(table, line)) {
    if (line.empty() || line[0] == '#')
      continue;
    std::istringstream fields(line);
    int index = -1;
    std::string hex;
    fields >> index >> hex;
    pinned[index] = std::stoull(hex, nullptr, 16);
  }
  return pinned;
}

// The exported file's bytes hashed, or SilentFingerprint when the export writes nothing.
uint64_t ExportFingerprint(const Engine& engine, const std::string& wavPath) {
  std::remove(wavPath.c_str());
  if (WriteWav(wavPath, BuildWavHeader(), engine.pcmBuffer.data()) != ExportResult::Written)
    return SilentFingerprint;
  return Fnv1a64(support::ReadBytes(wavPath));
}

uint64_t RenderFingerprint(Engine& engine, const std::string& krvaPath, const std::string& wavPath) {
  SoundDocument document;
  if (LoadParameterFile(document, krvaPath, LoadMode::Replace) != LoadResult::Loaded)
    return ~0ull;
  document.soloMode = false;
  document.mixStale = true;
  RenderAndMix(document, engine);
  return ExportFingerprint(engine, wavPath);
}

void WriteCorpusFile(const std::string& path, int index) {
  const std::vector<uint8_t> bytes = CorpusParameterFile(index);
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

TEST(Corpus, EveryCompositionRendersItsPinnedBytes) {
  const std::map<int, uint64_t> pinned = PinnedFingerprints();
  ASSERT_EQ(pinned.size(), static_cast<size_t>(CorpusSize)) << "tests/data/corpus_fingerprints.txt";
  support::ScratchDirectory scratch;
  const std::string krva = scratch.File("entry.krva"), wav = scratch.File("entry.wav");
  Engine engine(KindGenerators());
  std::ostringstream actual;
  int differing = 0, silent = 0;
  for (int index = 0; index < CorpusSize; ++index) {
    WriteCorpusFile(krva, index);
    const uint64_t fingerprint = RenderFingerprint(engine, krva, wav);
    char line[64];
    std::snprintf(line, sizeof line, "%d %016" PRIx64 "\n", index, fingerprint);
    actual << line;
    silent += fingerprint == SilentFingerprint;
    if (fingerprint != pinned.at(index)) {
      ++differing;
      ADD_FAILURE() << "corpus entry " << index << " renders differently";
    }
  }
  // Some entries are silent (everything muted, an effect that silences the mix, a sound that starts
  // where the output ends); most make sound.
  EXPECT_LT(silent, CorpusSize / 8);
  if (differing > 0) {
    std::ofstream("corpus_fingerprints.actual.txt") << actual.str();
    ADD_FAILURE() << differing << " of " << CorpusSize
                  << " entries differ; their fingerprints are in corpus_fingerprints.actual.txt";
  }
}

#ifdef KORVANE_EXECUTABLE
// The executable makes a fresh document and engine per file: entries rendered by it give the same
// bytes as the one engine above rendering entry after entry.
TEST(Corpus, TheExecutableRendersTheSameBytes) {
  const std::map<int, uint64_t> pinned = PinnedFingerprints();
  support::ScratchDirectory scratch;
  for (int index = 0; index < CorpusSize; index += 37) {
    const std::string krva = scratch.File("entry" + std::to_string(index) + ".krva");
    const std::string wav = scratch.File("entry" + std::to_string(index) + ".wav");
    WriteCorpusFile(krva, index);
    const cli_support::CommandOutcome run = cli_support::RunKorvane({"render", krva}, scratch);
    const uint64_t expected = pinned.at(index);
    if (expected == SilentFingerprint) {
      EXPECT_EQ(run.status, 3) << "entry " << index;
      continue;
    }
    ASSERT_EQ(run.status, 0) << "entry " << index << ": " << run.err;
    EXPECT_EQ(Fnv1a64(support::ReadBytes(wav)), expected) << "entry " << index;
  }
}
#endif

// The fast path on a given number of threads gives every entry its pinned bytes: a subset of the
// corpus on each, denser where the threads are few, each count in a test of its own so they run side
// by side.
class CorpusOnThreads : public ::testing::TestWithParam<int> {};

TEST_P(CorpusOnThreads, EntriesRenderTheirPinnedBytes) {
  const int threads = GetParam();
#if defined(__SANITIZE_ADDRESS__)
  // Under AddressSanitizer, whose work is the memory each count touches, not the bytes each entry
  // renders (the whole corpus runs there once, above), a quarter as many.
  const int stride = threads <= 3 ? 12 : 28;
#else
  const int stride = threads <= 3 ? 3 : 7;
#endif
  const std::map<int, uint64_t> pinned = PinnedFingerprints();
  support::ScratchDirectory scratch;
  const std::string krva = scratch.File("entry.krva"), wav = scratch.File("entry.wav");
  Engine engine(KindGenerators());
  FastPathOptions options;
  options.threads = threads;
  UseFastPath(engine, options);
  for (int index = threads % stride; index < CorpusSize; index += stride) {
    WriteCorpusFile(krva, index);
    EXPECT_EQ(RenderFingerprint(engine, krva, wav), pinned.at(index)) << "corpus entry " << index;
  }
}

INSTANTIATE_TEST_SUITE_P(Threads, CorpusOnThreads, ::testing::Values(1, 2, 3, 7, 15));

// The straightforward path, which the fast one is held to, gives the entries their pinned bytes too: a
// strided part of the corpus in every run (every ReferenceStride-th entry, shared out among shards that
// run side by side), so the reference itself stays what the stored sounds are.
constexpr int ReferenceShards = 8;
#if defined(__SANITIZE_ADDRESS__)
constexpr int ReferenceStride = 16;  // the memory each render touches, not its bytes, is the point there
#else
constexpr int ReferenceStride = 2;
#endif

class CorpusOnTheReferencePath : public ::testing::TestWithParam<int> {};

TEST_P(CorpusOnTheReferencePath, EntriesRenderTheirPinnedBytes) {
  const int shard = GetParam();
  const std::map<int, uint64_t> pinned = PinnedFingerprints();
  support::ScratchDirectory scratch;
  const std::string krva = scratch.File("entry.krva"), wav = scratch.File("entry.wav");
  Engine engine(KindGenerators());
  UseReferencePath(engine);
  int rendered = 0;
  for (int index = shard * ReferenceStride; index < CorpusSize; index += ReferenceStride * ReferenceShards) {
    WriteCorpusFile(krva, index);
    EXPECT_EQ(RenderFingerprint(engine, krva, wav), pinned.at(index)) << "corpus entry " << index;
    ++rendered;
  }
  EXPECT_GT(rendered, 0);
}

INSTANTIATE_TEST_SUITE_P(Shards, CorpusOnTheReferencePath, ::testing::Range(0, ReferenceShards));

#ifdef KORVANE_EXECUTABLE
// One `korvane render` of many entries renders them side by side, each file to its pinned bytes, and
// reports the silent ones with status 3 as one file at a time would.
TEST(Corpus, ABatchOfEntriesRendersTheirPinnedBytes) {
  const std::map<int, uint64_t> pinned = PinnedFingerprints();
  support::ScratchDirectory scratch;
  std::vector<std::string> arguments{"render"};
  bool anySilent = false;
  for (int index = 1; index < CorpusSize; index += 4) {
    arguments.push_back(scratch.File("entry" + std::to_string(index) + ".krva"));
    WriteCorpusFile(arguments.back(), index);
    anySilent = anySilent || pinned.at(index) == SilentFingerprint;
  }
  setenv("KORVANE_THREADS", "4", 1);
  const cli_support::CommandOutcome run = cli_support::RunKorvane(arguments, scratch);
  unsetenv("KORVANE_THREADS");
  EXPECT_EQ(run.status, anySilent ? 3 : 0) << run.err;
  for (int index = 1; index < CorpusSize; index += 4) {
    const std::vector<uint8_t> wav =
        support::ReadBytes(scratch.File("entry" + std::to_string(index) + ".wav"));
    const uint64_t expected = pinned.at(index);
    EXPECT_EQ(wav.empty() ? SilentFingerprint : Fnv1a64(wav), expected) << "entry " << index;
  }
}
#endif

}  // namespace
}  // namespace korvane
