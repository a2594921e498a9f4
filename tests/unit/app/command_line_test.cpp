// The command line in one process, on the fake platform: the reading of
// address values, the options and their checks, and the usage text.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "arguments.h"
#include "fake_platform.h"
#include "option_messages.h"
#include "options.h"
#include "settings.h"
#include "text.h"
#include "usage_text.h"

namespace {

using option_messages::ascii_with_jis;
using option_messages::bad_encoding;
using option_messages::bad_option;
using option_messages::bad_size;
using option_messages::exchanged;
using option_messages::jis_with_encoding;
using option_messages::negative_end;
using option_messages::negative_start;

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
    {false, std::string(100000, 'F'), largest},
    {false, "-" + std::string(100000, 'f'), -largest},
    {false, std::string(100000, '0') + "1", 1},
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
    {true, "1" + std::string(100000, '0'), 0},  // 10^n is 0 modulo 2^32 from n = 32 on
    {true, "1" + std::string(100000, '0') + "7", 7},
    {true, std::string(100000, '9'), -1},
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

// read_options on a fresh fake platform, with its exit code and standard
// error checked.
void expect_read_options(const std::vector<std::string>& words, int exit_code,
                         const std::string& message) {
  reset_fake();
  Arguments args(words);
  EXPECT_EQ(run_guarded([&] { EXPECT_EQ(read_options(args.count(), args.data()), exit_code); }),
            -1);
  EXPECT_EQ(fake().stderr_text, message);
}

TEST(ReadOptions, CommandLines) {
  for (const auto& row : option_cases()) {
    SCOPED_TRACE(describe(row.args));
    expect_read_options(row.args, row.exit_code, row.message);
    EXPECT_EQ(fake().stdout_text, row.usage ? usage_text() : "");
    if (row.exit_code != 0) continue;
    EXPECT_EQ(start_address, row.start);
    EXPECT_EQ(end_address, row.end);
    EXPECT_EQ(flags_set(), row.flags);
  }
}

// ---- --encoding ----------------------------------------------------------------

struct EncodingCase {
  std::vector<std::string> args;
  int exit_code;
  std::string message;
  Encoding encoding = Encoding::shift_jis;  // when the run goes on
  std::string flags = "";
};

EncodingCase encoding_accepted(std::vector<std::string> args, Encoding encoding,
                               std::string flags = "") {
  return {std::move(args), 0, "", encoding, std::move(flags)};
}

std::vector<EncodingCase> encoding_cases() {
  const Encoding sjis_ = Encoding::shift_jis, euc = Encoding::euc_jp, utf8 = Encoding::utf8,
                 automatic = Encoding::automatic;
  return {
      // Every name, in any ASCII case; the last one wins.
      encoding_accepted({"--encoding=shift_jis"}, sjis_),
      encoding_accepted({"--encoding=SJIS"}, sjis_),
      encoding_accepted({"--encoding=Cp932"}, sjis_),
      encoding_accepted({"--encoding=euc-jp"}, euc),
      encoding_accepted({"--encoding=EUCJP"}, euc),
      encoding_accepted({"--encoding=UTF-8"}, utf8),
      encoding_accepted({"--encoding=utf8"}, utf8),
      encoding_accepted({"--encoding=auto"}, automatic),
      encoding_accepted({"--encoding=AuTo"}, automatic),
      encoding_accepted({"--encoding=auto", "--encoding=sjis"}, sjis_),
      encoding_accepted({"--encoding=utf-8", "--encoding=auto"}, automatic),
      encoding_accepted({"/A", "/G", "/N", "/H", "--encoding=auto"}, automatic, "HNGA"),
      encoding_accepted({"data.bin", "--encoding=utf-8", "/H"}, utf8, "H"),
      encoding_accepted({"--encoding=utf-8", "--encoding=euc-jp"}, euc),
      encoding_accepted({"--encoding=utf-8", "--encoding=sjis"}, sjis_),
      encoding_accepted({"/A", "/G", "/N", "--encoding=euc-jp"}, euc, "NGA"),
      // Only the lower-case prefix names an encoding; with one dash or a
      // slash the argument is /E.
      encoding_accepted({"-encoding=utf-8"}, sjis_),
      encoding_accepted({"/encoding=utf-8"}, sjis_),
      // Names it does not know, the empty one included.
      {{"--encoding="}, 5, bad_encoding("--encoding=")},
      {{"--encoding=latin1"}, 5, bad_encoding("--encoding=latin1")},
      {{"--encoding=utf-16"}, 5, bad_encoding("--encoding=utf-16")},
      {{"--encoding=utf-8 "}, 5, bad_encoding("--encoding=utf-8 ")},
      {{"--encoding=utf_8"}, 5, bad_encoding("--encoding=utf_8")},
      {{"--encoding=automatic"}, 5, bad_encoding("--encoding=automatic")},
      {{"--encoding=\xD5\xB3\xA8\xB6"}, 5, bad_encoding("--encoding=\xD5\xB3\xA8\xB6")},
      {{"--encoding=%s%n"}, 5, bad_encoding("--encoding=%s%n")},
      // Every other argument that begins with "--" is an unknown option.
      {{"--encoding"}, 5, bad_option("--encoding")},
      {{"--encodingX"}, 5, bad_option("--encodingX")},
      {{"--ENCODING=utf-8"}, 5, bad_option("--ENCODING=utf-8")},
      {{"--Encoding=utf-8"}, 5, bad_option("--Encoding=utf-8")},
      {{"--foo"}, 5, bad_option("--foo")},
      // Errors are found in command-line order.
      {{"--encoding=x", "/X"}, 5, bad_encoding("--encoding=x")},
      {{"/X", "--encoding=x"}, 5, bad_option("/X")},
      {{"/L0", "--encoding=x"}, 4, sjis(bad_size)},
      {{"--encoding=x", "/L0"}, 5, bad_encoding("--encoding=x")},
      {{"--encoding=utf-8", "/?"}, 6, ""},
      // /J goes with Shift-JIS alone, found at whichever comes second; the
      // name is checked first, and at /J the check for /A comes first.
      {{"/J", "--encoding=utf-8"}, 5, sjis(jis_with_encoding)},
      {{"--encoding=euc-jp", "/J"}, 5, sjis(jis_with_encoding)},
      {{"/J", "--encoding=auto"}, 5, sjis(jis_with_encoding)},
      {{"--encoding=auto", "/J"}, 5, sjis(jis_with_encoding)},
      {{"/A", "--encoding=auto", "/J"}, 5, sjis(ascii_with_jis)},
      {{"--encoding=auto", "/J", "/A"}, 5, sjis(jis_with_encoding)},
      {{"/J", "--encoding=bogus"}, 5, bad_encoding("--encoding=bogus")},
      {{"/A", "--encoding=utf-8", "/J"}, 5, sjis(ascii_with_jis)},
      {{"--encoding=utf-8", "/A", "/J"}, 5, sjis(ascii_with_jis)},
      {{"--encoding=utf-8", "/J", "/A"}, 5, sjis(jis_with_encoding)},
      encoding_accepted({"/J", "--encoding=cp932"}, sjis_, "J"),
      encoding_accepted({"--encoding=utf-8", "--encoding=sjis", "/J"}, sjis_, "J"),
      encoding_accepted({"--encoding=auto", "--encoding=cp932", "/J"}, sjis_, "J"),
      encoding_accepted({"--encoding=utf-8", "/A"}, utf8, "A"),
  };
}

TEST(ReadOptions, Encodings) {
  for (const auto& row : encoding_cases()) {
    SCOPED_TRACE(describe(row.args));
    expect_read_options(row.args, row.exit_code, row.message);
    if (row.exit_code != 0) continue;
    EXPECT_EQ(opt_encoding, row.encoding);
    EXPECT_EQ(flags_set(), row.flags);
  }
}

// ---- --color ---------------------------------------------------------------------

struct ColourCase {
  std::vector<std::string> args;
  int exit_code;
  std::string message;
  ColourWhen when = ColourWhen::auto_detect;  // when the run goes on
};

std::vector<ColourCase> colour_cases() {
  const ColourWhen auto_ = ColourWhen::auto_detect, always = ColourWhen::always,
                   never = ColourWhen::never;
  return {
      {{"data.bin"}, 0, "", auto_},
      // Both spellings, alone meaning always, WHEN in any ASCII case; the
      // last one given counts.
      {{"--color"}, 0, "", always},
      {{"--colour"}, 0, "", always},
      {{"--color=always"}, 0, "", always},
      {{"--colour=NEVER"}, 0, "", never},
      {{"--color=Auto"}, 0, "", auto_},
      {{"--color=never", "--colour"}, 0, "", always},
      {{"--color", "--color=never"}, 0, "", never},
      {{"--color=always", "data.bin", "--colour=auto"}, 0, "", auto_},
      // Any other WHEN, the empty one included, is an option the program
      // does not know: the whole argument in the message.
      {{"--color="}, 5, bad_option("--color=")},
      {{"--color=yes"}, 5, bad_option("--color=yes")},
      {{"--colour=alway"}, 5, bad_option("--colour=alway")},
      {{"--color=always "}, 5, bad_option("--color=always ")},
      {{"--colors"}, 5, bad_option("--colors")},
      {{"--COLOR"}, 5, bad_option("--COLOR")},
      {{"--color=%s%n"}, 5, bad_option("--color=%s%n")},
      // In command-line order with the other options.
      {{"/X", "--color=bad"}, 5, bad_option("/X")},
      {{"--color=bad", "/L0"}, 5, bad_option("--color=bad")},
      {{"/L0", "--color"}, 4, sjis(bad_size)},
      {{"--color", "/?"}, 6, ""},
  };
}

TEST(ReadOptions, Colour) {
  for (const auto& row : colour_cases()) {
    SCOPED_TRACE(describe(row.args));
    expect_read_options(row.args, row.exit_code, row.message);
    if (row.exit_code != 0) continue;
    EXPECT_EQ(opt_colour, row.when);
    EXPECT_EQ(flags_set(), "");
  }
}

}  // namespace
