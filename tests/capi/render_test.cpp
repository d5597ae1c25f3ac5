// A context renders exactly what `korvane render` writes, from a path and from memory, as WAV bytes,
// 16-bit and float samples; edits render as the saved file of the same edit does; two contexts on two
// threads render as one does alone.
#include <gtest/gtest.h>

#include <cstring>
#include <thread>

#include "../cli/cli_test_support.h"
#include "../document/document_test_support.h"
#include "capi_test_support.h"

namespace korvane {
namespace {

using capi_support::CompositionTable;
using capi_support::Context;
using capi_support::CorpusFile;
using capi_support::RenderS16;
using capi_support::RenderWav;

// What the executable writes for a file; empty when it writes nothing (a silent sound).
std::vector<uint8_t> ExecutableRender(const std::string& input, const support::ScratchDirectory& scratch) {
  const std::string output = scratch.File("out.wav");
  std::filesystem::remove(output);
  cli_support::RunKorvane({"render", input, "-o", output}, scratch);
  return support::ReadBytes(output);
}

std::vector<int16_t> SamplesOfWav(const std::vector<uint8_t>& wav) {
  std::vector<int16_t> samples;
  for (size_t at = cli_support::WavHeaderSize; at + 1 < wav.size(); at += 2)
    samples.push_back(static_cast<int16_t>(cli_support::U16At(wav, at)));
  return samples;
}

TEST(CApiRender, EveryCompositionRendersTheExecutablesBytesFromPathAndMemory) {
  support::ScratchDirectory scratch;
  Context context;
  ASSERT_EQ(context.initResult(), KORVANE_SUCCESS);
  int rendered = 0;
  for (const std::string& path : CompositionTable()) {
    SCOPED_TRACE(path);
    const std::vector<uint8_t> expected = ExecutableRender(path, scratch);

    ASSERT_EQ(korvane_open_file(context.get(), path.c_str()), KORVANE_SUCCESS);
    EXPECT_EQ(RenderWav(context.get()), expected);

    const std::vector<uint8_t> file = support::ReadBytes(path);
    ASSERT_EQ(korvane_open_memory(context.get(), file.data(), file.size()), KORVANE_SUCCESS);
    const std::vector<uint8_t> wav = RenderWav(context.get());
    EXPECT_EQ(wav, expected);

    const std::vector<int16_t> samples = RenderS16(context.get());
    EXPECT_EQ(samples, SamplesOfWav(expected));
    std::vector<float> floats(KORVANE_MAX_FRAMES);
    size_t frames = 0;
    const korvane_result floatResult =
        korvane_render_f32(context.get(), floats.data(), floats.size(), &frames);
    EXPECT_EQ(floatResult, KORVANE_SUCCESS);
    ASSERT_EQ(frames, samples.size());
    for (size_t i = 0; i < frames; ++i)
      ASSERT_EQ(floats[i], samples[i] / 32768.0f) << i;
    rendered += !expected.empty();
  }
  EXPECT_GE(rendered, 13);  // the corpus but its silent files: the empty one and each effect alone
}

// A silent sound is a render of no frames: success, nothing written, and no buffer needed.
TEST(CApiRender, SilentSoundSucceedsWithNoFrames) {
  Context context;
  const std::vector<uint8_t> empty = support::ReadBytes(CorpusFile("empty.krva"));
  ASSERT_EQ(korvane_open_memory(context.get(), empty.data(), empty.size()), KORVANE_SUCCESS);
  std::vector<uint8_t> wav(KORVANE_WAV_MAX_BYTES, 0xAB);
  size_t size = 99;
  EXPECT_EQ(korvane_render_wav(context.get(), wav.data(), wav.size(), &size), KORVANE_SUCCESS);
  EXPECT_EQ(size, 0u);
  EXPECT_EQ(wav[0], 0xAB);
  EXPECT_STREQ(korvane_context_error(context.get()), "");
  size = 99;
  EXPECT_EQ(korvane_render_wav(context.get(), nullptr, 0, &size), KORVANE_SUCCESS);
  EXPECT_EQ(size, 0u);
  size_t frames = 99;
  EXPECT_EQ(korvane_render_s16(context.get(), nullptr, 0, &frames), KORVANE_SUCCESS);
  EXPECT_EQ(frames, 0u);
  frames = 99;
  float sample = 0.5f;
  EXPECT_EQ(korvane_render_f32(context.get(), &sample, 1, &frames), KORVANE_SUCCESS);
  EXPECT_EQ(frames, 0u);
  EXPECT_EQ(sample, 0.5f);
}

// Every buffer is asked for its size the same way: a null buffer (whatever capacity is given) tells
// the size with KORVANE_BUFFER_TOO_SMALL; a buffer of that size then takes the output.
TEST(CApiRender, NullBufferAsksForTheSizeOfEveryOutput) {
  Context context;
  ASSERT_EQ(korvane_open_file(context.get(), CorpusFile("one-wood.krva").c_str()), KORVANE_SUCCESS);
  const std::vector<uint8_t> wav = RenderWav(context.get());
  ASSERT_GT(wav.size(), 44u);
  const size_t frames = (wav.size() - 44) / 2;
  struct Query {
    const char* what;
    korvane_result (*ask)(korvane_context*, size_t, size_t*);
    size_t expected;
  };
  const Query queries[] = {
      {"wav",
       [](korvane_context* c, size_t capacity, size_t* n) {
         return korvane_render_wav(c, nullptr, capacity, n);
       },
       wav.size()},
      {"s16",
       [](korvane_context* c, size_t capacity, size_t* n) {
         return korvane_render_s16(c, nullptr, capacity, n);
       },
       frames},
      {"f32",
       [](korvane_context* c, size_t capacity, size_t* n) {
         return korvane_render_f32(c, nullptr, capacity, n);
       },
       frames},
      {"save",
       [](korvane_context* c, size_t capacity, size_t* n) {
         return korvane_save_memory(c, nullptr, capacity, n);
       },
       80},
  };
  for (const Query& query : queries) {
    for (const size_t capacity : {size_t{0}, size_t{KORVANE_WAV_MAX_BYTES}}) {
      SCOPED_TRACE(std::string(query.what) + " capacity " + std::to_string(capacity));
      size_t size = 0;
      EXPECT_EQ(query.ask(context.get(), capacity, &size), KORVANE_BUFFER_TOO_SMALL);
      EXPECT_EQ(size, query.expected);
    }
  }
  std::vector<int16_t> samples(frames);
  size_t written = 0;
  EXPECT_EQ(korvane_render_s16(context.get(), samples.data(), samples.size(), &written), KORVANE_SUCCESS);
  EXPECT_EQ(written, frames);
}

TEST(CApiRender, SmallBufferIsToldTheSizeAndLeftUntouched) {
  Context context;
  ASSERT_EQ(korvane_open_file(context.get(), CorpusFile("one-wood.krva").c_str()), KORVANE_SUCCESS);
  const std::vector<uint8_t> whole = RenderWav(context.get());
  ASSERT_GT(whole.size(), 44u);

  std::vector<uint8_t> small(whole.size() - 1, 0xAB);
  size_t size = 0;
  EXPECT_EQ(korvane_render_wav(context.get(), small.data(), small.size(), &size), KORVANE_BUFFER_TOO_SMALL);
  EXPECT_EQ(size, whole.size());
  EXPECT_TRUE(std::all_of(small.begin(), small.end(), [](uint8_t b) { return b == 0xAB; }));

  std::vector<int16_t> samples(10, 7);
  size_t frames = 0;
  EXPECT_EQ(korvane_render_s16(context.get(), samples.data(), samples.size(), &frames),
            KORVANE_BUFFER_TOO_SMALL);
  EXPECT_EQ(frames, (whole.size() - 44) / 2);
  EXPECT_EQ(samples, std::vector<int16_t>(10, 7));
}

// An edit made through the API sounds as the file saved after it does when the executable renders it:
// the context re-renders only what changed, and that must not differ from a fresh render.
TEST(CApiRender, EditsRenderAsTheirSavedFileDoes) {
  support::ScratchDirectory scratch;
  Context context;
  ASSERT_EQ(korvane_open_file(context.get(), CorpusFile("three-wood-metal-electric.krva").c_str()),
            KORVANE_SUCCESS);
  RenderWav(context.get());

  struct Edit {
    const char* what;
    void (*apply)(korvane_context*);
  };
  const Edit edits[] = {
      {"a new seed for element 1", [](korvane_context* c) { korvane_set_param(c, 1, 1, 4321); }},
      {"element 0 muted",
       [](korvane_context* c) {
         korvane_element e;
         korvane_get_element(c, 0, &e);
         e.muted = 1;
         korvane_set_element(c, 0, &e);
       }},
      {"element 2 moved and shortened",
       [](korvane_context* c) {
         korvane_element e;
         korvane_get_element(c, 2, &e);
         e.start = 300;
         e.length = 60;
         korvane_set_element(c, 2, &e);
       }},
      {"element 1 removed", [](korvane_context* c) { korvane_remove_element(c, 1); }},
      {"an Rv added above",
       [](korvane_context* c) { korvane_add_element(c, KORVANE_KIND_RV, 0, 0, nullptr); }},
  };
  for (const Edit& edit : edits) {
    SCOPED_TRACE(edit.what);
    edit.apply(context.get());
    size_t size = 0;
    ASSERT_EQ(korvane_save_memory(context.get(), nullptr, 0, &size), KORVANE_BUFFER_TOO_SMALL);
    std::vector<uint8_t> saved(size);
    ASSERT_EQ(korvane_save_memory(context.get(), saved.data(), saved.size(), &size), KORVANE_SUCCESS);
    const std::string path = scratch.File("edited.krva");
    support::WriteBytes(path, saved);
    EXPECT_EQ(RenderWav(context.get()), ExecutableRender(path, scratch));
  }
}

TEST(CApiRender, TwoContextsOnTwoThreadsRenderAsOneAlone) {
  const std::string paths[2] = {CorpusFile("three-swing-explosion-magic.krva"),
                                CorpusFile("three-fire-vol-eq.krva")};
  std::vector<uint8_t> alone[2];
  for (int i = 0; i < 2; ++i) {
    Context context(1);
    ASSERT_EQ(korvane_open_file(context.get(), paths[i].c_str()), KORVANE_SUCCESS);
    alone[i] = RenderWav(context.get());
    ASSERT_FALSE(alone[i].empty());
  }

  constexpr int Rounds = 3;
  std::vector<uint8_t> together[2][Rounds];
  auto renderRounds = [&](int which) {
    Context context(2);  // each with helper threads of its own as well
    for (int round = 0; round < Rounds; ++round) {
      korvane_open_file(context.get(), paths[which].c_str());
      together[which][round] = RenderWav(context.get());
    }
  };
  std::thread first(renderRounds, 0), second(renderRounds, 1);
  first.join();
  second.join();
  for (int i = 0; i < 2; ++i) {
    for (int round = 0; round < Rounds; ++round)
      EXPECT_EQ(together[i][round], alone[i]) << "file " << i << " round " << round;
  }

  // More threads than a render can use are capped, not refused, and change nothing.
  Context many(100000);
  ASSERT_EQ(many.initResult(), KORVANE_SUCCESS);
  ASSERT_EQ(korvane_open_file(many.get(), paths[0].c_str()), KORVANE_SUCCESS);
  EXPECT_EQ(RenderWav(many.get()), alone[0]);
}

}  // namespace
}  // namespace korvane
