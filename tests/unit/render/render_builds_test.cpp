// Every build of the bulk renderer that this processor runs gives the bytes
// and the carry of the plain reference renderer, under every combination of
// /J /N /G /A /H: over random chunks and over lines made to break a walk
// decided a block at a time (pairs across line, block and chunk ends, long
// runs of bytes that may pair, lead bytes at byte 15 before every byte
// value, addresses at page ends and at the 32-bit wrap). Each build writes
// nothing behind its text and reads nothing behind the look-ahead byte.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "builds/builds.h"
#include "fake_platform.h"
#include "line_fixture.h"

namespace {

std::string where(const Options& o, const Chunk& chunk) {
  return describe(o) + " carry " + std::to_string(chunk.carry) + " address " +
         std::to_string(static_cast<std::uint32_t>(chunk.address)) + " lines " +
         std::to_string(chunk.data.size() / 16);
}

class RenderBuilds : public ::testing::TestWithParam<std::size_t> {
 protected:
  void SetUp() override {
    reset_fake();
    const RenderBuild& build = render_builds()[GetParam()];
    if (!render_build_supported(build)) {
      GTEST_SKIP() << build.name << ": this processor lacks its instructions";
    }
    render = build.entry;
  }
  void TearDown() override { reset_fake(); }

  // The build against the reference under settings `o`: the same text
  // and carry, first into a buffer of exactly the text's size (where the
  // sanitizers catch a write beyond it), then with guard bytes behind.
  void expect_same(const Options& o, const Chunk& chunk) {
    apply(o);
    const std::size_t worst = chunk.data.size() / 16 * 88 + (chunk.data.size() / 256 + 1) * 160;
    const Result expected = render_into(render_lines_reference, chunk, worst, 0);
    const Result exact = render_into(render, chunk, expected.text.size(), 0);
    ASSERT_EQ(hex_of(exact.text), hex_of(expected.text)) << where(o, chunk);
    ASSERT_EQ(exact.carry, expected.carry) << where(o, chunk);
    const Result guarded = render_into(render, chunk, expected.text.size(), 96);
    ASSERT_EQ(guarded.text, expected.text) << where(o, chunk);
  }

  void expect_same_under_all_options(const Chunk& chunk) {
    for (const Options& o : all_option_combinations()) {
      expect_same(o, chunk);
      if (HasFatalFailure()) return;
    }
  }

