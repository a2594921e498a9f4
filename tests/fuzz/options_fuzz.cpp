// The option parser on arbitrary argument vectors (the input split at its
// 00h bytes). Whatever the arguments, the parser ends with settings the
// dumps can use, or with one of the exit codes 4, 5 and 6 and exactly its
// message; the whole entry then ends with the same code, or 0 or 2.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "arguments.h"
#include "entry.h"
#include "fake_platform.h"
#include "fuzz_checks.h"
#include "option_messages.h"
#include "options.h"
#include "settings.h"
#include "text.h"
#include "usage_text.h"

namespace {

struct Texts {
  std::string bad_size = sjis(option_messages::bad_size);
  std::string negative_start = sjis(option_messages::negative_start);
  std::string negative_end = sjis(option_messages::negative_end);
  std::string exchanged = sjis(option_messages::exchanged);
  std::string ascii_with_jis = sjis(option_messages::ascii_with_jis);
  std::string no_filename = sjis(option_messages::no_filename);
  std::string jis_with_encoding = sjis(option_messages::jis_with_encoding);
};

const Texts& texts() {
  static const Texts all;
  return all;
}

// The fake answers as Linux does: absolute paths begin with "/", so a "/"
// argument that holds a second "/" after its first character is a file.
bool is_option(const std::string& argument) {
  if (argument.empty()) return false;
  if (argument[0] == '-') return true;
  return argument[0] == '/' && argument.find('/', 1) == std::string::npos;
}

// The letter as the parser folds it: ASCII letters only.
char letter_of(const std::string& argument) {
  char c = argument.size() > 1 ? argument[1] : '\0';
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// Where the letters alone end the options, if anywhere: "?" shows the
// usage, --help and --version show their text, a letter not in the table is
// refused, /A after /J (or /J after /A) conflicts. A size of 0 or less may
// end them earlier, with code 4.
struct Stop {
  int code = 0;         // shows_text: --help or --version, which end with 0
  std::string message;  // for code 5; for shows_text, what goes to standard output
  std::size_t index = 0;
};

constexpr int shows_text = -1;

// --encoding=NAME: the name folded to lower case, as the parser compares it
// (ASCII letters only); whether it names an encoding, and one that may be
// read as other than Shift-JIS (auto conflicts with /J as EUC-JP does).
struct EncodingName {
  bool known = false;
  bool multi_byte = false;
};

EncodingName encoding_named(const std::string& argument) {
  std::string name = argument.substr(std::string_view("--encoding=").size());
  for (char& c : name)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  if (name == "shift_jis" || name == "sjis" || name == "cp932") return {true, false};
  if (name == "euc-jp" || name == "eucjp" || name == "utf-8" || name == "utf8" || name == "auto")
    return {true, true};
  return {};
}

// --color and --colour, alone or with =auto, =always or =never in any case.
bool colour_option(const std::string& argument) {
  std::string rest;
  if (argument.rfind("--colour", 0) == 0) {
    rest = argument.substr(8);
  } else if (argument.rfind("--color", 0) == 0) {
    rest = argument.substr(7);
  } else {
    return false;
  }
  for (char& c : rest)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return rest.empty() || rest == "=auto" || rest == "=always" || rest == "=never";
}

Stop first_stop_by_letter(const std::vector<std::string>& args) {
  bool ascii = false, jis = false, multi_byte = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (!is_option(args[i])) continue;
    if (args[i] == "--help") return {shows_text, help_text(), i};
    if (args[i] == "--version") return {shows_text, version_text(), i};
    if (args[i].rfind("--encoding=", 0) == 0) {
      const EncodingName encoding = encoding_named(args[i]);
      if (!encoding.known) return {5, option_messages::bad_encoding(args[i]), i};
      if (encoding.multi_byte && jis) return {5, texts().jis_with_encoding, i};
      multi_byte = encoding.multi_byte;
      continue;
    }
    if (colour_option(args[i])) continue;
    const char letter = letter_of(args[i]);
    if (letter == '?') return {6, "", i};
    if (letter == 'A' || letter == 'J') {
      if ((letter == 'A' ? jis : ascii)) return {5, texts().ascii_with_jis, i};
      if (letter == 'J' && multi_byte) return {5, texts().jis_with_encoding, i};
      (letter == 'A' ? ascii : jis) = true;
      continue;
    }
    if (std::string_view("DSELHNG").find(letter) == std::string_view::npos || letter == '\0')
      return {5, option_messages::bad_option(args[i]), i};
  }
  return {};
}

// An empty input is a command line without arguments.
std::vector<std::string> split_arguments(const std::uint8_t* input, std::size_t size) {
  if (size == 0) return {};
  std::vector<std::string> args(1);
  for (std::size_t i = 0; i < size && args.size() <= 64; ++i) {
    if (input[i] == 0) {
      args.emplace_back();
    } else {
      args.back().push_back(static_cast<char>(input[i]));
    }
  }
  return args;
}

// --help and --version end the run themselves, from the parser and from the
// whole entry alike, with their text and code 0 (a size of 0 or less to
// their left ends it first, with code 4).
void check_shown(const std::vector<std::string>& args, const Stop& stop, int exited,
                 std::string_view context) {
  FUZZ_CHECK(exited == 0 && stop.code == shows_text, context);
  FUZZ_CHECK(fake().stdout_text == stop.message && fake().stderr_text.empty(), context);
  reset_fake();
  Arguments again(args);
  FUZZ_CHECK(run_guarded([&] { hexorium_main(again.count(), again.data()); }) == 0, context);
  FUZZ_CHECK(fake().stdout_text == stop.message, context);
  FUZZ_CHECK(fake().raw_writes.empty() && fake().stdin_reads.empty(), context);
}

void check_parser(const std::vector<std::string>& args, std::string_view context) {
  reset_fake();
  Arguments vector(args);
  int code = -1;
  const int ended = run_guarded([&] { code = read_options(vector.count(), vector.data()); });
  const std::string& err = fake().stderr_text;
  const Stop stop = first_stop_by_letter(args);
  if (ended != -1) {
    check_shown(args, stop, ended, context);
    return;
  }
  FUZZ_CHECK(stop.code != shows_text || (code == 4 && err == texts().bad_size), context);
  switch (code) {
    case 0:
      FUZZ_CHECK(stop.code == 0, context);
      FUZZ_CHECK(fake().stdout_all.empty(), context);
      FUZZ_CHECK(err.empty() || err == texts().exchanged, context);
      FUZZ_CHECK(start_address >= 0 && end_address >= 0, context);
      FUZZ_CHECK(start_address == 0 || end_address == 0 || start_address <= end_address, context);
      if (err == texts().exchanged) FUZZ_CHECK(start_address < end_address, context);
      for (int flag : {opt_decimal, opt_pc98, opt_guides, opt_no_gaiji, opt_ascii_only, opt_jis})
        FUZZ_CHECK(flag == 0 || flag == 1, context);
      FUZZ_CHECK(!(opt_ascii_only && opt_jis), context);
      FUZZ_CHECK(!(opt_jis && opt_encoding != Encoding::shift_jis), context);
      break;
    case 4:
      FUZZ_CHECK(fake().stdout_all.empty(), context);
      if (err == texts().bad_size) break;  // at or before the letters' stop
      FUZZ_CHECK(err == texts().negative_start || err == texts().negative_end, context);
      FUZZ_CHECK(stop.code == 0, context);  // the sign checks follow the last option
      break;
    case 5:
      FUZZ_CHECK(fake().stdout_all.empty(), context);
      FUZZ_CHECK(stop.code == 5 && err == stop.message, context);
      break;
    case 6:
      FUZZ_CHECK(stop.code == 6 && err.empty(), context);
      FUZZ_CHECK(fake().stdout_text_writes.size() == 13, context);
      break;
    default:
      FUZZ_CHECK(!"an exit code the options never give", context);
  }
  // The parser writes nothing that is dump text and reads no input.
  FUZZ_CHECK(fake().raw_writes.empty() && fake().stdin_reads.empty(), context);

  // The whole entry: the same code, or after the options the hand-over,
  // with no file anywhere (a pattern that matches nothing still ends with
  // 0) and standard input not redirected.
  reset_fake();
  Arguments again(args);
  int entry_code = -1;
  const int exited = run_guarded([&] { entry_code = hexorium_main(again.count(), again.data()); });
  FUZZ_CHECK(exited == -1, context);
  if (args.empty()) {
    FUZZ_CHECK(entry_code == 6 && fake().stdout_text_writes.size() == 13, context);
  } else if (code != 0) {
    FUZZ_CHECK(entry_code == code, context);
  } else {
    bool file_argument = false;
    for (const auto& arg : args) file_argument = file_argument || !is_option(arg);
    FUZZ_CHECK(entry_code == (file_argument ? 0 : 2), context);
    const std::string& entry_err = fake().stderr_text;
    if (!file_argument) {
      const std::string& tail = texts().no_filename;
      FUZZ_CHECK(entry_err.size() >= tail.size() &&
                     entry_err.compare(entry_err.size() - tail.size(), tail.size(), tail) == 0,
                 context);
    }
  }
  FUZZ_CHECK(fake().live_blocks.empty() && fake().open_streams == 0, context);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* input, std::size_t size) {
  const std::string_view context(reinterpret_cast<const char*>(input), size);
  check_parser(split_arguments(input, size), context);
  reset_fake();
  return 0;
}
