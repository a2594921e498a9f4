#include "options.h"

#include <cstring>
#include <utility>

#include "banner.h"
#include "exit_codes.h"
#include "message_out.h"
#include "messages.h"
#include "platform.h"
#include "settings.h"

namespace {

// The size from the last /L or /S...+l, minus 1. A later /S counts its end
// from it, so a size written before the start still applies. 0 means none
// is remembered; a size of 1 is therefore never remembered.
std::int32_t size_minus_one = 0;

constexpr std::uint32_t largest_magnitude = 0x7FFFFFFF;

bool is_hex_blank(char c) {
  return c == ' ' || (c >= '\t' && c <= '\r');
}
bool is_decimal_blank(char c) {
  return c == ' ' || c == '\t';
}

bool has_hex_prefix(const char* text) {
  return text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
}

int hex_digit_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

std::int32_t parse_hex(const char* text) {
  while (is_hex_blank(*text)) ++text;
  bool negative = *text == '-';
  if (*text == '+' || *text == '-') ++text;
  if (has_hex_prefix(text)) text += 2;
  // The magnitude stops growing at 7FFFFFFFh, so any number of digits is safe.
  std::uint32_t magnitude = 0;
  for (int digit; (digit = hex_digit_value(*text)) >= 0; ++text) {
    std::uint32_t value = static_cast<std::uint32_t>(digit);
    if (magnitude > (largest_magnitude - value) / 16) {
      magnitude = largest_magnitude;
    } else {
      magnitude = magnitude * 16 + value;
    }
  }
  std::int32_t value = static_cast<std::int32_t>(magnitude);
  return negative ? -value : value;
}

// Unsigned arithmetic wraps modulo 2^32 by definition; the signed reading
// comes only at the end.
std::int32_t parse_decimal(const char* text) {
  while (is_decimal_blank(*text)) ++text;
  bool negative = *text == '-';
  if (*text == '+' || *text == '-') ++text;
  std::uint32_t value = 0;
  for (; *text >= '0' && *text <= '9'; ++text) {
    value = value * 10u + static_cast<std::uint32_t>(*text - '0');
  }
  if (negative) value = 0u - value;
  return static_cast<std::int32_t>(value);
}

// The option letter, folded to a capital. Only ASCII letters fold, so a
// byte above 7Fh (a katakana, the lead byte of a kanji) is never taken for
// one of the letters, nor a control character for "?".
char option_letter(const char* argument) {
  char letter = argument[1];
  if (letter >= 'a' && letter <= 'z') return static_cast<char>(letter - 'a' + 'A');
  return letter;
}

int report(const char* text, int exit_code) {
  print_message(text);
  return exit_code;
}

// /D governs every address value of the command line, also those to its
// left, so it is looked for before any value is read.
void read_decimal_switch(int count, char** args) {
  for (int i = 0; i < count; ++i) {
    if (is_option(args[i]) && option_letter(args[i]) == 'D') opt_decimal = 1;
  }
}

int apply_size(const char* text) {
  std::int32_t size = parse_address(text);
  if (size <= 0) return report(msg_bad_size, exit_bad_address);
  size_minus_one = size - 1;
  end_address = add32(start_address, size_minus_one);
  return 0;
}

// The first character of the value is never a separator: a "+" there is the
// sign of the start, and a "," leaves the start at 0.
const char* find_separator(const char* value) {
  if (value[0] == '\0') return nullptr;
  return std::strpbrk(value + 1, ",+");
}

int apply_start(const char* value) {
  start_address = parse_address(value);
  if (size_minus_one != 0) end_address = add32(start_address, size_minus_one);
  const char* separator = find_separator(value);
  if (separator == nullptr) return 0;
  if (*separator == ',') {
    end_address = parse_address(separator + 1);
    return 0;
  }
  return apply_size(separator + 1);
}

int apply_exclusive_flag(int& flag, int other_flag) {
  if (other_flag == 1) return report(msg_ascii_with_jis, exit_bad_option);
  flag = 1;
  return 0;
}

// Equal in ASCII, letters of either case; a byte above 7Fh equals only itself.
bool same_name(const char* text, const char* lower_case_name) {
  for (; *text != '\0' && *lower_case_name != '\0'; ++text, ++lower_case_name) {
    char c = *text;
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != *lower_case_name) return false;
  }
  return *text == *lower_case_name;
}

constexpr char encoding_prefix[] = "--encoding=";

bool is_encoding_option(const char* argument) {
  return std::strncmp(argument, encoding_prefix, sizeof encoding_prefix - 1) == 0;
}

