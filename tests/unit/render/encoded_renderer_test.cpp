// The bulk renderer of EUC-JP and UTF-8 gives the bytes and the carry of the
// plain reference renderer under every combination of /A /G /N /H, over
// random chunks of bytes made to reach every rule, and writes nothing
// behind its text nor reads behind the look-ahead bytes.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "line_fixture.h"
#include "render_lines_encoded.h"

namespace {

class EncodedRenderer : public ::testing::TestWithParam<Encoding> {
 protected:
  void SetUp() override { reset_fake(); }
  void TearDown() override { reset_fake(); }
};

TEST_P(EncodedRenderer, AgreesWithTheReference) {
  std::mt19937 rng(1818);
  for (int round = 0; round < 300; ++round) {
    const unsigned lines = 1 + static_cast<unsigned>(round % 24);
    const Chunk chunk = random_encoded_chunk(rng, GetParam(), lines);
    for (unsigned bits = 0; bits < 16; ++bits) {
      const Options o{.pc98 = (bits & 1) != 0,
                      .no_gaiji = (bits & 2) != 0,
                      .ascii_only = (bits & 4) != 0,
                      .guides = (bits & 8) != 0,
                      .encoding = GetParam()};
      apply(o);
      const std::size_t worst = lines * 82 + (lines / 16 + 1) * 160;
      const Result expected = render_into(render_lines_reference, chunk, worst, 64);
      const Result fast = render_into(render_lines_encoded, chunk, expected.text.size(), 64);
      ASSERT_EQ(hex_of(fast.text), hex_of(expected.text))
          << describe(o) << " carry " << chunk.carry << " lines " << lines;
      ASSERT_EQ(fast.carry, expected.carry) << describe(o);
      // render_lines() takes this renderer in these encodings.
      ASSERT_EQ(render_into(render_lines, chunk, expected.text.size(), 64).text, expected.text);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Encodings, EncodedRenderer,
                         ::testing::Values(Encoding::euc_jp, Encoding::utf8), [](const auto& info) {
                           return info.param == Encoding::utf8 ? "utf8" : "eucjp";
                         });

}  // namespace
