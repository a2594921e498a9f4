// The conversion of the program's CP932 text for a UTF-8 terminal: every
// item keeps the cells its bytes take, and a code without a character of its
// own shows as "..". The table that the console of another host takes its
// cells from agrees with it, item for item.
#include "linux_console_utf8.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <bit>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "console_cells.h"
#include "program.h"
#include "text.h"

namespace {

class Utf8Conversion : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(open_utf8_converter(&converter_, "C.UTF-8")); }
  void TearDown() override { close_utf8_converter(&converter_); }

  std::string convert(const std::string& cp932) {
    std::string out(utf8_growth * cp932.size(), '\0');
    std::size_t consumed = 0;
    out.resize(convert_cp932_to_utf8(&converter_, cp932.data(), cp932.size(), out.data(),
                                     out.size(), &consumed));
    EXPECT_EQ(consumed, cp932.size());
    return out;
  }

  Utf8Converter converter_;
};

// A whole dump line: the address, the hex slots and the given character
// column, laid out as the program lays it out.
std::string dump_line(unsigned address, const std::string& line_bytes, const std::string& column) {
  char text[16];
  std::snprintf(text, sizeof text, "%08X: ", address);
  std::string line = text;
  for (std::size_t k = 0; k < 16; ++k) {
    std::snprintf(text, sizeof text, "%02X%c", static_cast<unsigned char>(line_bytes[k]),
                  k == 7 ? '-' : ' ');
    line += text;
  }
  return line + "  " + column + " \r\n";
}

// An installed locale tells its codeset itself; one that cannot be loaded
// (xx_XX exists nowhere) is judged by the codeset part of its name.
TEST(Utf8Converter, OpensOnlyForAUtf8Locale) {
  struct Case {
    const char* locale;
    bool opens;
  };
  const Case cases[] = {
      {"C.UTF-8", true},
      {"C.utf8", true},
      {"C", false},
      {"POSIX", false},
      {"xx_XX.UTF-8", true},
      {"xx_XX.utf8", true},
      {"xx_XX.Utf-8", true},
      {"xx_XX.UTF8", true},
      {"xx_XX.utf-8@euro", true},
      {"xx_XX.ISO-8859-1", false},
      {"xx_XX.eucJP", false},
      {"xx_XX", false},
      {"xx_XX.UTF-16", false},
      {"xx_XX.UTF-8x", false},
      {"xx_XX@UTF-8", false},
      {"UTF-8", false},
  };
  for (const Case& c : cases) {
    Utf8Converter converter;
    EXPECT_EQ(open_utf8_converter(&converter, c.locale), c.opens) << c.locale;
    if (!c.opens) {
      EXPECT_EQ(converter.locale, nullptr) << c.locale;
    }
    close_utf8_converter(&converter);
  }
}

// The name the environment gives: the first set of LC_ALL, LC_CTYPE and
// LANG, as the C library reads them; an empty one counts as not set.
TEST(Utf8Converter, JudgesTheLocaleTheEnvironmentNames) {
  struct Case {
    const char* lc_all;
    const char* lc_ctype;
    const char* lang;
    bool opens;
  };
  const Case cases[] = {
      {nullptr, nullptr, "ja_JP.UTF-8", true},   // no such locale installed
      {nullptr, nullptr, "ja_JP.eucJP", false},  //
      {nullptr, nullptr, "C.UTF-8", true},       // installed
      {nullptr, nullptr, nullptr, false},        // the C locale
      {"", "", "xx_XX.utf8", true},              // empty ones do not count
      {"C", nullptr, "xx_XX.UTF-8", false},      // LC_ALL first
      {"xx_XX.UTF-8", nullptr, "C", true},       //
      {nullptr, "xx_XX.UTF-8", "C", true},       // then LC_CTYPE
      {nullptr, "xx_XX.ISO-8859-1", "xx_XX.UTF-8", false},
  };
  const char* const names[] = {"LC_ALL", "LC_CTYPE", "LANG"};
  std::string saved[3];
  bool was_set[3];
  for (int i = 0; i < 3; ++i) {
    const char* value = std::getenv(names[i]);
    was_set[i] = value != nullptr;
    if (value != nullptr) saved[i] = value;
  }
  for (const Case& c : cases) {
    const char* values[] = {c.lc_all, c.lc_ctype, c.lang};
    for (int i = 0; i < 3; ++i) {
      if (values[i] == nullptr) {
        unsetenv(names[i]);
      } else {
        setenv(names[i], values[i], 1);
      }
    }
    Utf8Converter converter;
    EXPECT_EQ(open_utf8_converter(&converter, ""), c.opens)
        << (c.lc_all ? c.lc_all : "-") << " " << (c.lc_ctype ? c.lc_ctype : "-") << " "
        << (c.lang ? c.lang : "-");
    close_utf8_converter(&converter);
  }
  for (int i = 0; i < 3; ++i) {
    if (was_set[i]) {
      setenv(names[i], saved[i].c_str(), 1);
    } else {
      unsetenv(names[i]);
    }
  }
}