// The name is checked before /J is: an unknown name is reported as such
// whatever else stands on the command line.
int apply_encoding(const char* argument) {
  const struct {
    const char* name;
    Encoding encoding;
  } names[] = {{"shift_jis", Encoding::shift_jis}, {"sjis", Encoding::shift_jis},
               {"cp932", Encoding::shift_jis},     {"euc-jp", Encoding::euc_jp},
               {"eucjp", Encoding::euc_jp},        {"utf-8", Encoding::utf8},
               {"utf8", Encoding::utf8},           {"auto", Encoding::automatic}};
  const char* value = argument + sizeof encoding_prefix - 1;
  for (const auto& entry : names) {
    if (!same_name(value, entry.name)) continue;
    if (entry.encoding != Encoding::shift_jis && opt_jis == 1)
      return report(msg_jis_with_encoding, exit_bad_option);
    opt_encoding = entry.encoding;
    return 0;
  }
  print_message_with(msg_bad_encoding, argument);
  return exit_bad_option;
}

// --color and --colour, alone or with =WHEN. Any other spelling, an empty
// WHEN included, is an option the program does not know.
constexpr char color_prefix[] = "--color";
constexpr char colour_prefix[] = "--colour";

bool is_colour_option(const char* argument) {
  return std::strncmp(argument, color_prefix, sizeof color_prefix - 1) == 0 ||
         std::strncmp(argument, colour_prefix, sizeof colour_prefix - 1) == 0;
}

int apply_colour(const char* argument) {
  const bool british = std::strncmp(argument, colour_prefix, sizeof colour_prefix - 1) == 0;
  const char* value = argument + (british ? sizeof colour_prefix : sizeof color_prefix) - 1;
  if (*value == '\0') {
    opt_colour = ColourWhen::always;
    return 0;
  }
  const struct {
    const char* name;
    ColourWhen when;
  } names[] = {{"=auto", ColourWhen::auto_detect},
               {"=always", ColourWhen::always},
               {"=never", ColourWhen::never}};
  for (const auto& entry : names) {
    if (!same_name(value, entry.name)) continue;
    opt_colour = entry.when;
    return 0;
  }
  print_message_with(msg_bad_option, argument);
  return exit_bad_option;
}

// /J reads JIS codes in place of the text's own encoding, so it goes with
// Shift-JIS alone; /A is asked about first.
int apply_jis() {
  if (opt_ascii_only == 1) return report(msg_ascii_with_jis, exit_bad_option);
  if (opt_encoding != Encoding::shift_jis) return report(msg_jis_with_encoding, exit_bad_option);
  opt_jis = 1;
  return 0;
}

// The value of an option is its text from the third character on; it is
// reached only for a letter, so an argument of "/" alone is never read past.
int apply_option(const char* argument) {
  if (is_encoding_option(argument)) return apply_encoding(argument);
  if (is_colour_option(argument)) return apply_colour(argument);
  // Read at their place, as "?" is: what stands to their right is never
  // looked at. Spelled exactly, like --encoding=.
  if (std::strcmp(argument, "--help") == 0) show_help();
  if (std::strcmp(argument, "--version") == 0) show_version();
  switch (option_letter(argument)) {
    case 'D':
      return 0;
    case 'S':
      return apply_start(argument + 2);
    case 'E':
      end_address = parse_address(argument + 2);
      return 0;
    case 'L':
      return apply_size(argument + 2);
    case 'H':
      opt_guides = 1;
      return 0;
    case 'N':
      opt_pc98 = 1;
      return 0;
    case 'G':
      opt_no_gaiji = 1;
      return 0;
    case 'A':
      return apply_exclusive_flag(opt_ascii_only, opt_jis);
    case 'J':
      return apply_jis();
    case '?':
      print_usage();
      return exit_usage;
    default:
      print_message_with(msg_bad_option, argument);
      return exit_bad_option;
  }
}

// The sign checks come only after the last option, so a negative value that
// a later option replaces does no harm.
int check_range() {
  if (start_address < 0) return report(msg_negative_start, exit_bad_address);
  if (end_address < 0) return report(msg_negative_end, exit_bad_address);
  if (start_address != 0 && end_address != 0 && end_address < start_address) {
    print_message(msg_start_end_exchanged);
    std::swap(start_address, end_address);
  }
  return 0;
}

}  // namespace

// No option holds a "/" in its value, so where absolute paths begin with
// "/" a second "/" marks the path: /tmp/x.bin and //x.bin name files, while
// /S100,200 and /Hfoo stay the options they always were.
bool is_option(const char* argument) {
  if (argument[0] == '-') return true;
  if (argument[0] != '/') return false;
  return !absolute_paths_begin_with_slash() || std::strchr(argument + 1, '/') == nullptr;
}

std::int32_t parse_address(const char* text) {
  if (opt_decimal == 0 || has_hex_prefix(text)) return parse_hex(text);
  return parse_decimal(text);
}

int read_options(int count, char** args) {
  size_minus_one = 0;
  read_decimal_switch(count, args);
  for (int i = 0; i < count; ++i) {
    if (!is_option(args[i])) continue;
    int code = apply_option(args[i]);
    if (code != 0) return code;
  }
  return check_range();
}
