// A program linked against the 0.1 library asks the loader for the KORVANE_0 version of each function;
// those keep the 0.1 contracts (a config of the thread count alone, KORVANE_SILENT for a silent sound,
// a null render buffer refused) while the same render gives the same bytes. The config of this header
// carries its size, and the library refuses one whose size it does not know.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include "../document/document_test_support.h"
#include "capi_test_support.h"

namespace korvane {
namespace {

using capi_support::CorpusFile;
using capi_support::RenderWav;

struct Config0_1 {
  int thread_count;
};

template <typename Function>
Function Version0_1(const char* name) {
  void* symbol = dlvsym(RTLD_DEFAULT, name, "KORVANE_0");
  EXPECT_NE(symbol, nullptr) << name << "@KORVANE_0: " << dlerror();
  return reinterpret_cast<Function>(symbol);
}

using ConfigInit0_1 = Config0_1 (*)();
using ContextInit0_1 = korvane_result (*)(const Config0_1*, korvane_context**);
using RenderWav0_1 = korvane_result (*)(korvane_context*, void*, size_t, size_t*);
using RenderS16_0_1 = korvane_result (*)(korvane_context*, int16_t*, size_t, size_t*);

TEST(CApiInterface0_1, ProgramsLinkedAgainst0_1KeepItsContracts) {
  const auto configInit = Version0_1<ConfigInit0_1>("korvane_context_config_init");
  const auto contextInit = Version0_1<ContextInit0_1>("korvane_context_init");
  const auto renderWav = Version0_1<RenderWav0_1>("korvane_render_wav");
  const auto renderS16 = Version0_1<RenderS16_0_1>("korvane_render_s16");
  ASSERT_TRUE(configInit && contextInit && renderWav && renderS16);

  Config0_1 config = configInit();
  EXPECT_EQ(config.thread_count, 0);
  config.thread_count = -1;
  korvane_context* context = nullptr;
  EXPECT_EQ(contextInit(&config, &context), KORVANE_INVALID_ARGUMENT);
  config.thread_count = 2;
  ASSERT_EQ(contextInit(&config, &context), KORVANE_SUCCESS);

  ASSERT_EQ(korvane_open_file(context, CorpusFile("three-fire-vol-eq.krva").c_str()), KORVANE_SUCCESS);
  std::vector<uint8_t> wav(KORVANE_WAV_MAX_BYTES);
  size_t size = 0;
  ASSERT_EQ(renderWav(context, wav.data(), wav.size(), &size), KORVANE_SUCCESS);
  wav.resize(size);
  capi_support::Context current(2);
  ASSERT_EQ(korvane_open_file(current.get(), CorpusFile("three-fire-vol-eq.krva").c_str()), KORVANE_SUCCESS);
  EXPECT_EQ(wav, RenderWav(current.get()));
  size_t frames = 0;
  EXPECT_EQ(renderS16(context, nullptr, 0, &frames), KORVANE_INVALID_ARGUMENT);

  const std::vector<uint8_t> empty = support::ReadBytes(CorpusFile("empty.krva"));
  ASSERT_EQ(korvane_open_memory(context, empty.data(), empty.size()), KORVANE_SUCCESS);
  std::vector<int16_t> samples(KORVANE_MAX_FRAMES);
  frames = 99;
  EXPECT_EQ(renderS16(context, samples.data(), samples.size(), &frames), KORVANE_SILENT);
  EXPECT_EQ(frames, 0u);
  EXPECT_STREQ(korvane_context_error(context), "the sound is silent; no file written");
  korvane_context_uninit(context);
}

TEST(CApiInterface0_1, ConfigOfUnknownSizeIsRefused) {
  korvane_context_config config = korvane_context_config_init();
  EXPECT_EQ(config.struct_size, sizeof config);
  EXPECT_EQ(config.thread_count, 0);
  for (const size_t size : {size_t{0}, sizeof(int), sizeof config + 8}) {
    korvane_context_config wrong = config;
    wrong.struct_size = size;
    korvane_context* context = reinterpret_cast<korvane_context*>(1);
    EXPECT_EQ(korvane_context_init(&wrong, &context), KORVANE_INVALID_ARGUMENT) << size;
    EXPECT_EQ(context, nullptr);
  }
  korvane_context* context = nullptr;
  ASSERT_EQ(korvane_context_init(&config, &context), KORVANE_SUCCESS);
  korvane_context_uninit(context);
}

}  // namespace
}  // namespace korvane
