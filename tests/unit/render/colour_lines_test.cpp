// Colour over dump lines: each byte's hex pair and cells in the colour of
// what the column shows for it, a sequence only where the colour changes,
// resets before the dash and before the line end; and, for every build of
// the bulk renderer, in every encoding and under every option, the plain
// dump back byte for byte once the sequences are removed.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "builds/builds.h"
#include "colour_lines.h"
#include "fake_platform.h"
#include "line_fixture.h"

namespace {

// "{36}" stands for ESC [ 3 6 m, "{0}" for the reset.
std::string sgr(const std::string& pattern) {
  std::string out;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] != '{') {
      out += pattern[i];
      continue;
    }
    const std::size_t close = pattern.find('}', i);
    out += "\x1b[" + pattern.substr(i + 1, close - i - 1) + "m";
    i = close;
  }
  return out;
}

std::string without_sequences(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\x1b' && i + 1 < text.size() && text[i + 1] == '[') {
      std::size_t j = i + 2;
      while (j < text.size() && ((text[j] >= '0' && text[j] <= '9') || text[j] == ';')) ++j;
      if (j < text.size() && text[j] == 'm') {
        i = j;
        continue;
      }
    }
    out += text[i];
  }
  return out;
}

std::string spaces(std::size_t n) {
  return std::string(n, ' ');
}

std::vector<unsigned char> bytes_of(std::initializer_list<int> values, int look_ahead = 0x20) {
  std::vector<unsigned char> data;
  for (int v : values) data.push_back(static_cast<unsigned char>(v));
  data.push_back(static_cast<unsigned char>(look_ahead));
  return data;
}

// Room for the longest coloured lines, column header blocks, and the bytes
// that the pass may write behind its text.
std::size_t coloured_room(unsigned lines) {
  return lines * coloured_line_length + 160 * (lines / 16 + 1) + 16;
}

// render_lines() in colour, with the one write checked; 00h behind the
// look-ahead byte for the longer characters of EUC-JP and UTF-8.
Rendered coloured_bulk(std::vector<unsigned char> data, std::int32_t address, int carry) {
  const auto count = static_cast<unsigned>(data.size() / 16);
  data.resize(data.size() + 3, 0);
  std::vector<char> output(coloured_room(count), '\x7F');
  fake().stdout_raw.clear();
  fake().raw_writes.clear();
  const int result = render_lines(output.data(), address, data.data(), carry, count);
  EXPECT_EQ(fake().raw_writes.size(), 1u);
  return {fake().stdout_raw, result};
}

Rendered coloured_single(const unsigned char* data, std::int32_t address, int carry, int first,
                         int last, int more_follows) {
  std::vector<char> line(coloured_line_length + 1 + 16, '\x7F');
  const int result = render_line(line.data(), address, data, carry, first, last, more_follows);
  return {std::string(line.data()), result};
}

class ColourLines : public ::testing::Test {
 protected:
  void SetUp() override { reset_fake(); }
  void TearDown() override { reset_fake(); }
  void colour(const Options& o) {
    apply(o);
    colour_dump = true;
  }
};

// ---- The coloured lines ---------------------------------------------------------------

struct LinesCase {
  const char* name;
  Options options;
  std::vector<unsigned char> data;  // whole lines and the look-ahead byte
  std::string expected;             // every line, as sgr() reads it
};