TEST_F(Utf8Conversion, EveryItemKeepsTheCellsOfItsBytes) {
  struct Case {
    const char* what;
    std::string cp932;
    const char* shown;
  };
  const Case cases[] = {
      {"ASCII and line ends", "A~\\ z\r\n", "A~\\ z\r\n"},
      {"kanji", bytes({0x88, 0x9F, 0x8A, 0xBF, 0x8E, 0x9A}), "亜漢字"},
      {"hiragana and the ideographic space", bytes({0x82, 0xA0, 0x81, 0x40}), "あ\u3000"},
      {"half-width katakana", bytes({0xA1, 0xB1, 0xDF}), "｡ｱﾟ"},
      {"Greek and Cyrillic", bytes({0x83, 0x9F, 0x84, 0x40}), "Α А "},
      {"box drawing and signs", bytes({0x84, 0x9F, 0x81, 0x7E}), "─ × "},
      {"NEC row 13", bytes({0x87, 0x40}), "① "},
      {"unassigned codes", bytes({0x81, 0xAD, 0x82, 0xF2, 0xEB, 0x40, 0xFC, 0xFC}), "........"},
      {"PC-98 rows", bytes({0x85, 0x40, 0x86, 0x9E, 0x86, 0x9F}), "......"},
      {"user-defined area", bytes({0xF0, 0x40, 0xF5, 0x80, 0xF9, 0xFC}), "......"},
      {"IBM extension", bytes({0xFA, 0x40, 0xFC, 0x4B}), "ⅰ 黑"},
      {"stray bytes", bytes({0x80, 0xA0, 0xFD, 0xFE, 0xFF}), "....."},
      {"lead byte without a trail byte", bytes({0x88, 0x0D, 0x0A, 0x88, 0x20}), ".\r\n. "},
      {"lead byte at the end of the block", bytes({0x41, 0x88}), "A."},
  };
  for (const Case& c : cases) {
    std::string shown = convert(c.cp932);
    EXPECT_EQ(shown, std::string(c.shown)) << c.what;
    if (c.cp932.find('\r') == std::string::npos) {
      EXPECT_EQ(cells(shown), static_cast<int>(c.cp932.size())) << c.what;
    }
  }
}

TEST_F(Utf8Conversion, ProgramTextsReadAsWritten) {
  // Usage and message lines hold full-width and half-width forms alike, and
  // trail bytes that are ASCII values too ("表" is 95h 5Ch).
  for (const char* text :
       {"usage    : Hexorium [[/(-)option]･･･] <filename> [[/option]･･･] [[filename]･･･]\n",
        "option   : /D         ･･･ １０進数指定\n",
        "           /G         ･･･ 外字領域を表示しません。\n",
        "          （filename は複数指定できます。　ワイルドカードも使用できます。）\n",
        "開始アドレス＞終了アドレス になっているので、入れ替えます。",
        "出力の書き込みに失敗しました。"}) {
    EXPECT_EQ(convert(sjis(std::string(text))), std::string(text));
  }
}

TEST_F(Utf8Conversion, HeaderLinesKeepTheirColonInColumn17) {
  for (const char* line : {"ファイルアドレス : 00000000h - 000001afh\r\n",
                           "ダンプアドレス   : 00000100h - 000001afh\r\n"}) {
    std::string shown = convert(sjis(std::string(line)));
    EXPECT_EQ(shown, std::string(line));
    EXPECT_EQ(cells(shown.substr(0, shown.find(':'))), 17);
  }
}

