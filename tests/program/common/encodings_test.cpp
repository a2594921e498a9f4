// EUC-JP and UTF-8 through the built program: characters across the ends of
// chunks, cut by the ends of a range, from standard input; and whole files
// of Japanese text against the C library's own decoders.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "program.h"

#ifndef _WIN32
#include <iconv.h>
#endif

namespace {

std::string hex8(std::uint32_t value) {
  char text[9];
  std::snprintf(text, sizeof text, "%08X", value);
  return text;
}

// The dump lines of `out`, CR LF excluded, in order.
std::vector<std::string> dump_lines(const std::string& out) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  for (std::size_t end; (end = out.find("\r\n", at)) != std::string::npos; at = end + 2) {
    const std::string line = out.substr(at, end - at);
    if (line.size() >= 62 && line.compare(8, 2, ": ") == 0 &&
        line.find_first_not_of("0123456789ABCDEF") == 8)
      lines.push_back(line);
  }
  return lines;
}

// The character column of the dump line at `address`, its closing space
// excluded; "(none)" when there is no such line.
std::string column_at(const std::string& out, std::uint32_t address) {
  for (const std::string& line : dump_lines(out)) {
    if (line.compare(0, 8, hex8(address)) == 0) return line.substr(60, line.size() - 61);
  }
  return "(none)";
}

std::string hex_of(const std::string& s) {
  std::string out;
  char digits[4];
  for (unsigned char c : s) {
    std::snprintf(digits, sizeof digits, out.empty() ? "%02X" : " %02X", c);
    out += digits;
  }
  return out;
}

const std::string a_utf8 = "\xE3\x81\x82";  // あ, CP932 82A0h
const std::string a_shown = "\x82\xA0 ";
const std::string x0212_euc = "\x8F\xB0\xA9";  // 丨 of JIS X 0212, CP932 FA68h

// In these encodings a chunk holds 65535 / 82 - 1 = 798 lines (lines of up
// to 82 bytes). The file dump renders its first line alone, so its chunks
// end at line 1 + 798 k; the dump of standard input has its chunks end at
// line 798 k.
constexpr std::uint32_t chunk_bytes = 798 * 16;

// `size` bytes of "a" with `text` written at each of the offsets.
std::string filler_with(std::size_t size,
                        std::initializer_list<std::pair<std::size_t, std::string>> texts) {
  std::string data(size, 'a');
  for (const auto& [offset, text] : texts) data.replace(offset, text.size(), text);
  return data;
}

TEST(Encodings, CharactersAcrossChunkEndsOfAFile) {
  const std::uint32_t end_1 = 16 + chunk_bytes, end_2 = 16 + 2 * chunk_bytes;
  struct Case {
    const char* option;
    std::string character;
    std::string shown;
  };
  const Case cases[] = {
      {"--encoding=utf-8", a_utf8, a_shown},
      {"--encoding=utf8", "\xF0\x9F\x98\x80", "...."},
      {"--encoding=euc-jp", x0212_euc, "\xFA\x68 "},
      {"--encoding=eucjp", "\xA4\xA2", "\x82\xA0"},
  };
  TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.option);
    const std::string data =
        filler_with(end_2 + 100, {{end_1 - 1, c.character}, {end_2 - 2, c.character}});
    dir.write("chunks.txt", data);
    for (bool guides : {false, true}) {
      std::vector<std::string> args = {c.option, "chunks.txt"};
      if (guides) args.push_back("/H");
      auto run = run_hexorium(args, Stdin::none(), dir.path());
      ASSERT_EQ(run.exit_code, 0);
      const std::string spaces(c.character.size() - 1, ' ');
      EXPECT_EQ(hex_of(column_at(run.out, end_1 - 16)), hex_of(std::string(15, 'a') + c.shown));
      EXPECT_EQ(hex_of(column_at(run.out, end_1)),
                hex_of(spaces + std::string(16 - spaces.size(), 'a')));
      EXPECT_EQ(hex_of(column_at(run.out, end_2 - 16)), hex_of(std::string(14, 'a') + c.shown));
      const std::string rest(c.character.size() - 2, ' ');
      EXPECT_EQ(hex_of(column_at(run.out, end_2)),
                hex_of(rest + std::string(16 - rest.size(), 'a')));
    }
  }
}

