// The character column of EUC-JP and UTF-8 text: each class of sequence in
// mid-line and across the line end, the bytes judged alone, /A, /G and /N,
// in both bulk renderers and the single-line renderer; the ends of a range.
// CP932 forms are those of Microsoft's code page as glibc's iconv converts.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "dump_text.h"
#include "line_fixture.h"

namespace {

// The second letter of a name stands for the switch that is on: A for /A, G for /G, N for /N. The
// plain U and E leave every switch at its default.
const Options U{.encoding = Encoding::utf8};
const Options UA{.ascii_only = true, .encoding = Encoding::utf8};
const Options UG{.no_gaiji = true, .encoding = Encoding::utf8};
// /N is expected to change nothing in this encoding: the case that uses these options wants the
// same column as its twin under U.
const Options UN{.pc98 = true, .encoding = Encoding::utf8};
const Options E{.encoding = Encoding::euc_jp};
const Options EA{.ascii_only = true, .encoding = Encoding::euc_jp};
const Options EG{.no_gaiji = true, .encoding = Encoding::euc_jp};
const Options EN{.pc98 = true, .encoding = Encoding::euc_jp};

// UTF-8 sequences and what they show.
const std::string a_utf8 = "\xE3\x81\x82";  // あ
// A shown form fills as many columns as its sequence has bytes, so that the columns behind it stay
// under their own bytes. Here three bytes give a two-byte CP932 character and one space.
const std::string a_shown = "\x82\xA0 ";
const std::string kana_utf8 = "\xEF\xBD\xB1";  // ｱ
const std::string kana_shown = "\xB1  ";
const std::string omega_utf8 = "\xCE\xA9";  // Ω
// Two bytes in and two bytes out, so no space is added.
const std::string omega_shown = "\x83\xB6";
const std::string yen_utf8 = "\xC2\xA5";  // ¥, which CP932 writes 5Ch
// A form of one byte for a sequence of two: the character comes first and the space fills the
// second column.
const std::string yen_shown = "\x5C ";
// A well-formed sequence without a CP932 form shows one dot per byte, two dots here, and not one
// dot per character.
const std::string e_acute_utf8 = "\xC3\xA9";            // é, not in CP932
const std::string replacement_utf8 = "\xEF\xBF\xBD";    // U+FFFD
// Four bytes is the longest sequence. Starting at byte 15 it leaves three bytes to the next line,
// which is the largest carry.
const std::string emoji_utf8 = "\xF0\x9F\x98\x80";      // U+1F600
const std::string private_first_utf8 = "\xEE\x80\x80";  // U+E000, CP932 F040h
// The first and last code points that have a form in F040h to F9FCh: ten lead bytes with 188 trail
// bytes each make 1880 characters, and E757h - E000h is 1879. Under /G both turn into three dots.
const std::string private_e757_utf8 = "\xEE\x9D\x97";   // U+E757, CP932 F9FCh
const std::string private_last_utf8 = "\xEF\xA3\xBF";   // U+F8FF, not in CP932

// EUC-JP characters and what they show.
const std::string a_euc = "\xA4\xA2";  // あ
const std::string a_form = "\x82\xA0";
const std::string kanji_euc = "\xB0\xA1";  // 亜
const std::string kanji_form = "\x88\x9F";
// 8Eh announces one katakana byte, which is already the CP932 code. The cases therefore expect B1h
// and a space.
const std::string kana_euc = "\x8E\xB1";       // ｱ
// 8Fh announces two more bytes, so the sequence takes three columns and its two-byte form is
// followed by a space.
const std::string x0212_euc = "\x8F\xB0\xA9";  // 丨 of JIS X 0212, CP932 FA68h
const std::string x0212_shown = "\xFA\x68 ";
const std::string tilde_euc = "\x8F\xA2\xB7";  // ～ of JIS X 0212, CP932 8160h
const std::string tilde_shown = "\x81\x60 ";
const std::string x0212_none_euc = "\x8F\xB0\xA1";  // 丂, not in CP932

// These prefixes put the sequence behind them at byte 13, 14 or 15. Three bytes at 13 just fit
// into the line, at 14 they cross its end by one byte, and at 15 by two.
const std::string ascii13 = "ABCDEFGHIJKLM";
const std::string ascii14 = ascii13 + "N";
const std::string ascii15 = ascii14 + "O";

struct EncodedCase {
  const char* name;
  Options options;
  // How many bytes at the start of the line were already drawn at the end of the line before. They
  // show as spaces and are not judged again: with a carry of 1, E3h 81h 82h gives a space and two
  // dots.
  int carry;
  std::string line;        // up to 16 bytes, padded with spaces
  // These bytes decide whether a sequence crosses the line end. E3h at byte 15 is shown as a
  // character when 81h 82h follow, but as a single dot, with no carry, when 81h 41h follow.
  std::string look_ahead;  // the bytes behind the line, padded with spaces
  std::string column;      // padded with the spaces of the padding
  // How many bytes behind the line were drawn with it, and so the carry to hand to the next line.
  // The column is longer than 16 by the same number.
  int carry_out;
};

// clang-format off
const EncodedCase encoded_cases[] = {
    // ---- UTF-8
    {"utf8 each length of sequence with a form", U, 0,
     "A" + a_utf8 + omega_utf8 + yen_utf8 + kana_utf8 + "Z", "",
     "A" + a_shown + omega_shown + yen_shown + kana_shown + "Z", 0},
    {"utf8 without a CP932 form one dot per byte", U, 0,
     e_acute_utf8 + replacement_utf8 + emoji_utf8 + "\xC2\x80" + private_last_utf8, "",
     std::string(14, '.'), 0},
    {"utf8 ill-formed bytes each alone and the next afresh", U, 0,
     "\xC0\xAF" "\xE0\x9F\x80" "\xE3\x81\x41" "\xE3\x81" + a_utf8 + "\xFF", "",
     ".." "..." "..A" ".." + a_shown + ".", 0},
    {"utf8 surrogates and beyond U+10FFFF are no characters", U, 0,
     "\xED\xA0\x80" "\xF4\x90\x80\x80" "\xED\x9F\xBF" "\xF4\x8F\xBF\xBF", "",
     std::string(14, '.'), 0},
    {"utf8 single bytes", U, 0,
     bytes({0x00, 0x09, 0x1F, 0x20, 0x7E, 0x7F, 0x80, 0xA0, 0xA1, 0xB1, 0xDF, 0xE0, 0xFD, 0xFE, 0xFF, 0x41}), "",
     "... ~.........." "A", 0},
    {"utf8 3 bytes at 13 end the line", U, 0,
     ascii13 + a_utf8, "\x41\x42\x43",
     ascii13 + a_shown, 0},
    {"utf8 3 bytes at 14 cross the line end", U, 0,
     ascii14 + "\xE3\x81", "\x82",
     ascii14 + a_shown, 1},
    {"utf8 3 bytes at 15 cross the line end", U, 0,
     ascii15 + "\xE3", "\x81\x82",
     ascii15 + a_shown, 2},
    {"utf8 katakana at 15", U, 0,
     ascii15 + "\xEF", "\xBD\xB1",
     ascii15 + kana_shown, 2},
    {"utf8 2 bytes at 15", U, 0,
     ascii15 + "\xCE", "\xA9",
     ascii15 + omega_shown, 1},
    {"utf8 4 bytes at 13", U, 0,
     ascii13 + "\xF0\x9F\x98", "\x80",
     ascii13 + "....", 1},
    {"utf8 4 bytes at 15: 19 positions", U, 0,
     ascii15 + "\xF0", "\x9F\x98\x80",
     ascii15 + "....", 3},
    {"utf8 ill-formed at 15 does not cross", U, 0,
     ascii15 + "\xF4", "\x90\x80\x80",
     ascii15 + ".", 0},
    {"utf8 cut at 15 by a byte that continues nothing", U, 0,
     ascii15 + "\xE3", "\x81\x41",
     ascii15 + ".", 0},
    {"utf8 carry of 2", U, 2,
     "\x81\x82" "ABCDEFGHIJKLMN", "",
     "  ABCDEFGHIJKLMN", 0},
    {"utf8 carry of 3, then a character", U, 3,
     "\x9F\x98\x80" + a_utf8 + "ABCDEFGHIJ", "",
     "   " + a_shown + "ABCDEFGHIJ", 0},
    {"utf8 carried bytes are not examined", U, 1,
     "\xE3\x81\x82" "ABCDEFGHIJKLM", "",
     " .." "ABCDEFGHIJKLM", 0},
    {"utf8 /A every byte alone", UA, 0,
     a_utf8 + kana_utf8 + omega_utf8 + "AB", "",
     std::string(8, '.') + "AB", 0},
    {"utf8 /A at 15 does not cross", UA, 0,
     ascii15 + "\xE3", "\x81\x82",
     ascii15 + ".", 0},
    {"utf8 private use area with its CP932 forms", U, 0,
     private_first_utf8 + private_e757_utf8 + private_last_utf8 + a_utf8, "",
     "\xF0\x40 " "\xF9\xFC " "..." + a_shown, 0},
    {"utf8 /G hides the private use area", UG, 0,
     private_first_utf8 + private_e757_utf8 + private_last_utf8 + a_utf8, "",
     "........." + a_shown, 0},
    {"utf8 /G hidden character across the line end", UG, 0,
     ascii15 + "\xEE", "\x80\x80",
     ascii15 + "...", 2},
    {"utf8 /N changes nothing", UN, 0,
     "A" + a_utf8 + omega_utf8 + yen_utf8 + kana_utf8 + "Z", "",
     "A" + a_shown + omega_shown + yen_shown + kana_shown + "Z", 0},

    // ---- EUC-JP
    {"eucjp each class of character", E, 0,
     "A" + a_euc + kanji_euc + kana_euc + x0212_euc + tilde_euc + "Z", "",
     "A" + a_form + kanji_form + "\xB1 " + x0212_shown + tilde_shown + "Z", 0},
    {"eucjp JIS X 0208 converted as /J, assigned or not", E, 0,
     "\xA1\xA1" "\xFE\xFE" "\xA9\xA1" "\xAC\xA1" "\xDF\xE0" "\xF5\xA1", "",
     "\x81\x40" "\xEF\xFC" "\x85\x40" "\x86\x9F" "\xE0\x80" "\xEB\x40", 0},
    {"eucjp JIS X 0212 without a CP932 form", E, 0,
     x0212_none_euc + "\x8F\xA2\xC3" "\x8F\xF5\xA1", "",
     std::string(9, '.'), 0},
    {"eucjp broken sequences each byte alone and the next afresh", E, 0,
     "\x8E\xE0\xA1" "\x8F\xA1\x41" "\xA4\x41" "\x8E\xA0" "\x8E\xDF" "A", "",
     ".\xE0\x9F" "..A" ".A" ".." "\xDF " "A", 0},
    {"eucjp single bytes", E, 0,
     bytes({0x00, 0x09, 0x1F, 0x7E, 0x7F, 0x80, 0x8D, 0x8E, 0x20, 0xA0, 0xA1, 0x20, 0xDF, 0x20, 0xFF, 0x41}), "",
     "...~...." " .. . .A", 0},
    {"eucjp 2 bytes at 14 end the line", E, 0,
     ascii14 + a_euc, "\xA4\xA2",
     ascii14 + a_form, 0},
    {"eucjp 2 bytes at 15 cross the line end", E, 0,
     ascii15 + "\xA4", "\xA2",
     ascii15 + a_form, 1},
    {"eucjp katakana at 15", E, 0,
     ascii15 + "\x8E", "\xB1",
     ascii15 + "\xB1 ", 1},
    {"eucjp 3 bytes at 13 end the line", E, 0,
     ascii13 + x0212_euc, "",
     ascii13 + x0212_shown, 0},
    {"eucjp 3 bytes at 14", E, 0,
     ascii14 + "\x8F\xB0", "\xA9",
     ascii14 + x0212_shown, 1},
    {"eucjp 3 bytes at 15: 18 positions", E, 0,
     ascii15 + "\x8F", "\xB0\xA9",
     ascii15 + x0212_shown, 2},
    {"eucjp cut at 15 by a byte that continues nothing", E, 0,
     ascii15 + "\x8F", "\xB0\x41",
     ascii15 + ".", 0},
    {"eucjp carry of 2", E, 2,
     "\xB0\xA9" "ABCDEFGHIJKLMN", "",
     "  ABCDEFGHIJKLMN", 0},
    {"eucjp carry of 1, then a character", E, 1,
     "\xA2" + a_euc + "ABCDEFGHIJKLM", "",
     " " + a_form + "ABCDEFGHIJKLM", 0},
    {"eucjp /A every byte alone", EA, 0,
     a_euc + kana_euc + x0212_euc + "AB", "",
     std::string(7, '.') + "AB", 0},
    {"eucjp /A at 15 does not cross", EA, 0,
     ascii15 + "\xA4", "\xA2",
     ascii15 + ".", 0},
    {"eucjp /G hides rows F5h to FEh of both code sets", EG, 0,
     "\xF5\xA1" "\xFE\xFE" "\x8F\xF5\xA1" "\xF4\xFE" + a_euc, "",
     "...." "..." "\xEA\xFC" + a_form, 0},
    {"eucjp /G hidden character across the line end", EG, 0,
     ascii15 + "\xF5", "\xA1",
     ascii15 + "..", 1},
    {"eucjp /N changes nothing", EN, 0,
     "\xA9\xA1" "\xAB\xFE" "\xAC\xA1" + a_euc, "",
     "\x85\x40" "\x86\x9E" "\x86\x9F" + a_form, 0},
};
// clang-format on

void PrintTo(const EncodedCase& c, std::ostream* out) {
  *out << c.name;
}

// One line and exactly the look-ahead bytes of the encoding behind it.
std::vector<unsigned char> encoded_line(const std::string& line, const std::string& look_ahead,
                                        int lines = 1) {
  // The count depends on the encoding in force, so apply() has to come before this helper, as it
  // does in every test here.
  const std::size_t behind = static_cast<std::size_t>(look_ahead_bytes());
  // Spaces show as spaces, so a short case needs no filler of its own and the unused look-ahead
  // bytes cannot complete a sequence.
  std::vector<unsigned char> data(16 * lines + behind, ' ');
  for (std::size_t i = 0; i < line.size() && i < 16u * lines; ++i) data[i] = line[i];
  // Look-ahead text longer than the encoding's own count is cut, which keeps the buffer at its
  // exact size.
  for (std::size_t i = 0; i < look_ahead.size() && i < behind; ++i)
    data[16 * lines + i] = look_ahead[i];
  return data;
}

// A table of cases, each on a fresh fake platform.
template <typename Case>
class CaseTable : public ::testing::TestWithParam<Case> {
 protected:
  // The fake platform collects output and is shared by the tests, so each case starts from an
  // empty one.
  void SetUp() override { reset_fake(); }
};

using EncodedColumn = CaseTable<EncodedCase>;

// Both bulk renderers, and the single-line renderer given the whole line
// with more lines to follow, draw the same column.
TEST_P(EncodedColumn, WholeLine) {
  const EncodedCase& c = GetParam();
  apply(c.options);
  // A longer line would make the unsigned subtraction for the padding wrap round to a huge length,
  // so the test stops here first.
  ASSERT_LE(c.line.size(), 16u) << "the case's line is too long";
  const auto data = encoded_line(c.line, c.look_ahead);
  const std::string padding(16 - c.line.size(), ' ');
  for (bool reference : {false, true}) {
    SCOPED_TRACE(reference ? "render_lines_reference" : "render_lines");
    // bulk() finds the number of lines by dividing the size by 16. The look-ahead bytes are fewer
    // than 16, so they fall away and one line is drawn.
    Rendered r = bulk(data, 0x100, c.carry, reference);
    // The comparison is made in hex because the column holds CP932 bytes, which a failure message
    // would not show readably.
    EXPECT_EQ(hex_of(column_of(r.text)), hex_of(c.column + padding));
    EXPECT_EQ(r.carry, c.carry_out);
    // 60 columns of address and hex, 16 of characters, the bytes drawn beyond the line, then a
    // space, CR and LF. With a carry of 3 this comes to 82.
    EXPECT_EQ(r.text.size(), 60 + 16 + static_cast<std::size_t>(c.carry_out) + 3);
  }
  // The last argument says that more lines follow. Without it the renderer would treat byte 15 as
  // the end of the range, and a sequence crossing it would become dots.
  Rendered single_line = single(data.data(), 0x100, c.carry, 0, 15, 1);
  EXPECT_EQ(hex_of(column_of(single_line.text)), hex_of(c.column + padding));
  EXPECT_EQ(single_line.carry, c.carry_out);
}

// GoogleTest takes only letters, digits and underscores in these names and wants them unique, so
// two cases may not differ in punctuation alone.
INSTANTIATE_TEST_SUITE_P(Table, EncodedColumn, ::testing::ValuesIn(encoded_cases),
                         [](const auto& info) { return test_name(info.param.name); });

class EncodedLines : public ::testing::Test {
 protected:
  void SetUp() override { reset_fake(); }
};

// A character across the end of one line and of the next: the carry passes
// from line to line, and a guide line between two lines leaves it alone.
TEST_F(EncodedLines, CarryAcrossLinesAndGuideLines) {
  // あ at bytes 15 to 17, い at 30 to 32: the line at 100h begins with two
  // spaces, the one at 110h with one.
  const std::string text = ascii15 +
                           "\xE3"
                           "\x81\x82"
                           "ABCDEFGHIJKL"
                           "\xE3\x81"
                           "\x84"
                           "abcdefghijklmno";
  // The guide block is the same header and separator that stand at the top of a dump, 81 + 79 =
  // 160 bytes.
  const std::string block = std::string(header_text) + separator_text;
  for (bool guides : {false, true}) {
    apply({.guides = guides, .encoding = Encoding::utf8});
    // The text is exactly 48 bytes, three full lines, so no padding hides a shifted column.
    const auto data = encoded_line(text, "", 3);
    for (bool reference : {false, true}) {
      SCOPED_TRACE(std::string(guides ? "/H " : "") + (reference ? "reference" : "render_lines"));
      // Starting at F0h puts the second line at 100h, where the guide block is due, and the first
      // line hands a carry of 2 across it.
      Rendered r = bulk(data, 0xF0, 0, reference);
      EXPECT_EQ(r.carry, 0);
      // A plain line has 79 bytes. The first draws two bytes more for its crossing character, the
      // second one more, the third none.
      ASSERT_EQ(r.text.size(), 81u + 80u + 79u + (guides ? 160u : 0u));
      EXPECT_EQ(hex_of(column_of(r.text.substr(0, 81))), hex_of(ascii15 + a_shown));
      // The position of the second line, moved on by the block when there is one, so that the
      // checks below serve both settings.
      std::size_t at = 81;
      if (guides) {
        EXPECT_EQ(r.text.substr(at, 160), block);
        at += 160;
      }
      EXPECT_EQ(r.text.substr(at, 8), "00000100");
      // Two spaces stand for the carried bytes 16 and 17, twelve letters follow, then the
      // character at byte 30 with its padding space reaches one column past the line.
      EXPECT_EQ(hex_of(column_of(r.text.substr(at, 80))), hex_of("  ABCDEFGHIJKL\x82\xA2 "));
      EXPECT_EQ(hex_of(column_of(r.text.substr(at + 80))), hex_of(" abcdefghijklmno"));
    }
  }
}

// ---- The ends of a range ---------------------------------------------------------------

struct RangeCase {
  const char* name;
  Options options;
  std::string line;
  std::string look_ahead;
  // The range runs from first to last, both inclusive and counted within the line. more_follows
  // tells whether the bytes behind it may be read: if set, a sequence crossing byte 15 is shown
  // whole; if 0, each of its bytes inside the range is a dot.
  int carry, first, last, more_follows;
  // Bytes before the range show as spaces, but nothing is added behind it: a range of 0 to 3 has a
  // column of four characters.
  std::string column;
  int result;
};

// clang-format off
const RangeCase range_cases[] = {
    {"utf8 first line: a character across its end shown whole", U,
     ascii15 + "\xE3", "\x81\x82", 0, 4, 15, 1,
     "    " + ascii15.substr(4) + a_shown, 2},
    {"utf8 first line: 4 bytes at 15", U,
     ascii15 + "\xF0", "\x9F\x98\x80", 0, 0, 15, 1,
     ascii15 + "....", 3},
    {"utf8 a character cut by the end of the range: a dot per byte in it", U,
     ascii14 + "\xE3\x81", "\x82", 0, 0, 15, 0,
     ascii14 + "..", 0},
    {"utf8 cut in mid-line", U,
     "AB" + a_utf8 + "CD", "", 0, 0, 3, 0,
     "AB..", 0},
    {"utf8 a range that begins inside a character judges afresh", U,
     a_utf8 + "ABC", "", 0, 1, 5, 0,
     " ..ABC", 0},
    {"utf8 last line after a carry of 3", U,
     "\x9F\x98\x80" "ABCDEFGHIJKLM", "", 3, 0, 5, 0,
     "   ABC", 0},
    {"utf8 /A first line does not cross", UA,
     ascii15 + "\xE3", "\x81\x82", 0, 0, 15, 1,
     ascii15 + ".", 0},
    {"utf8 /G hidden character cut", UG,
     ascii15 + "\xEE", "\x80\x80", 0, 0, 15, 0,
     ascii15 + ".", 0},
    {"utf8 /G hidden character across the end shown whole", UG,
     ascii15 + "\xEE", "\x80\x80", 0, 0, 15, 1,
     ascii15 + "...", 2},
    {"eucjp first line: 3 bytes at 14", E,
     ascii14 + "\x8F\xB0", "\xA9", 0, 0, 15, 1,
     ascii14 + x0212_shown, 1},
    {"eucjp JIS X 0212 cut by the end of the range", E,
     ascii14 + "\x8F\xB0", "\xA9", 0, 0, 15, 0,
     ascii14 + "..", 0},
    {"eucjp katakana cut in mid-line", E,
     "AB\x8E\xB1" "CD", "", 0, 0, 2, 0,
     "AB.", 0},
    {"eucjp a range that begins on a second byte pairs it afresh", E,
     a_euc + a_euc + "AB", "", 0, 1, 5, 0,
     // A2h with the A4h behind it is the JIS code 2224h, then A2h alone.
     " \x81\xA2" ".AB", 0},
};
// clang-format on

void PrintTo(const RangeCase& c, std::ostream* out) {
  *out << c.name;
}

using EncodedRange = CaseTable<RangeCase>;

TEST_P(EncodedRange, Column) {
  const RangeCase& c = GetParam();
  apply(c.options);
  // Only the bytes the renderer may read: the range, and behind it the
  // look-ahead bytes when more lines follow.
  auto data = encoded_line(c.line, c.look_ahead);
  // With last at 3 and no more lines, four bytes remain: A, B, E3h and 81h. The third byte of the
  // character is gone, so the expected column is AB and two dots.
  data.resize(static_cast<std::size_t>(c.last) + 1 +
              (c.more_follows ? static_cast<std::size_t>(look_ahead_bytes()) : 0));
  Rendered r = single(data.data(), 0x40, c.carry, c.first, c.last, c.more_follows);
  EXPECT_EQ(hex_of(column_of(r.text)), hex_of(c.column));
  EXPECT_EQ(r.carry, c.result);
  for (int k = 0; k < 16; ++k) {
    const bool shown = k >= c.first && k <= c.last;
    // Each byte has three columns from column 10 on, so byte 4 has its first hex digit at 22. A
    // blank there must mean that the byte is outside the range, and a digit that it is inside.
    EXPECT_EQ(r.text[10 + 3 * k] != ' ', shown) << "slot " << k;
  }
}

INSTANTIATE_TEST_SUITE_P(Table, EncodedRange, ::testing::ValuesIn(range_cases),
                         [](const auto& info) { return test_name(info.param.name); });

// The longest line: 82 bytes, with no byte below 20h but its CR LF,
// whatever the bytes.
TEST_F(EncodedLines, AtMost82BytesAndNoControlBytes) {
  for (const Options& o : {U, UG, E, EG}) {
    apply(o);
    for (int value = 0; value < 256; ++value) {
      for (int lead : {0xF0, 0xF4, 0xE3, 0x8F, 0xA4, 0x8E}) {
        // 16 bytes of the line and the three look-ahead bytes that UTF-8 may need; EUC-JP needs
        // two.
        std::vector<unsigned char> data(19, static_cast<unsigned char>(value));
        // A lead byte at 15 gives the longest possible crossing. F0h followed by 90h three times
        // is well formed, draws three bytes past the line and reaches the full 82.
        data[15] = static_cast<unsigned char>(lead);
        Rendered r = single(data.data(), 0, 0, 0, 15, 1);
        ASSERT_LE(r.text.size(), 82u);
        // The bound leaves out the closing CR LF. The cast below it matters where char is signed,
        // since bytes from 80h up would otherwise compare as negative.
        for (std::size_t i = 0; i + 2 < r.text.size(); ++i)
          ASSERT_GE(static_cast<unsigned char>(r.text[i]), 0x20) << describe(o) << " " << value;
      }
    }
  }
}

}  // namespace