std::vector<LinesCase> lines_cases() {
  const Options sjis{};
  return {
      {"example_one", sjis,
       bytes_of({0x41, 0x42, 0x00, 0x0A, 0x82, 0xA0, 0xFF, 0x41, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48,
                 0x49, 0x4A}),
       "00000000: {36}41 42 {90}00 {32}0A {35}82 A0 {33}FF {36}41{0}-{36}43 44 45 46 47 48 49 4A"
       "   AB{90}.{32}.{35}\x82\xA0{33}.{36}ACDEFGHIJ {0}\r\n"},
      {"every_single_byte_class", sjis,
       bytes_of({0x00, 0x1F, 0x20, 0x7E, 0x7F, 0x80, 0xA0, 0xA1, 0xDF, 0xE0, 0xFD, 0xFE, 0xFF, 0x09,
                 0x0A, 0x2E}),
       "00000000: {90}00 {32}1F {36}20 7E {32}7F {33}80 A0 {35}A1{0}-{35}DF {33}E0 FD FE FF "
       "{32}09 0A {36}2E   {90}.{32}.{36} ~{32}.{33}..{35}\xA1\xDF{33}....{32}..{36}. {0}\r\n"},
      // A hidden gaiji character inside the line and one across its end:
      // the carried byte and its blank take its colour.
      {"hidden_gaiji_and_its_carry", Options{.no_gaiji = true},
       bytes_of({0xF0, 0x40, 0x41, 0x41, 0x41, 0x41, 0x41, 0x41, 0x41, 0x41, 0x41,
                 0x41, 0x41, 0x41, 0x41, 0xF0, 0x40, 0x41, 0x41, 0x41, 0x41, 0x41,
                 0x41, 0x41, 0x41, 0x41, 0x41, 0x41, 0x41, 0x41, 0x41, 0x41}),
       "00000000: {33}F0 40 {36}41 41 41 41 41 41{0}-{36}41 41 41 41 41 41 41 {33}F0   "
       "..{36}AAAAAAAAAAAAA{33}.. {0}\r\n"
       "00000010: {33}40 {36}41 41 41 41 41 41 41{0}-{36}41 41 41 41 41 41 41 41   "
       "{33} {36}AAAAAAAAAAAAAAA {0}\r\n"},
      {"ascii_only", Options{.ascii_only = true},
       bytes_of({0x82, 0xA0, 0xB1, 0x88, 0x9F, 0x41, 0x41, 0x41, 0x41, 0x41, 0x41, 0x41, 0x41, 0x41,
                 0x41, 0x41}),
       "00000000: {33}82 A0 {35}B1 {33}88 9F {36}41 41 41{0}-{36}41 41 41 41 41 41 41 41   "
       "{33}..{35}\xB1{33}..{36}AAAAAAAAAAA {0}\r\n"},
      {"jis_pairs", Options{.jis = true},
       bytes_of({0x30, 0x21, 0x41, 0x0A, 0x41, 0x42, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20,
                 0x20, 0x20}),
       "00000000: {35}30 21 {36}41 {32}0A {35}41 42 {36}20 20{0}-{36}20 20 20 20 20 20 20 20   "
       "{35}\x88\x9F{36}A{32}.{35}\x91\x61{36}" +
           spaces(10) + " {0}\r\n"},
      // The extra space of /N takes the colour of its character.
      {"pc98_extra_space", Options{.pc98 = true},
       bytes_of({0x85, 0x40, 0x41, 0x41, 0x41, 0x41, 0x41, 0x41, 0x41, 0x41, 0x41, 0x41, 0x41, 0x41,
                 0x41, 0x41}),
       "00000000: {35}85 40 {36}41 41 41 41 41 41{0}-{36}41 41 41 41 41 41 41 41   "
       "{35}\x85\x40 {36}AAAAAAAAAAAAAA {0}\r\n"},
      // A character CP932 has, one it lacks (4 bytes), a lone A1h.
      {"utf8", Options{.encoding = Encoding::utf8},
       bytes_of({0xE3, 0x81, 0x82, 0x41, 0xF0, 0x9F, 0x98, 0x80, 0xA1, 0x00, 0x41, 0x41, 0x41, 0x41,
                 0x41, 0x41}),
       "00000000: {35}E3 81 82 {36}41 {33}F0 9F 98 80{0}-{33}A1 {90}00 {36}41 41 41 41 41 41   "
       "{35}\x82\xA0 {36}A{33}.....{90}.{36}AAAAAA {0}\r\n"},
      {"euc_jp", Options{.encoding = Encoding::euc_jp},
       bytes_of({0xA4, 0xA2, 0x8E, 0xB1, 0x41, 0xA1, 0x41, 0x41, 0x41, 0x41, 0x41, 0x41, 0x41, 0x41,
                 0x41, 0x41}),
       "00000000: {35}A4 A2 8E B1 {36}41 {33}A1 {36}41 41{0}-{36}41 41 41 41 41 41 41 41   "
       "{35}\x82\xA0\xB1 {36}A{33}.{36}AAAAAAAAAA {0}\r\n"},
  };
}

class ColourLinesTable : public ColourLines, public ::testing::WithParamInterface<LinesCase> {};

// The bulk renderer, and the single-line renderer over the same whole lines.
TEST_P(ColourLinesTable, BulkAndSingleLines) {
  const LinesCase& c = GetParam();
  colour(c.options);
  EXPECT_EQ(coloured_bulk(c.data, 0, 0).text, sgr(c.expected));

  std::string singles;
  int carry = 0;
  for (std::size_t line = 0; line + 16 < c.data.size(); line += 16) {
    std::vector<unsigned char> window(c.data.begin() + static_cast<std::ptrdiff_t>(line),
                                      c.data.end());
    window.resize(16 + 4, 0);
    const Rendered r =
        coloured_single(window.data(), static_cast<std::int32_t>(line), carry, 0, 15, 1);
    singles += r.text;
    carry = r.carry;
  }
  EXPECT_EQ(singles, sgr(c.expected));
}

