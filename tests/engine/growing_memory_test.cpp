// Memory that grows without copying: what was written survives every growth, from a page to many
// megabytes (where the mapping has to move), and a request no larger than the memory changes nothing.
#include "engine/fast/growing_memory.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace korvane {
namespace {

TEST(GrowingMemory, KeepsWhatWasWrittenThroughEveryGrowth) {
  GrowingMemory memory;
  EXPECT_EQ(memory.size(), 0u);
  size_t written = 0;
  for (size_t bytes = 100; bytes <= (size_t{64} << 20); bytes *= 4) {
    ASSERT_TRUE(memory.GrowTo(bytes));
    ASSERT_GE(memory.size(), bytes);
    auto* words = static_cast<uint32_t*>(memory.data());
    for (size_t i = 0; i < written / 4; i += 1021)
      ASSERT_EQ(words[i], static_cast<uint32_t>(i * 2654435761u))
          << "word " << i << " after growing to " << bytes;
    for (size_t i = written / 4; i < bytes / 4; ++i)
      words[i] = static_cast<uint32_t>(i * 2654435761u);
    written = bytes / 4 * 4;
  }
  void* const data = memory.data();
  const size_t size = memory.size();
  ASSERT_TRUE(memory.GrowTo(1000));
  EXPECT_EQ(memory.data(), data);
  EXPECT_EQ(memory.size(), size);
}

}  // namespace
}  // namespace korvane