// A character is formed only from bytes of the range: one that the end of
// the range cuts shows a "." per byte of it in the range, on the last middle
// line as on a first line that more lines follow.
TEST(Encodings, CharactersCutByTheEndOfTheRange) {
  TempDir dir;
  dir.write("range.txt", filler_with(0x40, {{0x1F, a_utf8}, {0x0F, a_utf8}}));
  struct Case {
    std::vector<std::string> range;
    std::uint32_t line;
    std::string column;
  };
  const std::string a15(15, 'a');
  const Case cases[] = {
      // The range ends on the first or the second byte after the line of あ.
      {{"/E20"},
       0x10,
       "  "
       "aaaaaaaaaaaa"
       "a."},
      {{"/E20"}, 0x20, "."},
      {{"/E21"},
       0x10,
       "  "
       "aaaaaaaaaaaa"
       "a" +
           a_shown},
      {{"/E21"}, 0x20, "  "},
      {{"/E22"}, 0x20, "  a"},
      // A range that begins inside a character judges its bytes afresh.
      {{"/S10", "/E13"}, 0x10, "..aa"},
      // A first line that continues: its look-ahead lies past the range.
      {{"/S0E", "/E10"}, 0x00, std::string(14, ' ') + "a."},
      {{"/S0E", "/E10"}, 0x10, "."},
      {{"/S0E", "/E11"}, 0x00, std::string(14, ' ') + "a" + a_shown},
      {{"/S0E", "/E11"}, 0x10, "  "},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"--encoding=utf-8", "range.txt"};
    args.insert(args.end(), c.range.begin(), c.range.end());
    auto run = run_hexorium(args, Stdin::none(), dir.path());
    ASSERT_EQ(run.exit_code, 0);
    EXPECT_EQ(hex_of(column_at(run.out, c.line)), hex_of(c.column))
        << c.range[0] << " line " << hex8(c.line);
  }
}

// The end of the file cuts a character: the look-ahead bytes that the last
// middle line would take lie past it.
TEST(Encodings, CharactersCutByTheEndOfTheFile) {
  TempDir dir;
  for (std::size_t size : {0x20u, 0x21u}) {
    dir.write("short.txt", (std::string(0x1F, 'a') + "\xE3\x81\x82").substr(0, size));
    auto run = run_hexorium({"--encoding=utf-8", "short.txt"}, Stdin::none(), dir.path());
    ASSERT_EQ(run.exit_code, 0) << size;
    EXPECT_EQ(hex_of(column_at(run.out, 0x10)), hex_of(std::string(15, 'a') + ".")) << size;
    EXPECT_EQ(column_at(run.out, 0x20), size == 0x21 ? "." : "(none)") << size;
  }
}

TEST(Encodings, StandardInput) {
  // Across the end of the first chunk, and cut by the end of the input.
  const std::string data = filler_with(chunk_bytes + 40, {{chunk_bytes - 1, a_utf8}}) + "\xE3\x81";
  for (bool from_pipe : {false, true}) {
    SCOPED_TRACE(from_pipe ? "pipe" : "file");
    auto run = run_hexorium({"--encoding=utf-8"},
                            from_pipe ? Stdin::from_pipe(data, 4096) : Stdin::from_file(data));
    ASSERT_EQ(run.exit_code, 0);
    EXPECT_EQ(hex_of(column_at(run.out, chunk_bytes - 16)), hex_of(std::string(15, 'a') + a_shown));
    EXPECT_EQ(hex_of(column_at(run.out, chunk_bytes)), hex_of("  " + std::string(14, 'a')));
    EXPECT_EQ(hex_of(column_at(run.out, chunk_bytes + 32)), hex_of(std::string(8, 'a') + ".."));
  }
}

#ifndef _WIN32

// ---- Against the C library's decoders --------------------------------------------------

// One character at a time through iconv(3): empty when it cannot convert.
class Converter {
 public:
  Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
  ~Converter() {
    if (ok()) iconv_close(cd_);
  }
  bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
  std::string operator()(const std::string& in) {
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    std::string out(in.size() * 4 + 8, '\0');
    char* in_ptr = const_cast<char*>(in.data());
    std::size_t in_left = in.size();
    char* out_ptr = out.data();
    std::size_t out_left = out.size();
    if (iconv(cd_, &in_ptr, &in_left, &out_ptr, &out_left) == static_cast<std::size_t>(-1))
      return "";
    out.resize(out.size() - out_left);
    return out;
  }

 private:
  iconv_t cd_;
};

// The characters of `text` as the decoder reads them, each as its UTF-8
// and its own bytes in `encoding`.
struct Character {
  std::string utf8;
  std::string encoded;
};

std::vector<Character> decoded(const std::string& text, const char* encoding) {
  Converter to_utf32("UTF-32LE", encoding), from_utf32_to_utf8("UTF-8", "UTF-32LE"),
      from_utf32_to_encoding(encoding, "UTF-32LE");
  std::vector<Character> characters;
  const std::string units = to_utf32(text);
  EXPECT_FALSE(units.empty()) << "the decoder refuses the text";
  std::string joined;
  for (std::size_t i = 0; i + 4 <= units.size(); i += 4) {
    const std::string unit = units.substr(i, 4);
    characters.push_back({from_utf32_to_utf8(unit), from_utf32_to_encoding(unit)});
    joined += characters.back().encoded;
  }
  EXPECT_EQ(joined, text) << "the characters do not make up the text";
  return characters;
}

