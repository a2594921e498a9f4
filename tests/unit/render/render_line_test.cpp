// The single-line renderer: partial lines at the ends of a range.
#include <gtest/gtest.h>

#include "line_fixture.h"

namespace {

class RenderLine : public ::testing::Test {
 protected:
  void SetUp() override { reset_fake(); }
};

TEST_F(RenderLine, RangeInsideALineLeavesTheOtherSlotsBlank) {
  auto data = line_data(
      "\x01\x02\x03"
      "DEF"
      "\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0A");
  Rendered r = single(data.data(), 0x120, 0, 3, 5, 0);
  const std::string want = "00000120: " + std::string(9, ' ') + "44 45 46 " + std::string(30, ' ') +
                           "  " + "   DEF" + " \r\n";
  EXPECT_EQ(r.text, want);
  EXPECT_EQ(r.text.size(), 69u);
  EXPECT_EQ(r.carry, 0);
}

TEST_F(RenderLine, FullRangeLayout) {
  auto data = line_data("0123456789ABCDEF");
  Rendered r = single(data.data(), static_cast<std::int32_t>(0xFEDCBA90u), 0, 0, 15, 0);
  EXPECT_EQ(r.text,
            "FEDCBA90: 30 31 32 33 34 35 36 37-38 39 41 42 43 44 45 46   0123456789ABCDEF \r\n");
}

// Column 33 holds "-" exactly when byte 7 or byte 8 is shown.
TEST_F(RenderLine, DashBetweenTheHalves) {
  struct Range {
    int first, last;
    char dash;
  };
  const Range ranges[] = {{8, 9, '-'}, {0, 6, ' '}, {9, 15, ' '}, {0, 7, '-'},
                          {7, 7, '-'}, {8, 8, '-'}, {0, 15, '-'}, {3, 5, ' '}};
  auto data = line_data("ABCDEFGHIJKLMNOP");
  for (const Range& range : ranges) {
    Rendered r = single(data.data(), 0, 0, range.first, range.last, 0);
    ASSERT_GE(r.text.size(), 34u);
    EXPECT_EQ(r.text[33], range.dash) << range.first << " to " << range.last;
  }
}

struct LineCase {
  const char* name;
  Options options;
  std::string line;
  int look_ahead;
  int carry, first, last, more_follows;
  std::string column;
  std::size_t length;
  int result;
};

// The column, the line length and the result of render_line for one line
// at 40h: settings, bytes (padded with spaces) and the byte behind them,
// then carry, first, last, more_follows.
// clang-format off
const LineCase line_cases[] = {
    {"first line ends with a character across the line end", {},
     "ABCDEFGHIJKLMNO\x82", 0xA0, 0, 4, 15, 1,
     "    EFGHIJKLMNO\x82\xA0", 80, 1},
    {"last line of one carried byte", {},
     "\x9F" "BCDEFGHIJKLMNOP", 0x20, 1, 0, 0, 0,
     " ", 64, 0},
    {"cut character at the end of the range", {},
     "ABCD\x88\x9F" "GHIJKLMNOP", 0x20, 0, 0, 4, 0,
     "ABCD.", 68, 1},
    {"cut half-width character under /N has no extra space", {.pc98 = true},
     "ABCD\x85\x40" "GHIJKLMNOP", 0x20, 0, 0, 4, 0,
     "ABCD.", 68, 1},
    {"/N space after 86h 40h, none after 86h A0h", {.pc98 = true},
     "\x86\x40\x86\xA0" "EFGHIJKLMNOP", 0x20, 0, 0, 5, 0,
     "\x86\x40 \x86\xA0" "EF", 70, 0},
    {"/J converted pairs, then the next position", {.jis = true},
     "\x30\x21\x30\x22\x01", 0x20, 0, 0, 4, 0,
     "\x88\x9F\x88\xA0.", 68, 0},
    {"a range that begins on a trail byte judges it alone", {},
     "\x82\xA0" "CDEFGHIJKLMNOP", 0x20, 0, 1, 3, 0,
     " .CD", 67, 0},
    {"/A before /G: gaiji lead byte alone", {.no_gaiji = true, .ascii_only = true},
     "\xF0" "ABCDEFGHIJKLMNO", 0x20, 0, 0, 15, 1,
     ".ABCDEFGHIJKLMNO", 79, 0},
    {"/G gaiji character cut at the end of the range", {.no_gaiji = true},
     "ABCDEFG\xF0" "ABCDEFGH", 0x20, 0, 0, 7, 0,
     "ABCDEFG.", 71, 1},
    {"/J pair cut at the end of the range", {.jis = true},
     "      \x30\x21", 0x20, 0, 0, 6, 0,
     "      .", 70, 1},
    {"whole range, last byte a cut lead byte", {},
     "ABCDEFGHIJKLMNO\x82", 0xA0, 0, 0, 15, 0,
     "ABCDEFGHIJKLMNO.", 79, 1},
    {"longest line: first line under /N", {.pc98 = true},
     "\x85\x40\x85\x41\x85\x42\x85\x43\x85\x44\x85\x45\x85\x46" "A\x85", 0x47, 0, 0, 15, 1,
     "\x85\x40 \x85\x41 \x85\x42 \x85\x43 \x85\x44 \x85\x45 \x85\x46 A\x85\x47 ", 88, 1},
    {"last line under /N with a cut character at 15", {.pc98 = true},
     "A\x85\x40\x85\x41\x85\x42\x85\x43\x85\x44\x85\x45\x85\x46\x85", 0x47, 1, 0, 15, 0,
     " \x85\x40 \x85\x41 \x85\x42 \x85\x43 \x85\x44 \x85\x45 \x85\x46 .", 86, 1},
};
// clang-format on

// Test names carry the case, not its bytes and pointers.
void PrintTo(const LineCase& c, std::ostream* out) {
  *out << c.name;
}

class RenderLineCases : public ::testing::TestWithParam<LineCase> {
 protected:
  void SetUp() override { reset_fake(); }
};

TEST_P(RenderLineCases, Column) {
  const LineCase& c = GetParam();
  apply(c.options);
  // Only the bytes the renderer may read: up to `last`, and the one behind
  // it when that is the second byte of a pair.
  auto data = line_data(c.line, c.look_ahead);
  const unsigned char at_last = data[c.last];
  const bool may_begin = c.options.jis ? at_last >= 0x21 && at_last <= 0x7E
                                       : (at_last >= 0x81 && at_last <= 0x9F) || at_last >= 0xE0;
  data.resize(c.last + 1 + (may_begin ? 1 : 0));
  Rendered r = single(data.data(), 0x40, c.carry, c.first, c.last, c.more_follows);
  EXPECT_EQ(hex_of(column_of(r.text)), hex_of(c.column));
  EXPECT_EQ(r.text.size(), c.length);
  EXPECT_EQ(r.carry, c.result);
  // Slots outside the range are blank.
  for (int k = 0; k < 16; ++k) {
    const bool shown = k >= c.first && k <= c.last;
    EXPECT_EQ(r.text[10 + 3 * k] != ' ', shown) << "slot " << k;
  }
}

INSTANTIATE_TEST_SUITE_P(Table, RenderLineCases, ::testing::ValuesIn(line_cases),
                         [](const auto& info) { return test_name(info.param.name); });

// The bulk renderer hides the same pair that the single-line renderer shows
// byte by byte; every other whole line is the same in both.
TEST_F(RenderLine, AsciiOnlyWithGaijiDiffersFromTheBulkRenderer) {
  apply({.no_gaiji = true, .ascii_only = true});
  auto data = line_data(
      "\xF0"
      "ABCDEFGHIJKLMNO");
  EXPECT_EQ(column_of(single(data.data(), 0, 0, 0, 15, 1).text), ".ABCDEFGHIJKLMNO");
  EXPECT_EQ(column_of(bulk(data, 0).text), "..BCDEFGHIJKLMNO");
}

// The line is at most 88 bytes and holds no byte below 20h but its CR LF,
// whatever the bytes and the settings.
TEST_F(RenderLine, NoControlBytesAndAtMost88Bytes) {
  const Options settings[] = {
      {}, {.jis = true, .pc98 = true}, {.pc98 = true, .no_gaiji = true}, {.ascii_only = true}};
  for (const Options& o : settings) {
    apply(o);
    for (int value = 0; value < 256; ++value) {
      std::vector<unsigned char> data(17, static_cast<unsigned char>(value));
      for (int first : {0, 7, 15}) {
        Rendered r = single(data.data(), 0, 0, first, 15, 1);
        ASSERT_LE(r.text.size(), 88u);
        for (std::size_t i = 0; i + 2 < r.text.size(); ++i)
          ASSERT_GE(static_cast<unsigned char>(r.text[i]), 0x20) << describe(o) << " " << value;
      }
    }
  }
}

}  // namespace