TEST_F(Utf8Conversion, DumpLinesKeepTheirCharacterColumnInPlace) {
  struct Case {
    const char* what;
    std::string line_bytes;  // the 16 bytes of the line
    std::string column;      // its character column
    const char* shown;       // the column as a UTF-8 terminal shows it
  };
  const std::string ascii15 = "ABCDEFGHIJKLMNO";
  const Case cases[] = {
      {"kanji, katakana, Greek and a box line",
       bytes({0x88, 0x9F, 0x8A, 0xBF, 0x8E, 0x9A, 0xB1, 0xDF, 0x41, 0x42, 0x43, 0x20, 0x83, 0x9F,
              0x84, 0x9F}),
       bytes({0x88, 0x9F, 0x8A, 0xBF, 0x8E, 0x9A, 0xB1, 0xDF, 0x41, 0x42, 0x43, 0x20, 0x83, 0x9F,
              0x84, 0x9F}),
       "亜漢字ｱﾟABC Α ─ "},
      {"a kanji in the seventeenth column", ascii15 + bytes({0x88}), ascii15 + bytes({0x88, 0x9F}),
       "ABCDEFGHIJKLMNO亜"},
      {"the line after it, beginning with the carried byte",
       bytes({0x9F, 0x88, 0x9F}) + "0123456789abc", bytes({0x20, 0x88, 0x9F}) + "0123456789abc",
       " 亜0123456789abc"},
      {"PC-98 rows with their extra spaces (/N)",
       bytes({0x85, 0x40, 0x86, 0x9E, 0x86, 0x9F, 0x84, 0x9F, 0x87, 0x40, 0x85, 0xFC, 0x57, 0x58,
              0x59, 0x5A}),
       bytes({0x85, 0x40, 0x20, 0x86, 0x9E, 0x20, 0x86, 0x9F, 0x84, 0x9F, 0x87, 0x40, 0x85, 0xFC,
              0x20, 0x57, 0x58, 0x59, 0x5A}),
       ".. .. ..─ ① .. WXYZ"},
      {"gaiji hidden (/G)",
       bytes({0xF0, 0x40, 0xFC, 0xFC, 0xEF, 0x40, 0xF5, 0x7F, 0xF5, 0x80}) + "ABCDEF",
       bytes({0x2E, 0x2E, 0x2E, 0x2E, 0xEF, 0x40, 0x2E, 0x2E, 0x2E, 0x2E}) + "ABCDEF",
       "..........ABCDEF"},
      {"gaiji shown",
       bytes({0xF0, 0x40, 0xFC, 0xFC, 0xEF, 0x40, 0xF5, 0x7F, 0xF5, 0x80}) + "ABCDEF",
       bytes({0xF0, 0x40, 0xFC, 0xFC, 0xEF, 0x40, 0x2E, 0x2E, 0xF5, 0x80}) + "ABCDEF",
       "..........ABCDEF"},
      {"JIS codes converted (/J)",
       bytes({0x30, 0x21, 0x21, 0x21, 0x7E, 0x7E, 0x29, 0x21, 0x2B, 0x21, 0x2C, 0x21, 0x5F, 0x60,
              0x24, 0x22}),
       bytes({0x88, 0x9F, 0x81, 0x40, 0xEF, 0xFC, 0x85, 0x40, 0x86, 0x40, 0x86, 0x9F, 0xE0, 0x80,
              0x82, 0xA0}),
       "亜\u3000........烙あ"},
      {"ASCII read as JIS (/J)", "ABCD            ",
       bytes({0x91, 0x61, 0x92, 0x63}) + "            ", "疎団            "},
  };
  for (const Case& c : cases) {
    std::string line = dump_line(0x1A0, c.line_bytes, c.column);
    std::string shown = convert(line);
    // Everything before the column is ASCII and stays as it is, so the
    // column begins in cell 60 and each of its bytes takes one cell.
    ASSERT_EQ(shown.substr(0, 60), line.substr(0, 60)) << c.what;
    EXPECT_EQ(shown.substr(60), std::string(c.shown) + " \r\n") << c.what;
    EXPECT_EQ(cells(shown.substr(0, shown.size() - 2)), static_cast<int>(line.size() - 2))
        << c.what;
  }
}

TEST_F(Utf8Conversion, StopsBeforeAnItemThatDoesNotFit) {
  const std::string text = bytes({0x88, 0x9F, 0xB1, 0x41});  // 亜ｱA: 3, 3 and 1 bytes of UTF-8
  struct Case {
    std::size_t capacity;
    std::size_t consumed;
    const char* shown;
  };
  for (const Case& c : {Case{2, 0, ""}, Case{5, 2, "亜"}, Case{6, 3, "亜ｱ"}, Case{7, 4, "亜ｱA"}}) {
    std::string out(c.capacity, '\0');
    std::size_t consumed = 99;
    out.resize(convert_cp932_to_utf8(&converter_, text.data(), text.size(), out.data(), c.capacity,
                                     &consumed));
    EXPECT_EQ(consumed, c.consumed) << c.capacity;
    EXPECT_EQ(out, std::string(c.shown)) << c.capacity;
  }
}

