// --encoding=auto through the built program: each file, and standard input,
// is dumped exactly as with the name of the encoding that the rule chooses
// for the bytes from the start of its range (64 KiB at most), and not as
// with the other names.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "program.h"
#include "text.h"

namespace {

const char* const shift_jis = "--encoding=shift_jis";
const char* const euc_jp = "--encoding=euc-jp";
const char* const utf8 = "--encoding=utf-8";
const char* const names[] = {shift_jis, euc_jp, utf8};

const std::string japanese_lines =
    "吾輩は猫である。名前はまだ無い。どこで生れたかとんと見当がつかぬ。\n"
    "ﾃﾞｰﾀﾍﾞｰｽの設定ファイルを読み込みました。\n";
// With characters that CP932 lacks.
const std::string utf8_paragraph = japanese_lines + " café 😀\n";
const std::string sjis_paragraph = sjis(japanese_lines);

// 日本語のテキスト, ｶ, and 丂 of JIS X 0212, in EUC-JP.
const std::string euc_paragraph =
    bytes({0xC6, 0xFC, 0xCB, 0xDC, 0xB8, 0xEC, 0xA4, 0xCE, 0xA5, 0xC6, 0xA5,
           0xAD, 0xA5, 0xB9, 0xA5, 0xC8, 0x8E, 0xB6, 0x8F, 0xB0, 0xA1}) +
    " EUC-JP\n";

std::string repeated(const std::string& text, std::size_t times) {
  std::string out;
  for (std::size_t i = 0; i < times; ++i) out += text;
  return out;
}

struct Fixture {
  const char* name;
  std::string bytes;
};

// 吾 (E5h 90h BEh) begins 2 bytes before the end of the first 64 KiB, and an
// FFh that no UTF-8 text holds lies behind them, at 11170h.
std::string cut_by_the_sample_limit() {
  std::string data(65534, 'a');
  data += repeated(utf8_paragraph, 40);
  data[0x11170] = '\xFF';
  return data;
}

const Fixture fixtures[] = {
    {"ascii.txt", repeated("Hello, world.\n", 50)},
    {"utf8.txt", repeated(utf8_paragraph, 10)},
    {"bom.txt", "\xEF\xBB\xBF" + repeated(utf8_paragraph, 2)},
    {"euc.txt", repeated(euc_paragraph, 10)},
    {"sjis.txt", repeated(sjis_paragraph, 10)},
    {"kana-euc.txt", bytes({0xB6, 0xC0, 0xB6, 0xC5, 0x0A})},  // ｶﾀｶﾅ in Shift-JIS
    {"kana-utf8.txt", bytes({0xC3, 0xBD, 0x0A})},             // ﾃｽ in Shift-JIS
    {"random.bin", varied_bytes(3000)},
    // 64 KiB of ASCII; the Japanese begins at 10000h.
    {"late.txt", std::string(65536, 'a') + repeated(utf8_paragraph, 4)},
    {"limit.txt", cut_by_the_sample_limit()},
    // 日本語 (9 bytes) and two FFh. Text behind "ab" and FFh or 80h, which
    // lie in the first line of a range that begins inside a character.
    {"cut.txt", "日本語\xFF\xFF"},
    {"inside-utf8.txt", "ab\xFF" + repeated(utf8_paragraph, 3)},
    {"inside-euc.txt", "ab\x80" + repeated(euc_paragraph, 3)},
};

struct Case {
  std::vector<std::string> args;  // the file and its range
  const char* chosen;
};

const Case cases[] = {
    {{"ascii.txt"}, shift_jis},
    {{"utf8.txt"}, utf8},
    {{"bom.txt"}, utf8},
    {{"euc.txt"}, euc_jp},
    {{"sjis.txt"}, shift_jis},
    {{"kana-euc.txt"}, euc_jp},
    {{"kana-utf8.txt"}, utf8},
    {{"random.bin"}, shift_jis},
    {{"late.txt"}, shift_jis},
    // From the second byte the sample reaches the first byte of the Japanese.
    {{"late.txt", "/S1"}, utf8},
    {{"limit.txt"}, utf8},
    {{"limit.txt", "/S1200"}, shift_jis},  // the sample reaches the FFh
    // The end of the range cuts 語 after two of its bytes, or the FFh is in.
    {{"cut.txt", "/E7"}, utf8},
    {{"cut.txt"}, shift_jis},
    // The range begins inside 吾 (at its second and third byte); inside 日,
    // ｶ and 丂 (at its second and third byte) in EUC-JP.
    {{"inside-utf8.txt", "/S4"}, utf8},
    {{"inside-utf8.txt", "/S5", "/E20"}, utf8},
    {{"inside-utf8.txt"}, shift_jis},
    {{"inside-euc.txt", "/S4"}, euc_jp},
    {{"inside-euc.txt", "/S14"}, euc_jp},
    {{"inside-euc.txt", "/S16"}, euc_jp},
    {{"inside-euc.txt", "/S17"}, euc_jp},
    {{"inside-euc.txt"}, shift_jis},
    // A start beyond the file is fitted to its first byte first.
    {{"utf8.txt", "/S100000"}, utf8},
    // The other options act as they do in the encoding chosen.
    {{"utf8.txt", "/A"}, utf8},
    {{"utf8.txt", "/G", "/N", "/H"}, utf8},
    {{"euc.txt", "/G", "/H"}, euc_jp},
    {{"sjis.txt", "/A"}, shift_jis},
    {{"sjis.txt", "/N", "/G", "/H"}, shift_jis},
};

class EncodingAuto : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir = new TempDir;
    for (const Fixture& f : fixtures) dir->write(f.name, f.bytes);
  }
  static void TearDownTestSuite() {
    delete dir;
    dir = nullptr;
  }
  static ::Run run(std::vector<std::string> args, const Stdin& in = Stdin::none()) {
    return run_hexorium(args, in, dir->path());
  }
  static std::vector<std::string> with(const char* option, std::vector<std::string> args) {
    args.insert(args.begin(), option);
    return args;
  }
  static TempDir* dir;
};

