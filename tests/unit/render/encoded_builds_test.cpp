// Every build of the bulk renderer that this processor runs gives, in
// EUC-JP and in UTF-8, the bytes and the carry of the plain reference
// renderer under every combination of /N /G /A /H: over random chunks, over
// text that is well formed but for a damaged byte here and there, and over
// lines made to break what the builds decide a block at a time (characters
// across line, block and chunk ends, with each carry; runs of EUC-JP bytes
// that may pair, broken at every offset; every byte value behind each kind
// of first byte). Each writes nothing behind its text and reads nothing
// behind the look-ahead bytes.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "builds/builds.h"
#include "encoded_characters.h"
#include "fake_platform.h"
#include "line_fixture.h"

namespace {

// A build by its place in the table, and an encoding.
using BuildAndEncoding = std::tuple<std::size_t, Encoding>;

// The first line in which two texts differ, each in hex: a chunk holds
// hundreds.
std::string first_difference(const std::string& got, const std::string& expected) {
  std::size_t at = 0;
  while (at < got.size() && at < expected.size() && got[at] == expected[at]) ++at;
  const std::size_t line =
      expected.rfind('\n', at) == std::string::npos ? 0 : expected.rfind('\n', at) + 1;
  const auto line_of = [line](const std::string& text) {
    return hex_of(text.substr(line, text.find('\n', line) - line + 1));
  };
  return "at byte " + std::to_string(at) + "\n got      " + line_of(got) + "\n expected " +
         line_of(expected);
}

class EncodedBuilds : public ::testing::TestWithParam<BuildAndEncoding> {
 protected:
  void SetUp() override {
    reset_fake();
    const RenderBuild& build = render_builds()[std::get<0>(GetParam())];
    if (!render_build_supported(build)) {
      GTEST_SKIP() << build.name << ": this processor lacks its instructions";
    }
    render = build.entry;
    encoding = std::get<1>(GetParam());
  }
  void TearDown() override { reset_fake(); }

  bool utf8() const { return encoding == Encoding::utf8; }
  unsigned behind() const { return static_cast<unsigned>(look_ahead_bytes(encoding)); }

  // `lines` lines of `fill` and the look-ahead bytes, with `at` set at the
  // given offsets.
  Chunk made_chunk(unsigned lines, unsigned char fill,
                   std::initializer_list<std::pair<unsigned, unsigned char>> at,
                   int carry = 0) const {
    Chunk chunk{std::vector<unsigned char>(16 * lines + behind(), fill), 0, carry};
    for (auto [offset, value] : at) chunk.data[offset] = value;
    return chunk;
  }

  // The build against the reference under every combination of /N /G /A
  // /H: the same text and carry, into a buffer of exactly the text's size
  // (where the sanitizers catch a write beyond it), then with guard bytes.
  void expect_same_under_all_options(const Chunk& chunk) {
    for (unsigned bits = 0; bits < 16; ++bits) {
      const Options o{.pc98 = (bits & 1) != 0,
                      .no_gaiji = (bits & 2) != 0,
                      .ascii_only = (bits & 4) != 0,
                      .guides = (bits & 8) != 0,
                      .encoding = encoding};
      apply(o);
      const std::size_t lines = chunk.data.size() / 16;
      const std::size_t worst = lines * 82 + (lines / 16 + 1) * 160;
      const Result expected = render_into(render_lines_reference, chunk, worst, 0);
      const Result exact = render_into(render, chunk, expected.text.size(), 0);
      const std::string where = describe(o) + " carry " + std::to_string(chunk.carry) +
                                " address " +
                                std::to_string(static_cast<std::uint32_t>(chunk.address)) +
                                " lines " + std::to_string(lines);
      ASSERT_TRUE(exact.text == expected.text)
          << where << " " << first_difference(exact.text, expected.text);
      ASSERT_EQ(exact.carry, expected.carry) << where;
      ASSERT_EQ(render_into(render, chunk, expected.text.size(), 96).text, expected.text) << where;
    }
  }