INSTANTIATE_TEST_SUITE_P(Cases, ColourLinesTable, ::testing::ValuesIn(lines_cases()),
                         [](const auto& info) { return std::string(info.param.name); });

// The second example: a character across the line end, then the last line
// of the range with the carried byte's blank.
TEST_F(ColourLines, CharacterAcrossTheEndIntoTheLastLine) {
  colour({});
  const auto data = bytes_of({0x41, 0x41, 0x41, 0x41, 0x41, 0x41, 0x41, 0x41, 0x41, 0x41, 0x41,
                              0x41, 0x41, 0x41, 0x41, 0x82},
                             0xA0);
  const Rendered first = coloured_bulk(data, 0, 0);
  EXPECT_EQ(first.text, sgr("00000000: {36}41 41 41 41 41 41 41 41{0}-{36}41 41 41 41 41 41 41 "
                            "{35}82   {36}AAAAAAAAAAAAAAA{35}\x82\xA0 {0}\r\n"));
  EXPECT_EQ(first.carry, 1);
  const auto last = bytes_of({0xA0, 0x58, 0x59, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
  EXPECT_EQ(coloured_single(last.data(), 0x10, 1, 0, 2, 0).text,
            sgr("00000010: {35}A0 {36}58 59" + spaces(42) + "{35} {36}XY {0}\r\n"));
}

// The ends of a range: blank slots and cells take no colour of their own;
// a dash with no colour in effect has no reset before it; a character that
// the range cuts shows one "." of the other colour.
TEST_F(ColourLines, EndsOfARange) {
  colour({});
  const auto letters = line_data("AAAAAAAAAAAAAAAA");
  EXPECT_EQ(coloured_single(letters.data(), 0x120, 0, 9, 15, 1).text,
            sgr("00000120: " + spaces(27) + "{36}41 41 41 41 41 41 41   " + spaces(9) +
                "AAAAAAA {0}\r\n"));
  EXPECT_EQ(coloured_single(letters.data(), 0x120, 0, 8, 9, 0).text,
            sgr("00000120: " + spaces(23) + "-{36}41 41 " + spaces(28) + "AA {0}\r\n"));
  const auto cut = bytes_of({0x41, 0x41, 0x41, 0x82, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 0xA0);
  EXPECT_EQ(coloured_single(cut.data(), 0, 0, 0, 3, 0).text,
            sgr("00000000: {36}41 41 41 {33}82 " + spaces(38) + "{36}AAA{33}. {0}\r\n"));
}

// ---- The plain dump underneath -----------------------------------------------------------

std::vector<Options> colour_option_sets() {
  std::vector<Options> sets = all_option_combinations();
  for (Encoding e : {Encoding::euc_jp, Encoding::utf8}) {
    for (unsigned bits = 0; bits < 8; ++bits) {
      sets.push_back(Options{.no_gaiji = (bits & 1) != 0,
                             .ascii_only = (bits & 2) != 0,
                             .guides = (bits & 4) != 0,
                             .encoding = e});
    }
  }
  return sets;
}

// Bytes of every kind, and in the other encodings their characters of two
// to four bytes, so that characters cross line and piece ends.
std::vector<unsigned char> mixed_lines(std::mt19937& rng, unsigned lines) {
  std::vector<unsigned char> data = random_lines(rng, lines);
  for (int i = 0; i < 3; ++i) data.push_back(static_cast<unsigned char>(rng()));
  static const unsigned char characters[][4] = {
      {0xE3, 0x81, 0x82, 0}, {0xF0, 0x9F, 0x98, 0x80}, {0xA4, 0xA2, 0, 0}, {0x8E, 0xB1, 0, 0},
      {0x8F, 0xB0, 0xA1, 0}, {0xEE, 0x80, 0x80, 0},    {0xF5, 0xA1, 0, 0}, {0x82, 0xA0, 0, 0}};
  for (std::size_t at = rng() % 7; at + 4 < data.size(); at += 1 + rng() % 9) {
    const unsigned char* c = characters[rng() % 8];
    for (int i = 0; i < 4 && c[i] != 0; ++i) data[at + static_cast<std::size_t>(i)] = c[i];
  }
  return data;
}

// By the build's place in the table of builds.
class ColourBuilds : public ColourLines, public ::testing::WithParamInterface<std::size_t> {
 protected:
  void SetUp() override {
    ColourLines::SetUp();
    if (!render_build_supported(build())) GTEST_SKIP() << build().name << " does not run here";
  }

  static const RenderBuild& build() { return render_builds()[GetParam()]; }

  // The coloured text of one call; what it writes stays within its room.
  std::string coloured(const RenderBuild& build, const Chunk& chunk, int& carry) {
    const auto count = static_cast<unsigned>(chunk.data.size() / 16);
    std::vector<unsigned char> data(chunk.data);
    const std::size_t room = coloured_room(count);
    std::vector<char> output(room + 32, '\x5A');
    fake().stdout_raw.clear();
    fake().raw_writes.clear();
    carry =
        render_coloured_lines(build, output.data(), chunk.address, data.data(), chunk.carry, count);
    EXPECT_EQ(fake().raw_writes.size(), 1u);
    EXPECT_LE(fake().stdout_raw.size() + 16, room);
    for (std::size_t i = room; i < output.size(); ++i) EXPECT_EQ(output[i], '\x5A');
    return fake().stdout_raw;
  }
};

// The plain text and carry of the reference renderer, and the same colours
// as the reference build's, under every option and in every encoding; over
// chunks longer than the pieces the pass works in.
TEST_P(ColourBuilds, PlainDumpUnderneath) {
  std::mt19937 rng(25);
  for (const Options& o : colour_option_sets()) {
    for (unsigned lines : {1u, 5u, 63u, 64u, 65u, 250u}) {
      const std::uint32_t address = 0x100u * (rng() % 4) - 16u * (rng() % 3);
      // A carry into the chunk comes from a line of the same dump, whose
      // character's colour the pass keeps: a chunk of its own begins with none.
      const Chunk chunk{mixed_lines(rng, lines), static_cast<std::int32_t>(address), 0};
      apply(o);
      colour_dump = false;
      const Result plain = render_into(render_lines_reference, chunk, coloured_room(lines), 0);
      colour_dump = true;
      int carry = 0, reference_carry = 0;
      const std::string text = coloured(build(), chunk, carry);
      const std::string reference = coloured(render_builds()[0], chunk, reference_carry);
      const std::string where = describe(o) + ", " + std::to_string(lines) + " lines";
      ASSERT_EQ(hex_of(without_sequences(text)), hex_of(plain.text)) << where;
      ASSERT_EQ(carry, plain.carry) << where;
      ASSERT_EQ(hex_of(text), hex_of(reference)) << where;
    }
  }
}

// The single-line renderer, the same for every build, over random ranges
// of random lines.
TEST_F(ColourLines, RangesOfSingleLines) {
  std::mt19937 rng(2025);
  for (const Options& o : colour_option_sets()) {
    apply(o);
    for (int round = 0; round < 40; ++round) {
      const std::vector<unsigned char> data = mixed_lines(rng, 1);
      std::vector<unsigned char> window(data);
      window.resize(16 + 4, 0);
      const int first = static_cast<int>(rng() % 16);
      const int last = first + static_cast<int>(rng() % static_cast<unsigned>(16 - first));
      const int more = static_cast<int>(rng() % 2);
      const int carry = first == 0 ? static_cast<int>(rng() % 2) : 0;
      colour_dump = false;
      const Rendered plain = single(window.data(), 0x40, carry, first, last, more);
      colour_dump = true;
      const Rendered text = coloured_single(window.data(), 0x40, carry, first, last, more);
      ASSERT_EQ(hex_of(without_sequences(text.text)), hex_of(plain.text)) << describe(o);
      ASSERT_LE(text.text.size(), coloured_line_length);
    }
  }
}

// Whole lines coloured by the single-line renderer, which walks each line
// item by item, and by the bulk renderer's passes: the same text. (/A with
// /G aside, where the two renderers differ on purpose, and /H, which only
// the bulk renderer puts in.)
TEST_F(ColourLines, SingleLinesAsTheBulkRendererColoursThem) {
  std::mt19937 rng(77);
  for (const Options& o : colour_option_sets()) {
    if ((o.ascii_only && o.no_gaiji) || o.guides) continue;
    colour(o);
    const std::vector<unsigned char> data = mixed_lines(rng, 70);
    std::string singles;
    int carry = 0;
    for (std::size_t line = 0; line < 70 * 16; line += 16) {
      const Rendered r =
          coloured_single(data.data() + line, static_cast<std::int32_t>(line), carry, 0, 15, 1);
      singles += r.text;
      carry = r.carry;
    }
    EXPECT_EQ(hex_of(coloured_bulk(data, 0, 0).text), hex_of(singles)) << describe(o);
  }
}

std::vector<std::size_t> every_build() {
  std::vector<std::size_t> places;
  for (std::size_t v = 0; v < render_builds().size(); ++v) places.push_back(v);
  return places;
}

INSTANTIATE_TEST_SUITE_P(Builds, ColourBuilds, ::testing::ValuesIn(every_build()),
                         [](const auto& info) {
                           return std::string(render_builds()[info.param].name);
                         });

}  // namespace
