// The command line in one process, on the fake platform: the reading of
// address values, the options and their checks, the usage text, and the
// entry that hands the work on.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "entry.h"
#include "fake_platform.h"
#include "options.h"
#include "text.h"
#include "settings.h"
#include "slash_arguments.h"
#include "usage_text.h"

namespace {

// Arguments as the entry receives them: writable C strings, program name
// left out.
class Arguments {
 public:
  Arguments(std::vector<std::string> words) : words_(std::move(words)) {
    for (auto& word : words_) pointers_.push_back(word.data());
    pointers_.push_back(nullptr);
  }
  int count() const { return static_cast<int>(words_.size()); }
  char** data() { return pointers_.data(); }

 private:
  std::vector<std::string> words_;
  std::vector<char*> pointers_;
};

std::vector<std::string> expected_usage_writes() {
  std::vector<std::string> writes;
  for (const char* line : usage_lines) writes.push_back(sjis(line) + "\n");
  return writes;
}

std::string expected_usage() {
  std::string text;
  for (const auto& line : expected_usage_writes()) text += line;
  return text;
}

std::string bad_option(const std::string& argument) {
  return sjis("オプションの指定が違います。[") + argument + sjis("]\n");
}

const char* const bad_size = "ダンプサイズ指定値が負数又は０です。";
const char* const negative_start = "開始アドレスに、負数が指定されています。";
const char* const negative_end = "終了アドレスに、負数が指定されています。";
const char* const exchanged = "開始アドレス＞終了アドレス になっているので、入れ替えます。";
const char* const ascii_with_jis = "/A と /J が同時に指定されています。";
const char* const no_filename = "filename を指定して下さい。\n";

// The flags that are set, as their option letters in a fixed order.
std::string flags_set() {
  std::string letters;
  if (opt_decimal) letters += 'D';
  if (opt_guides) letters += 'H';
  if (opt_pc98) letters += 'N';
  if (opt_no_gaiji) letters += 'G';
  if (opt_ascii_only) letters += 'A';
  if (opt_jis) letters += 'J';
  return letters;
}

// ---- parse_address ---------------------------------------------------------

struct AddressCase {
  bool decimal;  // /D given
  std::string text;
  std::int32_t value;
};

constexpr std::int32_t largest = 0x7FFFFFFF;

std::string repeated(char c, std::size_t count) {
  return std::string(count, c);
}

const AddressCase address_cases[] = {
    // Hexadecimal: white space, sign, prefix, digits in either case.
    {false, "10", 0x10},
    {false, "fF", 0xFF},
    {false, " \t\n\v\f\r1A", 0x1A},
    {false, "+1A", 0x1A},
    {false, "-1A", -0x1A},
    {false, "0x1A", 0x1A},
    {false, "0X1a", 0x1A},
    {false, " -0x10", -0x10},
    {false, "+0X10", 0x10},
    {false, "1Ag,20", 0x1A},
    // No digit at all.
    {false, "", 0},
    {false, "-", 0},
    {false, "+", 0},
    {false, "0x", 0},
    {false, "-0x", 0},
    {false, "x10", 0},
    {false, "- 5", 0},
    {false,
     "\xA0"
     "5",
     0},
    // Saturation, never a wrap.
    {false, "7FFFFFFF", largest},
    {false, "80000000", largest},
    {false, "-7FFFFFFF", -largest},
    {false, "-80000000", -largest},
    {false, "FFFFFFFFFFFFFFFFFFFFFFFF", largest},
    {false, repeated('F', 100000), largest},
    {false, "-" + repeated('f', 100000), -largest},
    {false, repeated('0', 100000) + "1", 1},
    // Decimal: only blanks and tabs are skipped.
    {true, "10", 10},
    {true, "-10", -10},
    {true, " \t+10", 10},
    {true, "\n10", 0},
    {true, "\v10", 0},
    {true, "\r10", 0},
    {true, "1A", 1},
    {true, "", 0},
    {true, "+", 0},
    // Decimal wraps modulo 2^32 and reads the result as signed.
    {true, "2147483647", largest},
    {true, "2147483648", -largest - 1},
    {true, "4294967295", -1},
    {true, "4294967296", 0},
    {true, "4294967306", 10},
    {true, "-4294967295", 1},
    {true, "1" + repeated('0', 100000), 0},  // 10^n is 0 modulo 2^32 from n = 32 on
    {true, "1" + repeated('0', 100000) + "7", 7},
    {true, repeated('9', 100000), -1},
    // Under /D the prefix switches to hexadecimal, only at the very start.
    {true, "0x1A", 0x1A},
    {true, "0X1a", 0x1A},
    {true, " 0x1A", 0},
    {true, "-0x10", 0},
    {true, "+0x10", 0},
};

TEST(ParseAddress, ReadsEveryFormOfValue) {
  for (const auto& row : address_cases) {
    reset_fake();
    opt_decimal = row.decimal ? 1 : 0;
    EXPECT_EQ(parse_address(row.text.c_str()), row.value)
        << (row.decimal ? "/D " : "") << "\"" << row.text.substr(0, 40) << "\"";
  }
}

// ---- read_options ----------------------------------------------------------

struct OptionCase {
  std::vector<std::string> args;
  int exit_code;           // 0: the run goes on
  std::string message;     // standard error, as CP932
  bool usage = false;      // the usage text on standard output
  std::int32_t start = 0;  // the settings, when the run goes on
  std::int32_t end = 0;
  std::string flags;
};

OptionCase accepted(std::vector<std::string> args, std::int32_t start, std::int32_t end,
                    std::string flags = "") {
  return {std::move(args), 0, "", false, start, end, std::move(flags)};
}

OptionCase exchanged_to(std::vector<std::string> args, std::int32_t start, std::int32_t end) {
  return {std::move(args), 0, sjis(exchanged), false, start, end, ""};
}

OptionCase refused(std::vector<std::string> args, int exit_code, const char* message) {
  return {std::move(args), exit_code, sjis(message), false, 0, 0, ""};
}

OptionCase unknown(std::vector<std::string> args, const std::string& shown) {
  return {std::move(args), 5, bad_option(shown), false, 0, 0, ""};
}

OptionCase usage(std::vector<std::string> args) {
  return {std::move(args), 6, "", true, 0, 0, ""};
}

std::vector<OptionCase> option_cases() {
  return {
      // /D governs values on both sides of it; "0x" overrides it.
      accepted({"/S10", "/D"}, 10, 0, "D"),
      accepted({"/D", "/S0x10"}, 0x10, 0, "D"),
      accepted({"/D", "/S-0x10"}, 0, 0, "D"),
      accepted({"-d", "/s10", "-e20"}, 10, 20, "D"),
      accepted({"/Dbar", "/Hfoo", "/S10"}, 10, 0, "DH"),
      accepted({"data.bin", "/S10"}, 0x10, 0),
      // End by address or by size.
      accepted({"/S100,1FF"}, 0x100, 0x1FF),
      accepted({"/S100+100"}, 0x100, 0x1FF),
      accepted({"-S100", "/E1FF"}, 0x100, 0x1FF),
      accepted({"/E-1", "/E5"}, 0, 5),
      // A remembered size counts from every later start.
      accepted({"/L100", "/S200"}, 0x200, 0x2FF),
      accepted({"/S200", "/L100"}, 0x200, 0x2FF),
      accepted({"/L100", "/E500", "/S200"}, 0x200, 0x2FF),
      accepted({"/S200", "/L100", "/E500"}, 0x200, 0x500),
      accepted({"/L10", "/S100", "/S200"}, 0x200, 0x20F),
      accepted({"/S100+10", "/S200"}, 0x200, 0x20F),
      accepted({"/L1"}, 0, 0),
      accepted({"/L1", "/S200"}, 0x200, 0),
      accepted({"/L80000000"}, 0, 0x7FFFFFFE),
      accepted({"/S1", "/L7FFFFFFF"}, 1, 0x7FFFFFFF),
      // The separator is the first "," or "+" after the first character.
      accepted({"/S"}, 0, 0),
      accepted({"/S,100"}, 0, 0),
      accepted({"/S+10"}, 0x10, 0),
      accepted({"/S100,"}, 0x100, 0),
      accepted({"/S10,20+5"}, 0x10, 0x20),
      accepted({"/S10+5,20"}, 0x10, 0x14),
      // Values beyond 32 bits.
      accepted({"/SFFFFFFFF"}, 0x7FFFFFFF, 0),
      accepted({"/S123456789"}, 0x7FFFFFFF, 0),
      accepted({"/D", "/S4294967296"}, 0, 0, "D"),
      // The sign checks come after the last option.
      accepted({"/S-1", "/S5"}, 5, 0),
      // Start after end: exchanged, unless either is 0 or they are equal.
      exchanged_to({"/S200", "/E100"}, 0x100, 0x200),
      accepted({"/S200", "/E0"}, 0x200, 0),
      accepted({"/S0", "/E100"}, 0, 0x100),
      accepted({"/S100", "/E100"}, 0x100, 0x100),
      // Flags.
      accepted({"/H", "/N", "/G", "/J"}, 0, 0, "HNGJ"),
      accepted({"/A", "-a"}, 0, 0, "A"),
      // A size of 0 or less ends the run where it stands.
      refused({"/L0"}, 4, bad_size),
      refused({"/L-5"}, 4, bad_size),
      refused({"/S10+0"}, 4, bad_size),
      refused({"/S10+"}, 4, bad_size),
      refused({"/S10+-1"}, 4, bad_size),
      refused({"/L0", "/X"}, 4, bad_size),
      refused({"/S-5", "/L0"}, 4, bad_size),
      // Negative addresses, start first.
      refused({"/S-1"}, 4, negative_start),
      refused({"/E-1"}, 4, negative_end),
      refused({"/S-1", "/E-1"}, 4, negative_start),
      refused({"/S200", "/E-1"}, 4, negative_end),
      refused({"/D", "/S4294967295"}, 4, negative_start),
      refused({"/S7FFFFFFF", "/L10"}, 4, negative_end),
      refused({"/S2", "/L7FFFFFFF"}, 4, negative_end),
      // /A and /J exclude each other.
      refused({"/A", "/J"}, 5, ascii_with_jis),
      refused({"/J", "/A"}, 5, ascii_with_jis),
      // Unknown letters, shown with the whole argument.
      unknown({"/X", "/?"}, "/X"),
      unknown({"/X", "/L0"}, "/X"),
      unknown({"/1"}, "/1"),
      unknown({"/"}, "/"),
      unknown({"-"}, "-"),
      unknown({"/S10", "-Zip"}, "-Zip"),
      unknown({"/%s%n%x"}, "/%s%n%x"),
      // Bytes above 7Fh and control characters are no letters.
      unknown({"/\xC4"}, "/\xC4"),
      unknown({"/\xD3"
               "10"},
              "/\xD3"
              "10"),
      unknown({"/\xBF"}, "/\xBF"),
      unknown({"/\x1F"}, "/\x1F"),
      unknown({"-\x81\x40"}, "-\x81\x40"),
      // "?" shows the usage; nothing to its right is looked at.
      usage({"/?"}),
      usage({"-?"}),
      usage({"/?", "/X"}),
      usage({"/S10", "/?", "/L0"}),
  };
}

std::string describe(const std::vector<std::string>& args) {
  std::string text;
  for (const auto& arg : args) {
    if (!text.empty()) text += ' ';
    text.append(arg, 0, 40);
  }
  return text;
}

TEST(ReadOptions, CommandLines) {
  for (const auto& row : option_cases()) {
    reset_fake();
    Arguments args(row.args);
    SCOPED_TRACE(describe(row.args));
    EXPECT_EQ(
        run_guarded([&] { EXPECT_EQ(read_options(args.count(), args.data()), row.exit_code); }),
        -1);
    EXPECT_EQ(fake().stderr_text, row.message);
    EXPECT_EQ(fake().stdout_text, row.usage ? expected_usage() : "");
    if (row.exit_code != 0) continue;
    EXPECT_EQ(start_address, row.start);
    EXPECT_EQ(end_address, row.end);
    EXPECT_EQ(flags_set(), row.flags);
  }
}

// ---- the entry ---------------------------------------------------------------

const char* const banner_prefix = "Hexorium.exe Ver.0.10 for MS-DOS / ";

// Checks that standard error begins with the one-line banner and returns
// what follows it.
std::string after_banner(const std::string& err) {
  std::size_t line_end = err.find('\n');
  EXPECT_EQ(err.rfind(banner_prefix, 0), 0u) << err;
  if (line_end == std::string::npos) return "";
  std::string banner = err.substr(0, line_end);
  EXPECT_NE(banner.find(" / ", std::string(banner_prefix).size()), std::string::npos)
      << "credit and date: " << banner;
  return err.substr(line_end + 1);
}

int run_entry(std::vector<std::string> words) {
  Arguments args(std::move(words));
  int code = -1;
  EXPECT_EQ(run_guarded([&] { code = hexorium_main(args.count(), args.data()); }), -1);
  return code;
}

TEST(Entry, NoArgumentShowsTheUsageOneWritePerLine) {
  for (int redirected : {0, -1}) {
    reset_fake();
    fake().stdin_redirected = redirected;
    EXPECT_EQ(run_entry({}), 6);
    EXPECT_EQ(fake().stdout_text_writes, expected_usage_writes());
    EXPECT_EQ(after_banner(fake().stderr_text), "");
  }
}

// A program can be started with no argument vector at all, not even its
// own name; that is no argument too, and nothing is read from the vector.
TEST(Entry, MissingArgumentVectorShowsTheUsage) {
  reset_fake();
  int code = -1;
  EXPECT_EQ(run_guarded([&] { code = hexorium_main(-1, nullptr); }), -1);
  EXPECT_EQ(code, 6);
  EXPECT_EQ(fake().stdout_text, expected_usage());
}

TEST(Entry, NoArgumentWithRedirectedInputShowsNoUsage) {
  reset_fake();
  fake().stdin_redirected = 1;
  EXPECT_EQ(run_entry({}), 0);
  EXPECT_EQ(fake().stdout_text, "");
  EXPECT_EQ(after_banner(fake().stderr_text), "");
}

TEST(Entry, OnlyOptionsWithoutRedirectedInputAskForAFilename) {
  for (int redirected : {0, -1}) {
    reset_fake();
    fake().stdin_redirected = redirected;
    EXPECT_EQ(run_entry({"/H", "-S10"}), 2);
    EXPECT_EQ(after_banner(fake().stderr_text), sjis(no_filename));
    EXPECT_EQ(fake().stdout_all, "");
  }
}

// The exit code says whether anything was handed on; what the dumps print is
// theirs and not looked at here.
TEST(Entry, ExitCodeOfTheHandOver) {
  struct Case {
    int redirected;
    std::vector<std::string> args;
    int exit_code;
  } cases[] = {
      {1, {"/H"}, 0},
      {0, {"missing.bin"}, 0},
      {-1, {"missing.bin"}, 0},
      {0, {"/S10", "missing.bin", "/H"}, 0},
      {1, {"missing.bin", "other.bin"}, 0},
      {0, {""}, 0},
  };
  for (const auto& row : cases) {
    reset_fake();
    fake().stdin_redirected = row.redirected;
    SCOPED_TRACE(describe(row.args));
    EXPECT_EQ(run_entry(row.args), row.exit_code);
    EXPECT_EQ(fake().stderr_text.rfind(banner_prefix, 0), 0u);
  }
}

// Standard input first, then every argument that is not an option, in
// command-line order.
TEST(Entry, HandsOnStandardInputThenTheFileArguments) {
  reset_fake();
  fake().stdin_redirected = 1;
  fake().stdin_bytes = "standard input";
  fake().files["a.bin"] = {"file"};
  std::size_t stdin_read_before_file = 0;
  fake().limit_stream_read = [&](std::size_t index, std::size_t asked) {
    if (index == 0) stdin_read_before_file = fake().stdin_offset;
    return asked;
  };
  EXPECT_EQ(run_entry({"a.bin"}), 0);
  EXPECT_FALSE(fake().stream_reads.empty());
  EXPECT_EQ(stdin_read_before_file, fake().stdin_bytes.size());

  reset_fake();
  EXPECT_EQ(run_entry({"one", "/H", "two", "-N", "three"}), 0);
  EXPECT_EQ(after_banner(fake().stderr_text), sjis("one が見つかりません。\n"
                                                   "two が見つかりません。\n"
                                                   "three が見つかりません。\n"));
}

// An option that ends the run ends it before any input is read.
TEST(Entry, OptionErrorsComeAfterTheBannerAndBeforeAnyDump) {
  struct Case {
    std::vector<std::string> args;
    int exit_code;
    std::string err;
  } cases[] = {
      {{"/X", "data.bin"}, 5, bad_option("/X")},
      {{"data.bin", "/L0"}, 4, sjis(bad_size)},
      {{"/S-1", "data.bin"}, 4, sjis(negative_start)},
      {{"/J", "/A"}, 5, sjis(ascii_with_jis)},
      {{"/?", "data.bin"}, 6, ""},
  };
  for (const auto& row : cases) {
    reset_fake();
    fake().stdin_redirected = 1;
    fake().stdin_bytes = "input";
    fake().files["data.bin"] = {"file"};
    SCOPED_TRACE(describe(row.args));
    EXPECT_EQ(run_entry(row.args), row.exit_code);
    EXPECT_EQ(after_banner(fake().stderr_text), row.err);
    EXPECT_TRUE(fake().stdin_reads.empty());
    EXPECT_EQ(fake().stdout_raw, "");
    EXPECT_EQ(fake().stdout_text, row.exit_code == 6 ? expected_usage() : "");
  }
}

TEST(Entry, HugeArgumentsAreShownWhole) {
  reset_fake();
  std::string argument = "/Q";
  for (int i = 0; i < 100 * 1024; ++i) argument += static_cast<char>(0x80 + i % 0x80);
  EXPECT_EQ(run_entry({"/H", argument, "data.bin"}), 5);
  EXPECT_EQ(after_banner(fake().stderr_text), bad_option(argument));
}

TEST(Entry, HugeValuesSaturate) {
  reset_fake();
  EXPECT_EQ(run_entry({"/S" + repeated('F', 100 * 1024), "/E" + repeated('9', 100 * 1024)}), 2);
  EXPECT_EQ(start_address, 0x7FFFFFFF);
  EXPECT_EQ(end_address, 0x7FFFFFFF);
}

TEST(Entry, ThousandsOfArguments) {
  reset_fake();
  std::vector<std::string> options(5000, "/H");
  options.push_back("/D");
  options.push_back("/S20");
  EXPECT_EQ(run_entry(options), 2);
  EXPECT_EQ(start_address, 20);
  EXPECT_EQ(after_banner(fake().stderr_text), sjis(no_filename));

  reset_fake();
  std::vector<std::string> files(5000, "missing.bin");
  EXPECT_EQ(run_entry(files), 0);
}

// ---- arguments that begin with "/" -----------------------------------------

// The tables of both hosts, on the fake platform answering for each.
void expect_slash_rows(const std::vector<slash_arguments::Row>& rows, bool slash_paths) {
  const slash_arguments::Places places{"/srv/fixtures", "root.bin"};
  for (const auto& row : rows) {
    reset_fake();
    fake().slash_paths = slash_paths;
    for (const auto& path : slash_arguments::fixture_paths())
      fake().files[slash_arguments::expand(path, places)] = {slash_arguments::fixture_bytes()};
    std::vector<std::string> args = slash_arguments::expand(row.args, places);
    SCOPED_TRACE(describe(args));
    EXPECT_EQ(run_entry(args), row.exit_code);
    EXPECT_EQ(after_banner(fake().stderr_text), slash_arguments::expected_notices(row, places));
    EXPECT_EQ(fake().stdout_raw, slash_arguments::expected_out(row, places));
  }
}

TEST(Entry, SlashArgumentsWhereAbsolutePathsBeginWithSlash) {
  expect_slash_rows(slash_arguments::slash_path_rows(), true);
}

TEST(Entry, SlashArgumentsWherePathsTakeBackslashes) {
  expect_slash_rows(slash_arguments::slash_option_rows(), false);
}

}  // namespace