  RenderLinesFunction render = nullptr;
};

// ---- Random chunks ---------------------------------------------------------------

Chunk random_chunk(std::mt19937& rng, unsigned lines) {
  const int carry = static_cast<int>(rng() % 2);
  Chunk chunk{random_lines(rng, lines), 0, carry};
  // Addresses near page ends and near the 32-bit wrap as often as elsewhere.
  static const std::uint32_t bases[] = {0,           0xF0,        0x1230,     0xFFF0,
                                        0x7FFFFF00u, 0xFFFFFF00u, 0xFFFFFFF0u};
  const std::uint32_t base = bases[rng() % (sizeof bases / sizeof bases[0])];
  chunk.address = static_cast<std::int32_t>(base - 16 * (rng() % 20));
  return chunk;
}

TEST_P(RenderBuilds, RandomChunksOfEveryLength) {
  std::mt19937 rng(20261221);
  for (int round = 0; round < 60; ++round) {
    // Every remainder of four, and chunks of more than one block.
    const unsigned lines = 1 + static_cast<unsigned>(round % 24);
    expect_same_under_all_options(random_chunk(rng, lines));
    if (HasFatalFailure()) return;
  }
}

// The chunk sizes of the dump drivers under each of /H and /N.
TEST_P(RenderBuilds, RandomChunksOfTheDriversSizes) {
  std::mt19937 rng(5);
  for (unsigned lines : {818u, 743u, 681u, 629u}) {
    expect_same_under_all_options(random_chunk(rng, lines));
    if (HasFatalFailure()) return;
  }
}

// ---- Chunks made to break the walk ----------------------------------------------------

// `lines` lines of `fill`, with `at` set at the given offsets, look-ahead
// byte included (offset 16 * lines).
Chunk made_chunk(unsigned lines, unsigned char fill,
                 std::initializer_list<std::pair<unsigned, unsigned char>> at, int carry = 0,
                 std::uint32_t address = 0) {
  Chunk chunk{std::vector<unsigned char>(16 * lines + 1, fill), static_cast<std::int32_t>(address),
              carry};
  for (auto [offset, value] : at) chunk.data[offset] = value;
  return chunk;
}

// A lead byte (or a JIS byte) at byte 15 of every line, and behind it,
// as byte 0 of the next line, every byte value in turn: the pairs cross line
// ends, block ends (every fourth line) and the chunk's end into the
// look-ahead byte. The four shifts bring each value to each line of a block.
TEST_P(RenderBuilds, LeadBytesAtByte15BeforeEveryByte) {
  for (unsigned char lead : {0x81, 0x85, 0x86, 0x9F, 0xE0, 0xF0, 0xFC, 0x2B, 0x7E}) {
    for (unsigned shift = 0; shift < 4; ++shift) {
      Chunk chunk = made_chunk(256, 'A', {});
      for (unsigned line = 0; line < 256; ++line) {
        chunk.data[16 * line + 15] = lead;
        chunk.data[16 * line + 16] = static_cast<unsigned char>(line + shift);
      }
      expect_same_under_all_options(chunk);
      if (HasFatalFailure()) return;
    }
  }
}

// Runs of bytes that can both begin and end a pair: the walk alternates
// within a run, and a break at any offset moves every later pair by one.
// The runs cross every block end; each chunk is tried with and without
// carry in.
TEST_P(RenderBuilds, RunsOfPossiblePairsAcrossBlocks) {
  for (unsigned char fill : {0x88, 0x85, 0x30, 0xF0}) {
    for (unsigned breaker = 0; breaker <= 16 * 9; breaker += 3) {
      for (int carry = 0; carry < 2; ++carry) {
        expect_same_under_all_options(made_chunk(9, fill, {{breaker, 0x20}}, carry));
        if (HasFatalFailure()) return;
      }
    }
  }
}

// Every byte value at every position of a line, once in order and once
// with a lead byte in front of each.
TEST_P(RenderBuilds, EveryByteValue) {
  Chunk plain = made_chunk(16, 0, {});
  Chunk led = made_chunk(32, 0, {});
  for (int v = 0; v < 256; ++v) {
    plain.data[v] = static_cast<unsigned char>(v);
    led.data[2 * v] = static_cast<unsigned char>(v % 2 ? 0x9F : 0xF1);
    led.data[2 * v + 1] = static_cast<unsigned char>(v);
  }
  for (int carry = 0; carry < 2; ++carry) {
    plain.carry = led.carry = carry;
    expect_same_under_all_options(plain);
    if (HasFatalFailure()) return;
    expect_same_under_all_options(led);
    if (HasFatalFailure()) return;
  }
}

// The pairs that /N follows with a space, at every position, so that a line
// grows up to 88 bytes and the lines after it move.
TEST_P(RenderBuilds, Pc98PairsAtEveryPosition) {
  for (unsigned position = 0; position < 16 * 5; ++position) {
    Chunk chunk = made_chunk(5, 'x', {{position, 0x85}, {position + 1, 0x40}});
    expect_same_under_all_options(chunk);
    if (HasFatalFailure()) return;
    chunk = made_chunk(5, 'x', {{position, 0x86}, {position + 1, 0x9E}}, 1);
    expect_same_under_all_options(chunk);
    if (HasFatalFailure()) return;
    chunk = made_chunk(5, 'x', {{position, 0x2A}, {position + 1, 0x7E}}, 0);
    expect_same_under_all_options(chunk);
    if (HasFatalFailure()) return;
  }
  // The widest line, then lines behind it.
  Chunk widest = made_chunk(3, 'A', {});
  for (int i = 1; i < 15; i += 2) {
    widest.data[i] = 0x85;
    widest.data[i + 1] = 0x40;
  }
  widest.data[15] = 0x85;
  widest.data[16] = 0x47;
  widest.carry = 1;
  expect_same_under_all_options(widest);
}

// Column header blocks and address digits at page ends, and the wrap from
// FFFFFFF0h to 0, with chunks that end just before or after them.
TEST_P(RenderBuilds, AddressesAcrossPagesAndTheWrap) {
  std::mt19937 rng(77);
  for (std::uint32_t start : {0xC0u, 0xF0u, 0xFFC0u, 0xFFFFFFC0u, 0xFFFFFFD0u, 0xFFFFFFF0u}) {
    for (unsigned lines = 1; lines <= 6; ++lines) {
      Chunk chunk = random_chunk(rng, lines);
      chunk.address = static_cast<std::int32_t>(start);
      expect_same_under_all_options(chunk);
      if (HasFatalFailure()) return;
    }
  }
}

std::string build_name(const ::testing::TestParamInfo<std::size_t>& info) {
  return render_builds()[info.param].name;
}

INSTANTIATE_TEST_SUITE_P(Builds, RenderBuilds, ::testing::ValuesIn(builds_but_the_reference()),
                         build_name);

// ---- The table and the choice -----------------------------------------------------

// The plain reference renderer first, then a kernel build that any
// processor runs; every name once, every entry present.
TEST(RenderBuildTable, TheReferenceFirstThenABuildForAnyProcessor) {
  const auto builds = render_builds();
  ASSERT_GE(builds.size(), 2u);
  EXPECT_EQ(builds[0].entry, render_lines_reference);
  EXPECT_STREQ(builds[0].name, "reference");
  EXPECT_EQ(builds[0].features, 0u);
  EXPECT_EQ(builds[1].features, 0u);
  EXPECT_NE(builds[1].entry, render_lines_reference);
  EXPECT_TRUE(render_build_supported(builds[1]));
  for (std::size_t v = 0; v < builds.size(); ++v) {
    EXPECT_NE(builds[v].entry, nullptr) << builds[v].name;
    for (std::size_t w = v + 1; w < builds.size(); ++w) {
      EXPECT_STRNE(builds[v].name, builds[w].name);
    }
  }
}

// The place of `build` in the table.
std::size_t place_of(const RenderBuild& build) {
  return static_cast<std::size_t>(&build - render_builds().data());
}

TEST(RenderBuildChoice, CapAdmitsItsOwnAndEarlierBuilds) {
  const auto builds = render_builds();
  for (std::size_t v = 0; v < builds.size(); ++v) {
    const RenderBuild& chosen = widest_render_build(builds[v].name);
    EXPECT_LE(place_of(chosen), v) << builds[v].name;
    EXPECT_TRUE(render_build_supported(chosen)) << builds[v].name;
    if (render_build_supported(builds[v])) {
      EXPECT_EQ(place_of(chosen), v) << builds[v].name;
    }
    // Nothing between the cap and the chosen build runs here.
    for (std::size_t w = place_of(chosen) + 1; w <= v; ++w) {
      EXPECT_FALSE(render_build_supported(builds[w])) << builds[w].name;
    }
  }
}

TEST(RenderBuildChoice, NoCapTakesTheWidestSupported) {
  const auto builds = render_builds();
  std::size_t widest = 0;
  for (std::size_t v = 0; v < builds.size(); ++v) {
    if (render_build_supported(builds[v])) widest = v;
  }
  for (const char* cap : {static_cast<const char*>(nullptr), "", "avx1024"}) {
    EXPECT_EQ(place_of(widest_render_build(cap)), widest) << (cap ? cap : "no cap");
  }
  EXPECT_EQ(place_of(widest_render_build("reference")), 0u);
}

}  // namespace
