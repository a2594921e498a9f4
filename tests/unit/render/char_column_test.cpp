// The character column of whole lines, as the bulk renderer draws it, and
// the JIS X 0208 to Shift-JIS conversion behind /J.
#include <gtest/gtest.h>

#include "char_column.h"
#include "line_fixture.h"
#include "builds/chunk.h"

namespace {

const Options none{};
const Options J{.jis = true};
const Options N{.pc98 = true};
const Options G{.no_gaiji = true};
const Options A{.ascii_only = true};
const Options NJ{.jis = true, .pc98 = true};
const Options NG{.pc98 = true, .no_gaiji = true};
const Options AG{.no_gaiji = true, .ascii_only = true};

struct ColumnCase {
  const char* name;
  Options options;
  int carry;
  std::string line;  // up to 16 bytes, padded with spaces
  int look_ahead;
  std::string column;
  int carry_out;
};

const std::string ascii15 = "ABCDEFGHIJKLMNO";
const std::string digits12 = "0123456789AB";

// Settings, carry, the line (padded with spaces) and its look-ahead byte,
// then the column and the carry it gives.
// clang-format off
const ColumnCase column_cases[] = {
    {"single byte classes", none, 0,
     bytes({0x00, 0x09, 0x0A, 0x1F, 0x20, 0x7E, 0x7F, 0x80, 0xA0, 0xA1, 0xB1, 0xDF, 0xE0, 0xFD, 0xFE, 0xFF}), 0x20,
     bytes({0x2E, 0x2E, 0x2E, 0x2E, 0x20, 0x7E, 0x2E, 0x2E, 0x2E, 0xA1, 0xB1, 0xDF, 0x2E, 0x2E, 0x2E, 0x2E}), 0},
    {"lead bytes without a trail byte, and pairs at the class edges", none, 0,
     bytes({0x88, 0x3F, 0x88, 0x7F, 0x88, 0xFD, 0x88, 0x20, 0x81, 0x40, 0x9F, 0xFC, 0xE0, 0x40, 0xFC, 0xFC}), 0x20,
     bytes({0x2E, 0x3F, 0x2E, 0x2E, 0x2E, 0x2E, 0x2E, 0x20, 0x81, 0x40, 0x9F, 0xFC, 0xE0, 0x40, 0xFC, 0xFC}), 0},
    {"character across the line end", none, 0,
     ascii15 + "\x88", 0x9F,
     ascii15 + "\x88\x9F", 1},
    {"lead byte at the end, no trail byte behind", none, 0,
     ascii15 + "\x88", 0x20,
     ascii15 + ".", 0},
    {"lead byte at the end, a lead byte behind is a trail byte", none, 0,
     ascii15 + "\x88", 0x88,
     ascii15 + "\x88\x88", 1},
    {"carried byte 0 is not examined", none, 1,
     "\x9F\x88\x9F" "ABCDEFGHIJKLM", 0x20,
     " \x88\x9F" "ABCDEFGHIJKLM", 0},
    {"carried lead byte does not pair with byte 1", none, 1,
     "\x88\x41" "BCDEFGHIJKLMNO", 0x20,
     " ABCDEFGHIJKLMNO", 0},
    {"/G hides F0h to FCh pairs", G, 0,
     bytes({0xF0, 0x40, 0xFC, 0xFC, 0xEF, 0x40, 0xF5, 0x7F, 0xF5, 0x80}) + "ABCDEF", 0x20,
     bytes({0x2E, 0x2E, 0x2E, 0x2E, 0xEF, 0x40, 0x2E, 0x2E, 0x2E, 0x2E}) + "ABCDEF", 0},
    {"the same line without /G", none, 0,
     bytes({0xF0, 0x40, 0xFC, 0xFC, 0xEF, 0x40, 0xF5, 0x7F, 0xF5, 0x80}) + "ABCDEF", 0x20,
     bytes({0xF0, 0x40, 0xFC, 0xFC, 0xEF, 0x40, 0x2E, 0x2E, 0xF5, 0x80}) + "ABCDEF", 0},
    {"/G gaiji character across the line end", G, 0,
     ascii15 + "\xF0", 0x40,
     ascii15 + "..", 1},
    {"/A shows no 2-byte character", A, 0,
     bytes({0x88, 0x9F, 0x83, 0x41, 0x82, 0xA0, 0xB1, 0xDF, 0x81, 0x40}) + "ABCDEF", 0x20,
     bytes({0x2E, 0x2E, 0x2E, 0x41, 0x2E, 0x2E, 0xB1, 0xDF, 0x2E, 0x40}) + "ABCDEF", 0},
    {"/A lead byte at the end does not carry", A, 0,
     ascii15 + "\x88", 0x9F,
     ascii15 + ".", 0},
    {"/J converts pairs of JIS bytes", J, 0,
     bytes({0x30, 0x21, 0x21, 0x21, 0x7E, 0x7E, 0x29, 0x21, 0x2B, 0x21, 0x2C, 0x21, 0x5F, 0x60, 0x24, 0x22}), 0x20,
     bytes({0x88, 0x9F, 0x81, 0x40, 0xEF, 0xFC, 0x85, 0x40, 0x86, 0x40, 0x86, 0x9F, 0xE0, 0x80, 0x82, 0xA0}), 0},
    {"/J takes ASCII text as JIS too", J, 0,
     "ABCD", 0x20,
     bytes({0x91, 0x61, 0x92, 0x63}), 0},
    {"/J does not interpret escape sequences", J, 0,
     bytes({0x1B, 0x24, 0x42, 0x30, 0x21, 0x1B, 0x28, 0x42}), 0x20,
     bytes({0x2E, 0x82, 0xC0, 0x88, 0x9F, 0x2E, 0x84, 0xC0}), 0},
    {"/J judges Shift-JIS bytes singly", J, 0,
     bytes({0x88, 0x9F, 0xB1}), 0x20,
     bytes({0x2E, 0x2E, 0xB1}), 0},
    {"/J after a carried byte", J, 1,
     bytes({0x21, 0x30, 0x21}), 0x20,
     bytes({0x20, 0x88, 0x9F}), 0},
    {"/J pair across the line end", J, 0,
     "               \x30", 0x21,
     "               \x88\x9F", 1},
    {"/N extra space after half-width characters", N, 0,
     bytes({0x85, 0x40, 0x86, 0x9E, 0x86, 0x9F, 0x84, 0x9F, 0x87, 0x40, 0x85, 0xFC, 0x57, 0x58, 0x59, 0x5A}), 0x20,
     bytes({0x85, 0x40, 0x20, 0x86, 0x9E, 0x20, 0x86, 0x9F, 0x84, 0x9F, 0x87, 0x40, 0x85, 0xFC, 0x20, 0x57,
            0x58, 0x59, 0x5A}), 0},
    {"/N with /J: rows 29h to 2Bh get the space, 2Ch does not", NJ, 0,
     bytes({0x29, 0x21, 0x2B, 0x7E, 0x2C, 0x21, 0x2A, 0x7E, 0x30, 0x21, 0x2B, 0x65, 0x57, 0x58, 0x59, 0x5A}), 0x20,
     bytes({0x85, 0x40, 0x20, 0x86, 0x9E, 0x20, 0x86, 0x9F, 0x85, 0xFC, 0x20, 0x88, 0x9F, 0x86, 0x85, 0x20,
            0x9C, 0x77, 0x9D, 0x79}), 0},
    {"/N with /G: no space after a hidden character", NG, 0,
     bytes({0xF0, 0x40, 0x85, 0x40, 0xF1, 0x9F}) + "0123456789", 0x20,
     bytes({0x2E, 0x2E, 0x85, 0x40, 0x20, 0x2E, 0x2E}) + "0123456789", 0},
    {"/N half-width character across the line end", N, 0,
     ascii15 + "\x85", 0x40,
     ascii15 + "\x85\x40 ", 1},
    {"/N widest column: 25 positions", N, 1,
     "A" + bytes({0x85, 0x40, 0x85, 0x40, 0x85, 0x40, 0x85, 0x40, 0x85, 0x40, 0x85, 0x40, 0x85, 0x40, 0x85}), 0x47,
     " " + bytes({0x85, 0x40, 0x20, 0x85, 0x40, 0x20, 0x85, 0x40, 0x20, 0x85, 0x40, 0x20, 0x85, 0x40, 0x20,
                  0x85, 0x40, 0x20, 0x85, 0x40, 0x20, 0x85, 0x47, 0x20}), 1},
    {"/A with /G: whole lines hide the gaiji pair first", AG, 0,
     bytes({0xF5, 0x65, 0x88, 0x9F}) + digits12, 0x20,
     bytes({0x2E, 0x2E, 0x2E, 0x2E}) + digits12, 0},
};
// clang-format on

// Test names carry the case; without this gtest would print the case's
// bytes, pointers included, into every listed name.
void PrintTo(const ColumnCase& c, std::ostream* out) {
  *out << c.name;
}

class CharColumn : public ::testing::TestWithParam<ColumnCase> {
 protected:
  void SetUp() override { reset_fake(); }
};

// Both bulk renderers draw the column; each must match the table.
TEST_P(CharColumn, WholeLine) {
  const ColumnCase& c = GetParam();
  apply(c.options);
  auto data = line_data(c.line, c.look_ahead);
  // Short lines are padded with spaces, which show as themselves.
  const std::string padding(c.line.size() < 16 ? 16 - c.line.size() : 0, ' ');
  for (bool reference : {false, true}) {
    SCOPED_TRACE(reference ? "render_lines_reference" : "render_lines");
    Rendered r = bulk(data, 0x100, c.carry, reference);
    EXPECT_EQ(hex_of(column_of(r.text)), hex_of(c.column + padding));
    EXPECT_EQ(r.carry, c.carry_out);
  }
}

INSTANTIATE_TEST_SUITE_P(Table, CharColumn, ::testing::ValuesIn(column_cases),
                         [](const auto& info) { return test_name(info.param.name); });

// The compact form of the conversion, kept apart from the program's own
// arithmetic: s1 from the sum with its ninth bit, s2 by adding 5Eh on even
// rows and then 1Fh, one more from 60h up.
ShiftJisPair compact_conversion(unsigned j1, unsigned j2) {
  unsigned s1 = (((j1 + 0xA1) / 2) ^ 0x60) | 0x80;
  unsigned v = j2;
  if (j1 % 2 == 0) v += 0x5E;
  unsigned s2 = v + 0x1F + (v >= 0x60 ? 1 : 0);
  return {static_cast<unsigned char>(s1), static_cast<unsigned char>(s2)};
}

TEST(JisConversion, AllCodesAgreeWithTheCompactForm) {
  for (unsigned j1 = 0x21; j1 <= 0x7E; ++j1) {
    for (unsigned j2 = 0x21; j2 <= 0x7E; ++j2) {
      ShiftJisPair got =
          jis_to_shift_jis(static_cast<unsigned char>(j1), static_cast<unsigned char>(j2));
      ShiftJisPair want = compact_conversion(j1, j2);
      ASSERT_EQ(got.first, want.first) << std::hex << j1 << " " << j2;
      ASSERT_EQ(got.second, want.second) << std::hex << j1 << " " << j2;
      // Every result is a 2-byte character outside the gaiji area.
      ASSERT_TRUE(is_lead_byte(got.first) && !is_gaiji_lead_byte(got.first));
      ASSERT_TRUE(is_trail_byte(got.second));
    }
  }
}

TEST(JisConversion, PublishedExamples) {
  struct Example {
    unsigned char j1, j2, s1, s2;
  };
  const Example examples[] = {
      {0x30, 0x21, 0x88, 0x9F}, {0x21, 0x21, 0x81, 0x40}, {0x24, 0x22, 0x82, 0xA0},
      {0x5F, 0x60, 0xE0, 0x80}, {0x7E, 0x7E, 0xEF, 0xFC}, {0x29, 0x21, 0x85, 0x40},
      {0x2C, 0x21, 0x86, 0x9F}, {0x5E, 0x7E, 0x9F, 0xFC}, {0x2B, 0x7E, 0x86, 0x9E},
  };
  for (const Example& e : examples) {
    ShiftJisPair s = jis_to_shift_jis(e.j1, e.j2);
    EXPECT_EQ(s.first, e.s1) << std::hex << int{e.j1} << " " << int{e.j2};
    EXPECT_EQ(s.second, e.s2) << std::hex << int{e.j1} << " " << int{e.j2};
  }
}

}  // namespace

namespace {

// The bulk renderer finds where the walk takes its pairs all at once; for
// every set of candidate positions of a line, with and without a carried
// byte 0, it must agree with the step-by-step walk.
TEST(PairStarts, AtOnceAgreesWithTheWalkForEveryCandidateSet) {
  for (std::uint32_t candidates = 0; candidates < 0x10000; ++candidates) {
    for (int carry : {0, 1}) {
      ASSERT_EQ(pair_starts_of_block(candidates, carry), pair_starts(candidates, carry, 15))
          << std::hex << candidates << " carry " << carry;
    }
  }
}

}  // namespace