  RenderLinesFunction render = nullptr;
  Encoding encoding = Encoding::utf8;
};

TEST_P(EncodedBuilds, RandomChunksOfEveryLength) {
  std::mt19937 rng(2027);
  for (int round = 0; round < 48; ++round) {
    // Every remainder of four, and chunks of more than one block.
    const auto lines = 1 + static_cast<unsigned>(round % 24);
    expect_same_under_all_options(random_encoded_chunk(rng, encoding, lines));
    if (HasFatalFailure()) return;
  }
}

// Characters of every length of the encoding, well formed, one byte in
// about forty replaced by any byte: the common case with the rules'
// exceptions among it, in chunks of the drivers' size and of a few lines.
TEST_P(EncodedBuilds, TextWithDamagedBytes) {
  static const std::vector<std::vector<unsigned char>> utf8_characters = {{'a'},
                                                                          {' '},
                                                                          {0xC3, 0xA9},
                                                                          {0xE3, 0x81, 0x82},
                                                                          {0xE6, 0xBC, 0xA2},
                                                                          {0xEF, 0xBC, 0xA1},
                                                                          {0xE0, 0xA4, 0x85},
                                                                          {0xED, 0x9F, 0xBF},
                                                                          {0xEE, 0x80, 0x80},
                                                                          {0xF0, 0x9F, 0x98, 0x80}};
  static const std::vector<std::vector<unsigned char>> euc_characters = {
      {'a'}, {' '}, {0xA4, 0xA2}, {0xB4, 0xC1}, {0xF5, 0xA1}, {0x8E, 0xB1}, {0x8F, 0xB0, 0xA1}};
  const auto& characters = utf8() ? utf8_characters : euc_characters;
  std::mt19937 rng(27);
  for (unsigned lines : {798u, 5u, 4u, 3u, 9u}) {
    Chunk chunk{{}, static_cast<std::int32_t>(0xFFFFFF00u - 16 * (lines / 2)), 0};
    while (chunk.data.size() < 16 * lines + behind()) {
      for (unsigned char byte : characters[rng() % characters.size()]) {
        chunk.data.push_back(rng() % 40 == 0 ? static_cast<unsigned char>(rng()) : byte);
      }
    }
    chunk.data.resize(16 * lines + behind());
    for (int carry = 0; carry <= static_cast<int>(behind()); ++carry) {
      chunk.carry = carry;
      expect_same_under_all_options(chunk);
      if (HasFatalFailure()) return;
    }
  }
}

// A first byte at byte 13, 14 or 15 of every line, and behind it every byte
// value in turn, then bytes that continue it: the characters cross line
// ends, block ends (every fourth line) and the chunk's end into the
// look-ahead bytes, and the next line begins with one to three bytes
// carried. The shifts bring each value to each line of a block.
TEST_P(EncodedBuilds, FirstBytesAtTheLineEndBeforeEveryByte) {
  const std::vector<unsigned char> firsts =
      utf8() ? std::vector<unsigned char>{0xC2, 0xDF, 0xE0, 0xE3, 0xED, 0xEF, 0xF0, 0xF4}
             : std::vector<unsigned char>{0xA1, 0xF5, 0xFE, 0x8E, 0x8F};
  const unsigned char continuing = utf8() ? 0x81 : 0xA4;
  for (unsigned char first : firsts) {
    for (unsigned at = 13; at < 16; ++at) {
      for (unsigned shift = 0; shift < 4; shift += 3) {
        Chunk chunk = made_chunk(256, 'A', {});
        for (unsigned line = 0; line < 256; ++line) {
          chunk.data[16 * line + at] = first;
          chunk.data[16 * line + at + 1] = static_cast<unsigned char>(line + shift);
          for (unsigned k = at + 2; k < 16 + behind(); ++k) chunk.data[16 * line + k] = continuing;
        }
        expect_same_under_all_options(chunk);
        if (HasFatalFailure()) return;
      }
    }
  }
}

// EUC-JP bytes in runs over nine lines, broken at every offset by a byte
// that ends a run or begins a character of its own: the walk alternates
// within a run, and each break moves every later character. In UTF-8 the
// same runs are continuation bytes that no character begins.
TEST_P(EncodedBuilds, RunsBrokenAtEveryOffset) {
  const unsigned char fill = utf8() ? 0xBF : 0xB0;
  const std::vector<unsigned char> breakers = utf8() ? std::vector<unsigned char>{0x20, 0xE3, 0xF0}
                                                     : std::vector<unsigned char>{0x20, 0x8E, 0x8F};
  for (unsigned char breaker : breakers) {
    for (unsigned offset = 0; offset < 16 * 9; offset += 1) {
      for (int carry = 0; carry <= static_cast<int>(behind()); ++carry) {
        expect_same_under_all_options(made_chunk(9, fill, {{offset, breaker}}, carry));
        if (HasFatalFailure()) return;
      }
    }
  }
}

// Runs of one to six Japanese characters between single letters, from each
// phase: lines that hold every count of characters up to a line's most
// (six of three bytes in UTF-8, from position 0), beside each other, each
// run ending before the letter or across a line's end; every seventh
// character from the user-defined area, which /G hides.
TEST_P(EncodedBuilds, CharacterRunsOfEveryLengthAndPhase) {
  const std::vector<std::vector<unsigned char>> characters =
      utf8() ? std::vector<std::vector<unsigned char>>{{0xE3, 0x81, 0x82},
                                                       {0xE6, 0xBC, 0xA2},
                                                       {0xEF, 0xBD, 0xB1},
                                                       {0xEE, 0x80, 0x80}}
             : std::vector<std::vector<unsigned char>>{{0xA4, 0xA2}, {0xB4, 0xC1}, {0xF5, 0xA1}};
  for (unsigned run = 1; run <= 6; ++run) {
    for (unsigned phase = 0; phase < 3; ++phase) {
      Chunk chunk{std::vector<unsigned char>(phase, 'A'), 0, 0};
      for (unsigned k = 0; chunk.data.size() < 16 * 9 + behind(); ++k) {
        const auto& character = characters[k % 7 == 6 ? characters.size() - 1 : k % 2];
        chunk.data.insert(chunk.data.end(), character.begin(), character.end());
        if (k % run == run - 1) chunk.data.push_back('A');
      }
      chunk.data.resize(16 * 9 + behind());
      for (int carry = 0; carry <= static_cast<int>(behind()); ++carry) {
        chunk.carry = carry;
        expect_same_under_all_options(chunk);
        if (HasFatalFailure()) return;
      }
    }
  }
}

// Every byte value behind each kind of first byte, at every position of a
// line, so that each rule of a second byte is met in each lane. In UTF-8
// the 2-byte leads of the characters that CP932 has (Latin-1 signs, Greek,
// Cyrillic: C2h, C3h, CEh to D1h) and leads of none around them.
TEST_P(EncodedBuilds, EveryByteValueBehindEachFirstByte) {
  const std::vector<unsigned char> firsts =
      utf8() ? std::vector<unsigned char>{0xC1, 0xC2, 0xC3, 0xC4, 0xCD, 0xCE, 0xD1, 0xD2,
                                          0xDF, 0xE0, 0xE1, 0xED, 0xEE, 0xF0, 0xF4, 0xF5}
             : std::vector<unsigned char>{0x8E, 0x8F, 0xA1, 0xFE, 0xF5, 0xFF};
  for (unsigned char first : firsts) {
    // Five bytes a value, so that the first byte moves through every
    // position: it, the value, two bytes that continue, and a letter.
    Chunk chunk = made_chunk(80, 'A', {});
    for (unsigned v = 0; v < 256; ++v) {
      chunk.data[5 * v] = first;
      chunk.data[5 * v + 1] = static_cast<unsigned char>(v);
      chunk.data[5 * v + 2] = utf8() ? 0x9A : 0xC0;
      chunk.data[5 * v + 3] = utf8() ? 0xBF : 0xA1;
    }
    for (int carry = 0; carry <= static_cast<int>(behind()); ++carry) {
      chunk.carry = carry;
      expect_same_under_all_options(chunk);
      if (HasFatalFailure()) return;
    }
  }
}

// The table that the builds take a UTF-8 character's text from says, for
// every code point of two and three bytes, what the column rules write,
// with and without /G, as the setting goes back and forth.
TEST(CharacterTexts, EveryCodePointAsTheColumnRulesWriteIt) {
  for (bool no_gaiji : {false, true, false, true}) {
    prepare_character_texts(no_gaiji);
    for (unsigned code_point = 0x80; code_point < 0x10000; ++code_point) {
      const int length = code_point < 0x800 ? 2 : 3;
      char expected[4] = {};
      write_encoded_character(expected, {length, utf8_form(code_point, no_gaiji)});
      char text[4];
      put_lanes(text, character_texts.of[code_point]);
      ASSERT_EQ(std::string(text, static_cast<std::size_t>(length)),
                std::string(expected, static_cast<std::size_t>(length)))
          << "U+" << std::hex << code_point << (no_gaiji ? " under /G" : "");
    }
  }
}

std::string case_name(const ::testing::TestParamInfo<BuildAndEncoding>& info) {
  return std::string(render_builds()[std::get<0>(info.param)].name) +
         (std::get<1>(info.param) == Encoding::utf8 ? "_utf8" : "_eucjp");
}

INSTANTIATE_TEST_SUITE_P(Builds, EncodedBuilds,
                         ::testing::Combine(::testing::ValuesIn(builds_but_the_reference()),
                                            ::testing::Values(Encoding::euc_jp, Encoding::utf8)),
                         case_name);

}  // namespace
