// The knee's values before their rounding to 16 bits, which deeper exports are made from: asking for
// them leaves the 16-bit output as it is, and each one truncates to the 16-bit sample beside it.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "../document/document_test_support.h"
#include "document/parameter_file.h"
#include "engine/engine.h"
#include "engine/render.h"
#include "engine/render_path.h"
#include "generators/generators.h"
#include "support/composition_corpus.h"

namespace korvane {
namespace {

// Knee inputs on both sides of its corners, the hard limit, and the largest magnitudes.
TEST(SoftKneeValue, TruncatesToTheKneesSixteenBitSample) {
  const double inputs[] = {0,      0.99,  -0.99, 1.5,    -1.5,    29999.9, -29999.9, 30000, -30000, 35000,
                           -35000, 39999, 40000, -40000, 40000.1, 65532,   -65532,   1e300, -1e300};
  for (double x : inputs) {
    const double value = SoftKneeValue(x);
    EXPECT_EQ(static_cast<int16_t>(value), SoftKnee(x)) << x;
    EXPECT_LE(std::fabs(value), 32767.0) << x;
  }
  EXPECT_EQ(SoftKneeValue(35000), 30000 + 2767 * (1 - 0.25));
  EXPECT_EQ(SoftKneeValue(-12.75), -12.75);
}

TEST(UnroundedOutput, LeavesTheSixteenBitOutputAsItIsOnBothPaths) {
  support::ScratchDirectory scratch;
  const std::string krva = scratch.File("entry.krva");
  std::vector<double> unrounded(OutputCapacity);
  int withDetail = 0;
  for (int index = 0; index < 20; index += 4) {
    support::WriteBytes(krva, CorpusParameterFile(index));
    for (bool fast : {false, true}) {
      SCOPED_TRACE(std::to_string(index) + (fast ? " fast" : " straightforward"));
      std::vector<int16_t> outputs[2];
      for (bool asked : {false, true}) {
        SoundDocument document;
        ASSERT_EQ(LoadParameterFile(document, krva, LoadMode::Replace), LoadResult::Loaded);
        Engine engine(KindGenerators());
        if (!fast)
          UseReferencePath(engine);
        engine.unroundedOutput = asked ? unrounded.data() : nullptr;
        document.mixStale = true;
        RenderAndMix(document, engine);
        outputs[asked].assign(engine.pcmBuffer.begin(), engine.pcmBuffer.begin() + OutputCapacity);
      }
      ASSERT_EQ(outputs[1], outputs[0]);
      for (int i = 0; i < OutputCapacity; ++i) {
        ASSERT_EQ(static_cast<int16_t>(unrounded[i]), outputs[0][i]) << "sample " << i;
        withDetail += unrounded[i] != std::trunc(unrounded[i]);
      }
    }
  }
  EXPECT_GT(withDetail, OutputCapacity);  // the values carry what the rounding drops
}

}  // namespace
}  // namespace korvane