// What the column shows for each byte of the text: its character's CP932
// form (as glibc's converter makes it), then a space for each byte left
// over; one "." per byte where there is no form that a CP932 terminal draws
// in place.
std::string expected_positions(const std::vector<Character>& characters) {
  Converter to_cp932("CP932", "UTF-8");
  auto display = [](unsigned char c) {
    return (c >= 0x20 && c <= 0x7E) || (c >= 0xA1 && c <= 0xDF);
  };
  auto lead = [](unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); };
  auto trail = [](unsigned char c) { return c >= 0x40 && c <= 0xFC && c != 0x7F; };
  std::string positions;
  for (const Character& c : characters) {
    const std::size_t length = c.encoded.size();
    if (length == 1) {
      const auto byte = static_cast<unsigned char>(c.encoded[0]);
      positions += byte >= 0x20 && byte <= 0x7E ? c.encoded : ".";
      continue;
    }
    const std::string form = to_cp932(c.utf8);
    const bool counts = (form.size() == 1 && display(static_cast<unsigned char>(form[0]))) ||
                        (form.size() == 2 && lead(static_cast<unsigned char>(form[0])) &&
                         trail(static_cast<unsigned char>(form[1])));
    positions += counts ? form + std::string(length - form.size(), ' ') : std::string(length, '.');
  }
  return positions;
}

// The positions of a dump, line by line: each line's column without the
// spaces of the bytes that the line before has shown. Every line has 16
// positions and at most `longest` - 1 more.
std::string shown_positions(const std::string& out, std::size_t longest) {
  std::string positions;
  std::size_t carried = 0;
  for (const std::string& line : dump_lines(out)) {
    const std::string column = line.substr(60, line.size() - 61);
    EXPECT_EQ(column.compare(0, carried, std::string(carried, ' ')), 0) << line;
    positions += column.substr(carried);
    carried = column.size() > 16 ? column.size() - 16 : 0;
    EXPECT_LE(carried + 1, longest) << line;
  }
  return positions;
}

// Japanese text with the characters on which the decoders and CP932 differ,
// half-width katakana, JIS X 0212, the NEC and IBM extensions (EUC-JP has
// none of these, so its file goes without them), and characters that CP932
// lacks. Each paragraph is shifted by one more byte, so that characters of
// every length fall on every position of a line.
std::string japanese_text() {
  const std::string paragraph =
      "吾輩は猫である。名前はまだ無い。どこで生れたかとんと見当がつかぬ。\n"
      "ﾃﾞｰﾀﾍﾞｰｽの設定ﾌｧｲﾙを読み込みました。〜‖−¢£¬ と ～ も。\r\n"
      "①②㈱髙﨑∵≒ ＴＥＬ：０３－１２３４ café 😀 Ωα ¥100 丨丂\t終わり。\n";
  std::string text;
  for (int shift = 0; shift < 20; ++shift) text += std::string(shift, '*') + paragraph;
  return text;
}

TEST(Encodings, JapaneseTextAsTheDecodersReadIt) {
  Converter probe("CP932", "UTF-8");
  if (!probe.ok()) GTEST_SKIP() << "no CP932 converter in this C library";
  const std::string utf8 = japanese_text();
  // The EUC-JP text: every character that EUC-JP has.
  Converter to_euc("EUC-JP", "UTF-8");
  std::string euc;
  for (const Character& c : decoded(utf8, "UTF-8")) euc += to_euc(c.utf8);
  ASSERT_GT(euc.size(), 1000u);

  TempDir dir;
  const struct {
    const char* option;
    const char* encoding;
    std::string text;
    std::size_t longest;
  } files[] = {{"--encoding=utf-8", "UTF-8", utf8, 4}, {"--encoding=euc-jp", "EUC-JP", euc, 3}};
  for (const auto& file : files) {
    SCOPED_TRACE(file.option);
    const std::string expected = expected_positions(decoded(file.text, file.encoding));
    ASSERT_EQ(expected.size(), file.text.size());
    dir.write("text.txt", file.text);
    for (bool from_stdin : {false, true}) {
      auto run = from_stdin ? run_hexorium({file.option}, Stdin::from_pipe(file.text, 1000))
                            : run_hexorium({file.option, "text.txt"}, Stdin::none(), dir.path());
      ASSERT_EQ(run.exit_code, 0);
      const std::string shown = shown_positions(run.out, file.longest);
      ASSERT_EQ(shown.size(), expected.size());
      for (std::size_t i = 0; i < shown.size(); i += 64) {
        ASSERT_EQ(hex_of(shown.substr(i, 64)), hex_of(expected.substr(i, 64)))
            << "from byte " << i << (from_stdin ? " of standard input" : "");
      }
    }
  }
}

#endif

}  // namespace
