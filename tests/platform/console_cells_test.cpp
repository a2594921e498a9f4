// The table that the console of another host takes its cells from says, for
// every item of CP932, what this host's terminal conversion shows: checked
// against that conversion as it runs here, over every first and second byte.
#include "console_cells.h"

#include <gtest/gtest.h>

#include <string>

#include "console_utf8.h"

namespace {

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

class ConsoleCells : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(open_utf8_converter(&converter_, "C.UTF-8")); }
  void TearDown() override { close_utf8_converter(&converter_); }

  std::string through_terminal(const std::string& cp932) {
    std::string out(utf8_growth * cp932.size(), '\0');
    std::size_t consumed = 0;
    out.resize(convert_cp932_to_utf8(&converter_, cp932.data(), cp932.size(), out.data(),
                                     out.size(), &consumed));
    EXPECT_EQ(consumed, cp932.size());
    return out;
  }

  Utf8Converter converter_;
};

TEST_F(ConsoleCells, EveryItemAsTheTerminalShowsIt) {
  int differences = 0;
  for (int first = 0; first < 256; ++first) {
    std::string alone(1, static_cast<char>(first));
    if (through_table(alone) != through_terminal(alone)) {
      ADD_FAILURE() << "byte " << first;
      ++differences;
    }
    for (int second = 0; second < 256 && differences < 20; ++second) {
      std::string pair = alone + static_cast<char>(second);
      if (through_table(pair) != through_terminal(pair)) {
        ADD_FAILURE() << "bytes " << first << " " << second << ": " << through_table(pair) << " / "
                      << through_terminal(pair);
        ++differences;
      }
    }
  }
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
