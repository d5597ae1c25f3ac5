// Helpers of the C API tests: a context that ends itself, the renders of one context, and the files
// of the composition table.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "capi/korvane.h"

namespace korvane::capi_support {

class Context {
 public:
  explicit Context(int threadCount = 0) {
    korvane_context_config config = korvane_context_config_init();
    config.thread_count = threadCount;
    result_ = korvane_context_init(&config, &context_);
  }
  ~Context() { korvane_context_uninit(context_); }
  Context(const Context&) = delete;
  Context& operator=(const Context&) = delete;

  korvane_context* get() const { return context_; }
  korvane_result initResult() const { return result_; }

 private:
  korvane_context* context_ = nullptr;
  korvane_result result_ = KORVANE_SUCCESS;
};

// The WAV bytes of the context's document; empty when silent, and a failure when the render fails.
inline std::vector<uint8_t> RenderWav(korvane_context* context) {
  std::vector<uint8_t> bytes(KORVANE_WAV_MAX_BYTES);
  size_t size = 0;
  const korvane_result result = korvane_render_wav(context, bytes.data(), bytes.size(), &size);
  EXPECT_EQ(result, KORVANE_SUCCESS) << korvane_result_description(result);
  bytes.resize(result == KORVANE_SUCCESS ? size : 0);
  return bytes;
}

inline std::vector<int16_t> RenderS16(korvane_context* context) {
  std::vector<int16_t> samples(KORVANE_MAX_FRAMES);
  size_t frames = 0;
  const korvane_result result = korvane_render_s16(context, samples.data(), samples.size(), &frames);
  samples.resize(result == KORVANE_SUCCESS ? frames : 0);
  return samples;
}

inline std::string CorpusFile(const std::string& name) {
  return std::string(KORVANE_FUZZ_CORPUS) + "/parameter_file_replace/" + name;
}

// Every composition of the table: each generator, each effect, samples, and mixes of three.
inline std::vector<std::string> CompositionTable() {
  std::vector<std::string> paths;
  for (const auto& entry : std::filesystem::directory_iterator(CorpusFile(""))) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("damaged-", 0) != 0)
      paths.push_back(entry.path().string());
  }
  std::sort(paths.begin(), paths.end());
  return paths;
}

}  // namespace korvane::capi_support
