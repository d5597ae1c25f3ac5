// korvane_match through the shared library: a recording in, the composition found in the context.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "capi_test_support.h"

namespace korvane {
namespace {

using capi_support::Context;
using capi_support::RenderWav;

// A short knock of our own: one Wood element at its defaults, as floats.
std::vector<float> Knock() {
  Context context;
  EXPECT_EQ(korvane_add_element(context.get(), KORVANE_KIND_WOOD, 0, 200, nullptr), KORVANE_SUCCESS);
  // The buffer has room for the longest render, so no size query is needed; the resize below cuts
  // it to the frames written.
  std::vector<float> samples(KORVANE_MAX_FRAMES);
  size_t frames = 0;
  EXPECT_EQ(korvane_render_f32(context.get(), samples.data(), samples.size(), &frames), KORVANE_SUCCESS);
  samples.resize(frames);
  return samples;
}

// A search time of 0.3 keeps the tests short, so they check what holds for any result and not how
// close the match comes.
korvane_match_config Quick() {
  korvane_match_config config = korvane_match_config_init();
  config.seconds = 0.3;
  config.thread_count = 4;
  return config;
}

TEST(CApiMatch, PutsTheCompositionFoundIntoTheContext) {
  const std::vector<float> knock = Knock();
  Context context;
  korvane_match_config config = Quick();
  // Two sound kinds and one effect: the loop below checks that the search took nothing from
  // outside this list.
  config.kinds = "wood,metal,rv";
  korvane_match_report report{};
  ASSERT_EQ(korvane_match(context.get(), knock.data(), knock.size(), &config, &report), KORVANE_SUCCESS)
      << korvane_context_error(context.get());
  // The search may do no better than the nearest preset, but it must not end up further from the
  // recording.
  EXPECT_LE(report.distance, report.nearest_preset_distance);
  EXPECT_GT(report.renders, 0);
  EXPECT_GT(std::strlen(report.nearest_preset), 0u);
  int count = 0;
  ASSERT_EQ(korvane_element_count(context.get(), &count), KORVANE_SUCCESS);
  ASSERT_GE(count, 1);
  for (int index = 0; index < count; ++index) {
    korvane_element element;
    ASSERT_EQ(korvane_get_element(context.get(), index, &element), KORVANE_SUCCESS);
    EXPECT_TRUE(element.kind == KORVANE_KIND_WOOD || element.kind == KORVANE_KIND_METAL ||
                element.kind == KORVANE_KIND_RV)
        << element.kind;
  }
  // Elements alone do not prove a sound, since effects by themselves render silent; the bytes must
  // not be empty.
  EXPECT_FALSE(RenderWav(context.get()).empty());
}

TEST(CApiMatch, RefusesWhatCannotBeMatchedAndKeepsTheDocument) {
  const std::vector<float> knock = Knock();
  const std::vector<float> silence(44100, 0.0f);
  // 3 × 44100 = 132300 samples of a sine with peak 0.5: loud enough that silence cannot be the
  // reason for the refusal.
  std::vector<float> long_noise(3 * 44100);
  for (std::size_t i = 0; i < long_noise.size(); ++i)
    long_noise[i] = static_cast<float>(std::sin(static_cast<double>(i) * 0.7) * 0.5);
  Context context;
  // A Swing element gives the context a sound of its own, so a document that was replaced or
  // emptied would show in the bytes compared below.
  ASSERT_EQ(korvane_add_element(context.get(), KORVANE_KIND_SWING, 0, 100, nullptr), KORVANE_SUCCESS);
  const std::vector<uint8_t> before = RenderWav(context.get());
  korvane_match_config unknown = Quick();
  // One unknown name refuses the whole list, even beside a valid one.
  unknown.kinds = "swing,laser";
  korvane_match_config effectsOnly = Quick();
  // Both names are known, but they are effects and leave nothing that makes a sound.
  effectsOnly.kinds = "rv,eq";
  korvane_match_config tooMany = Quick();
  tooMany.most_elements = 4;
  const korvane_match_config quick = Quick();
  const struct {
    const std::vector<float>* recording;
    const korvane_match_config* config;
    korvane_result expected;
  } cases[] = {
      {&silence, &quick, KORVANE_RECORDING_REFUSED}, {&long_noise, &quick, KORVANE_RECORDING_REFUSED},
      {&knock, &unknown, KORVANE_INVALID_ARGUMENT},  {&knock, &effectsOnly, KORVANE_INVALID_ARGUMENT},
      {&knock, &tooMany, KORVANE_INVALID_ARGUMENT},
  };
  // The cases share one context, so damage done by one refusal would also show in those after it.
  // The knock is a usable recording, which leaves the config as the only cause in its three cases.
  for (const auto& c : cases) {
    EXPECT_EQ(korvane_match(context.get(), c.recording->data(), c.recording->size(), c.config, nullptr),
              c.expected);
    EXPECT_STRNE(korvane_context_error(context.get()), "");
    EXPECT_EQ(RenderWav(context.get()), before);
  }
  // A null recording with a count of 10 must be refused before a sample is read.
  EXPECT_EQ(korvane_match(context.get(), nullptr, 10, &quick, nullptr), KORVANE_INVALID_ARGUMENT);
}

TEST(CApiMatch, StopsWhenTheCallerCancels) {
  const std::vector<float> knock = Knock();
  Context context;
  korvane_match_config config = Quick();
  // With 600 seconds allowed, the search has no reason to end by itself soon; the flag has to stop
  // it.
  config.seconds = 600;
  volatile int stop = 0;
  config.cancel = &stop;
  // user_data is a plain void pointer, so volatile is cast away here and put back in the callback.
  config.user_data = const_cast<int*>(&stop);
  // The first progress report sets the flag, so the cancel comes while the search is running. The
  // lambda captures nothing, as a C function pointer requires, and reaches the flag through
  // user_data.
  config.progress = [](double, double, void* user_data) { *static_cast<volatile int*>(user_data) = 1; };
  EXPECT_EQ(korvane_match(context.get(), knock.data(), knock.size(), &config, nullptr), KORVANE_CANCELLED);
}

}  // namespace
}  // namespace korvane
