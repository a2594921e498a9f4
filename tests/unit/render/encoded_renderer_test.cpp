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

// Bytes where the rules of the encoding change, and runs of text.
unsigned char random_byte(std::mt19937& rng, Encoding encoding, int kind) {
  static const unsigned char utf8_edges[] = {
      0x00, 0x20, 0x41, 0x7E, 0x7F, 0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBD, 0xBF, 0xC0, 0xC1, 0xC2,
      0xCE, 0xDF, 0xE0, 0xE3, 0xED, 0xEE, 0xEF, 0xF0, 0xF4, 0xF5, 0xFF, 0x81, 0x82, 0xA5, 0xB1};
  static const unsigned char euc_edges[] = {0x00, 0x20, 0x41, 0x7F, 0x8D, 0x8E, 0x8F, 0xA0,
                                            0xA1, 0xA2, 0xA4, 0xA9, 0xB0, 0xDF, 0xE0, 0xF4,
                                            0xF5, 0xFE, 0xFF, 0xB7, 0xC3, 0xAB};
  std::uniform_int_distribution<int> any(0, 255);
  const bool utf8 = encoding == Encoding::utf8;
  switch (kind) {
    case 0:
      return static_cast<unsigned char>(any(rng));
    case 1:
      return utf8 ? utf8_edges[static_cast<std::size_t>(any(rng)) % sizeof utf8_edges]
                  : euc_edges[static_cast<std::size_t>(any(rng)) % sizeof euc_edges];
    case 2:  // continuation bytes, or EUC-JP bytes, in long runs
      return static_cast<unsigned char>(utf8 ? 0x80 + any(rng) % 0x40 : 0xA1 + any(rng) % 0x5E);
    default:
      return static_cast<unsigned char>(0x20 + any(rng) % 0x5F);
  }
}

Chunk random_chunk(std::mt19937& rng, Encoding encoding, unsigned lines) {
  const auto behind = static_cast<unsigned>(look_ahead_bytes(encoding));
  Chunk chunk{std::vector<unsigned char>(16 * lines + behind), 0,
              static_cast<int>(rng() % (behind + 1))};
  for (unsigned line = 0; line < lines; ++line) {
    const int kind = static_cast<int>(rng() % 5);
    for (int i = 0; i < 16; ++i) {
      chunk.data[16 * line + i] =
          random_byte(rng, encoding, kind == 4 ? static_cast<int>(rng() % 4) : kind);
    }
  }
  for (unsigned i = 0; i < behind; ++i)
    chunk.data[16 * lines + i] = random_byte(rng, encoding, static_cast<int>(rng() % 3));
  static const std::uint32_t bases[] = {0, 0xF0, 0xFFF0, 0xFFFFFF00u};
  chunk.address = static_cast<std::int32_t>(bases[rng() % 4] - 16 * (rng() % 20));
  return chunk;
}

class EncodedRenderer : public ::testing::TestWithParam<Encoding> {
 protected:
  void SetUp() override { reset_fake(); }
  void TearDown() override { reset_fake(); }
};

TEST_P(EncodedRenderer, AgreesWithTheReference) {
  std::mt19937 rng(1818);
  for (int round = 0; round < 300; ++round) {
    const unsigned lines = 1 + static_cast<unsigned>(round % 24);
    const Chunk chunk = random_chunk(rng, GetParam(), lines);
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