std::string utf8_of(const std::u16string& text) {
  std::string out;
  for (char16_t unit : text) {
    unsigned code = unit;
    if (code < 0x80) {
      out += static_cast<char>(code);
    } else if (code < 0x800) {
      out += static_cast<char>(0xC0 | code >> 6);
      out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
      out += static_cast<char>(0xE0 | code >> 12);
      out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
    }
  }
  return out;
}

std::string through_table(const std::string& cp932) {
  std::u16string out(cp932.size(), u'\0');
  out.resize(convert_cp932_to_utf16(cp932.data(), cp932.size(), out.data()));
  return utf8_of(out);
}

// The cells the committed table recorded, which the console of another host
// shows, are those this conversion gives in C.UTF-8 here, for every first
// and second byte.
TEST_F(Utf8Conversion, TheConsoleCellTableAgrees) {
  int differences = 0;
  for (int first = 0; first < 256; ++first) {
    std::string alone(1, static_cast<char>(first));
    if (through_table(alone) != convert(alone)) {
      ADD_FAILURE() << "byte " << first;
      ++differences;
    }
    for (int second = 0; second < 256 && differences < 20; ++second) {
      std::string pair = alone + static_cast<char>(second);
      if (through_table(pair) != convert(pair)) {
        ADD_FAILURE() << "bytes " << first << " " << second << ": " << through_table(pair) << " / "
                      << convert(pair);
        ++differences;
      }
    }
  }
}

// The characters of the committed table are what this C library's iconv
// converts every byte and every pair of CP932 to: the terminal conversion
// shows what it showed when it asked iconv itself.
TEST(ConsoleCellsTable, CharactersAreThoseOfIconv) {
  // In the host's byte order, as the char32_t it is read into.
  const char* const utf32 = std::endian::native == std::endian::big ? "UTF-32BE" : "UTF-32LE";
  iconv_t to_utf32 = iconv_open(utf32, "CP932");
  ASSERT_NE(to_utf32, reinterpret_cast<iconv_t>(-1));
  auto converted = [to_utf32](std::string cp932) {
    char32_t character = 0;
    char* in = cp932.data();
    std::size_t in_left = cp932.size();
    char* out = reinterpret_cast<char*>(&character);
    std::size_t out_left = sizeof character;
    const bool whole =
        iconv(to_utf32, &in, &in_left, &out, &out_left) != static_cast<std::size_t>(-1) &&
        in_left == 0;
    iconv(to_utf32, nullptr, nullptr, nullptr, nullptr);
    return whole ? character : U'\0';
  };
  int differences = 0;
  for (int first = 0x80; first < 256 && differences < 20; ++first) {
    const std::string alone(1, static_cast<char>(first));
    if ((console_single[first] & console_character) != converted(alone)) {
      ADD_FAILURE() << "byte " << first;
      ++differences;
    }
    if (!is_lead_byte(static_cast<unsigned char>(first))) continue;
    for (int second = 0; second < 256; ++second) {
      if (!is_trail_byte(static_cast<unsigned char>(second))) continue;
      const std::uint32_t entry = console_pairs[console_pair_row[first] - 1][second];
      if ((entry & console_character) != converted(alone + static_cast<char>(second))) {
        ADD_FAILURE() << "bytes " << first << " " << second;
        ++differences;
      }
    }
  }
  iconv_close(to_utf32);
}

// The kinds of item, as the README's dump shows them: narrow characters
// widened by a space, wide ones alone, half-width katakana in one cell, and
// ".." for codes without a character; a first byte at the end stands alone.
TEST(ConsoleCellsTable, KindsOfItem) {
  struct Case {
    std::string cp932;
    std::string shown;
  };
  const Case cases[] = {
      {"\x83\x9F\x84\x9F\x87\x40", "Α ─ ① "},
      {"\x8A\xBF\x8E\x9A\xB6\xC5", "漢字ｶﾅ"},
      {"\x85\x40\xF0\x40\x80\xFD", "......"},
      {"AB\r\n\x1F", "AB\r\n\x1F"},
      {"\x88\x9F\x88", "亜."},
      {"\x88\x0D\x0A", ".\r\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(through_table(c.cp932), c.shown) << c.shown;
}

}  // namespace