TempDir* EncodingAuto::dir = nullptr;

std::string describe(const std::vector<std::string>& args) {
  std::string out;
  for (const std::string& a : args) out += (out.empty() ? "" : " ") + a;
  return out;
}

TEST_F(EncodingAuto, EachFileAsWithTheNameOfItsEncoding) {
  for (const Case& c : cases) {
    SCOPED_TRACE(describe(c.args));
    const ::Run automatic = run(with("--encoding=auto", c.args));
    ASSERT_EQ(automatic.exit_code, 0);
    // Under /A EUC-JP and UTF-8 both show every byte from 80h up as ".".
    const bool ascii_only = std::find(c.args.begin(), c.args.end(), "/A") != c.args.end();
    for (const char* name : names) {
      const ::Run named = run(with(name, c.args));
      ASSERT_EQ(named.exit_code, 0) << name;
      if (name == c.chosen) {
        EXPECT_TRUE(automatic.out == named.out) << name;
        EXPECT_EQ(automatic.err, named.err);
      } else if (std::string(c.args[0]) != "ascii.txt" &&
                 !(ascii_only && name != shift_jis && c.chosen != shift_jis)) {
        // Every other file holds bytes that the encodings show apart.
        EXPECT_FALSE(automatic.out == named.out) << name;
      }
    }
  }
}

// Each dump chooses anew: standard input first, then the files in order.
TEST_F(EncodingAuto, SeveralFilesAndStandardInputInOneRun) {
  const std::string input = repeated(euc_paragraph, 5);
  const std::vector<std::string> files = {"utf8.txt", "sjis.txt", "euc.txt", "kana-utf8.txt"};
  const ::Run automatic =
      run(with("--encoding=auto", {"utf8.txt", "sjis.txt", "euc.txt", "kana-utf8.txt"}),
          Stdin::from_file(input));
  ASSERT_EQ(automatic.exit_code, 0);
  std::string expected = run({euc_jp}, Stdin::from_file(input)).out;
  expected += run({utf8, "utf8.txt"}).out + run({shift_jis, "sjis.txt"}).out +
              run({euc_jp, "euc.txt"}).out + run({utf8, "kana-utf8.txt"}).out;
  EXPECT_TRUE(automatic.out == expected);
}

// Standard input decides from the first 64 KiB that it delivers; a pipe
// that delivers them slowly, or ends before, is waited for. The sample's
// bytes are dumped as they were read, the rest behind them.
TEST_F(EncodingAuto, StandardInputFromAFileAndFromASlowPipe) {
  struct Input {
    const char* what;
    std::string bytes;
    const char* chosen;
  };
  const Input inputs[] = {
      {"UTF-8 past the sample", repeated(utf8_paragraph, 800), utf8},
      {"EUC-JP", repeated(euc_paragraph, 3), euc_jp},
      {"Shift-JIS", repeated(sjis_paragraph, 3), shift_jis},
      {"UTF-8 after 64 KiB of ASCII", std::string(65536, 'a') + utf8_paragraph, shift_jis},
      {"UTF-8 cut by the end", utf8_paragraph + "\xE6\x97", utf8},
  };
  for (const Input& in : inputs) {
    SCOPED_TRACE(in.what);
    const ::Run named = run({in.chosen}, Stdin::from_file(in.bytes));
    ASSERT_EQ(named.exit_code, 0);
    const Stdin sources[] = {Stdin::from_file(in.bytes), Stdin::from_pipe(in.bytes, 4093, 2),
                             Stdin::from_pipe(in.bytes, in.bytes.size() / 3 + 1, 40)};
    for (const Stdin& source : sources) {
      const ::Run automatic = run({"--encoding=auto"}, source);
      ASSERT_EQ(automatic.exit_code, 0) << source.piece;
      EXPECT_TRUE(automatic.out == named.out) << source.piece;
    }
  }
}

}  // namespace
