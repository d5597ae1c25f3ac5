// Memory that runs out at any allocation of an open or a render comes back as KORVANE_OUT_OF_MEMORY (or
// as the same sound, where the memory was optional), never as an exception or an abort, and the context
// stays usable: once memory is there again it
// renders what it rendered before. Allocations fail through this program's own operator new, which
// the shared library's calls reach as well.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>

#include "../document/document_test_support.h"
#include "capi_test_support.h"

namespace {

// Allocations left before one fails; negative: none fails.
std::atomic<long> allocationsBeforeFailure{-1};
std::atomic<long> allocationsSeen{0};

void* Allocate(std::size_t size) {
  allocationsSeen.fetch_add(1, std::memory_order_relaxed);
  if (allocationsBeforeFailure.load(std::memory_order_relaxed) >= 0 &&
      allocationsBeforeFailure.fetch_sub(1, std::memory_order_relaxed) == 0) {
    return nullptr;
  }
  return std::malloc(size == 0 ? 1 : size);
}

}  // namespace

void* operator new(std::size_t size) {
  if (void* memory = Allocate(size))
    return memory;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
  return operator new(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  return Allocate(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return Allocate(size);
}
void operator delete(void* memory) noexcept {
  std::free(memory);
}
void operator delete[](void* memory) noexcept {
  std::free(memory);
}
void operator delete(void* memory, std::size_t) noexcept {
  std::free(memory);
}
void operator delete[](void* memory, std::size_t) noexcept {
  std::free(memory);
}

namespace korvane {
namespace {

using capi_support::Context;
using capi_support::CorpusFile;
using capi_support::RenderWav;

TEST(CApiOutOfMemory, EveryFailedAllocationIsReportedAndTheContextRecovers) {
  const std::vector<uint8_t> file = support::ReadBytes(CorpusFile("two-sample-and-rv.krva"));
  const std::vector<uint8_t> second = support::ReadBytes(CorpusFile("three-wood-metal-electric.krva"));
  std::vector<uint8_t> expected;
  {
    Context context(1);
    ASSERT_EQ(korvane_open_memory(context.get(), second.data(), second.size()), KORVANE_SUCCESS);
    expected = RenderWav(context.get());
  }

  std::vector<uint8_t> wav(KORVANE_WAV_MAX_BYTES);
  int failures = 0;
  for (long failAt = 0;; ++failAt) {
    Context context(1);
    ASSERT_EQ(korvane_open_memory(context.get(), file.data(), file.size()), KORVANE_SUCCESS);
    size_t size = 0;
    allocationsSeen = 0;
    allocationsBeforeFailure = failAt;
    korvane_result result = korvane_open_memory(context.get(), second.data(), second.size());
    if (result == KORVANE_SUCCESS)
      result = korvane_render_wav(context.get(), wav.data(), wav.size(), &size);
    const bool failureHappened = allocationsBeforeFailure < 0;
    allocationsBeforeFailure = -1;
    if (!failureHappened) {
      EXPECT_EQ(result, KORVANE_SUCCESS);
      break;
    }
    if (result == KORVANE_SUCCESS) {
      // Some working memory is optional: without it the render takes a slower road to the same sound.
      wav.resize(size);
      EXPECT_EQ(wav, expected) << "allocation " << failAt;
      wav.resize(KORVANE_WAV_MAX_BYTES);
      continue;
    }
    ++failures;
    ASSERT_EQ(result, KORVANE_OUT_OF_MEMORY) << "allocation " << failAt;
    EXPECT_EQ(std::string(korvane_context_error(context.get())).rfind("not enough memory", 0), 0u);
    // Whether the failure came in the open or in the render, the context is whole: open the second
    // document again and its sound is the one expected.
    ASSERT_EQ(korvane_open_memory(context.get(), second.data(), second.size()), KORVANE_SUCCESS);
    EXPECT_EQ(RenderWav(context.get()), expected) << "allocation " << failAt;
  }
  EXPECT_GT(failures, 3);
}

}  // namespace
}  // namespace korvane
