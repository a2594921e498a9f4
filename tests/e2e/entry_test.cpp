// The built program's command line: banner, usage, option errors and exit
// codes, with standard input from the console, a file, a pipe or nowhere.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "program.h"
#include "usage_text.h"

namespace {

std::string usage_text() {
  std::string text;
  for (const char* line : usage_lines) text += sjis(line) + "\n";
  return text;
}

std::string bad_option(const std::string& argument) {
  return sjis("オプションの指定が違います。[") + argument + sjis("]\n");
}

const char* const banner_prefix = "Hexorium.exe Ver.0.10 for MS-DOS / ";

// Checks that standard error begins with the one-line banner (name, credit,
// date) and returns what follows it.
std::string after_banner(const Run& run) {
  EXPECT_EQ(run.err.rfind(banner_prefix, 0), 0u) << run.err.substr(0, 200);
  std::size_t line_end = run.err.find('\n');
  if (line_end == std::string::npos) return "";
  std::string banner = run.err.substr(0, line_end);
  EXPECT_NE(banner.find(" / ", std::string(banner_prefix).size()), std::string::npos) << banner;
  return run.err.substr(line_end + 1);
}

std::string describe(const std::vector<std::string>& args) {
  std::string text;
  for (const auto& arg : args) {
    if (!text.empty()) text += ' ';
    text.append(arg, 0, 40);
  }
  return text;
}

std::string repeated(char c, std::size_t count) {
  return std::string(count, c);
}

struct CommandCase {
  std::vector<std::string> args;
  int exit_code;
  std::string err;     // standard error after the banner, as CP932
  bool usage = false;  // standard output holds the usage text, else nothing
};

void expect_run(const Run& run, const CommandCase& row) {
  EXPECT_EQ(run.signal, 0);
  EXPECT_EQ(run.exit_code, row.exit_code);
  EXPECT_EQ(after_banner(run), text_stream_bytes(row.err));
  EXPECT_EQ(run.out, row.usage ? text_stream_bytes(usage_text()) : "");
}

TEST(EntryProgram, CommandLinesWithConsoleInput) {
  const CommandCase cases[] = {
      {{}, 6, "", true},
      {{"/?"}, 6, "", true},
      {{"-?"}, 6, "", true},
      {{"/?", "/X"}, 6, "", true},
      {{"/X", "/?"}, 5, bad_option("/X")},
      {{"/H", "-s10"}, 2, sjis("filename を指定して下さい。\n")},
      {{"/L0", "data.bin"}, 4, sjis("ダンプサイズ指定値が負数又は０です。")},
      {{"/S10+", "data.bin"}, 4, sjis("ダンプサイズ指定値が負数又は０です。")},
      {{"/S-1", "data.bin"}, 4, sjis("開始アドレスに、負数が指定されています。")},
      {{"/S7FFFFFFF", "/L10", "data.bin"}, 4, sjis("終了アドレスに、負数が指定されています。")},
      {{"/A", "/J", "data.bin"}, 5, sjis("/A と /J が同時に指定されています。")},
      {{"/"}, 5, bad_option("/")},
      {{"-"}, 5, bad_option("-")},
      {{"/1"}, 5, bad_option("/1")},
      {{"/%s%n%s%n"}, 5, bad_option("/%s%n%s%n")},
      // Bytes that are no text are shown as typed. Windows hands every
      // argument over as UTF-16 text; what CP932 cannot hold shows as "?".
      windows_host ? CommandCase{{"/é€"}, 5, bad_option("/??")}
                   : CommandCase{{"/\xC4\xFF\x81"}, 5, bad_option("/\xC4\xFF\x81")},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(describe(row.args));
    expect_run(run_hexorium(row.args), row);
  }
}

// A closed standard input cannot be asked about; it counts as the console.
TEST(EntryProgram, ClosedStandardInputCountsAsConsole) {
  Stdin closed;
  closed.kind = Stdin::closed;
  expect_run(run_hexorium({}, closed), {{}, 6, "", true});
  expect_run(run_hexorium({"/H"}, closed), {{"/H"}, 2, sjis("filename を指定して下さい。\n")});
}

// What the dump of standard input prints is its own; here only that it is
// done and the run ends normally.
TEST(EntryProgram, RedirectedInputWithoutArgumentsEndsNormally) {
  const Stdin inputs[] = {
      Stdin::from_file("some bytes\n"),
      Stdin::from_pipe("some bytes\n"),
      Stdin::from_pipe(repeated('x', 5000), 700, 2),
  };
  for (const auto& in : inputs) {
    ::Run run = run_hexorium({}, in);
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(after_banner(run), "");
    EXPECT_FALSE(run.out.empty());

    ::Run with_options = run_hexorium({"/S200", "/E100"}, in);
    EXPECT_EQ(with_options.exit_code, 0);
    EXPECT_EQ(after_banner(with_options)
                  .rfind(sjis("開始アドレス＞終了アドレス になっているので、入れ替えます。"), 0),
              0u);
  }
}

// Usage and option errors end the run before standard input is touched.
TEST(EntryProgram, RedirectedInputIsNotDumpedAfterUsageOrError) {
  const Stdin in = Stdin::from_file("some bytes\n");
  expect_run(run_hexorium({"/?"}, in), {{"/?"}, 6, "", true});
  expect_run(run_hexorium({"/X"}, in), {{"/X"}, 5, bad_option("/X")});
}

TEST(EntryProgram, FileArgumentThatMatchesNothingEndsNormally) {
  TempDir dir;
  ::Run run = run_hexorium({"missing.bin"}, Stdin::none(), dir.path());
  EXPECT_EQ(run.exit_code, 0);
  after_banner(run);
}

TEST(EntryProgram, HugeAndManyArguments) {
  // A Windows command line holds at most 32767 characters in all.
  const std::size_t huge = windows_host ? 10 * 1024 : 100 * 1024;
  const std::size_t many = windows_host ? 2500 : 5000;
  std::string bytes_above_7f = "/Q";
  std::string shown = "/Q";
  if (windows_host) {
    // Arguments are UTF-16 text there, shown in CP932: "?" where it has no
    // character.
    for (std::size_t i = 0; i < huge / 2; ++i) bytes_above_7f += "é表";
    for (std::size_t i = 0; i < huge / 2; ++i) shown += "?" + sjis("表");
  } else {
    for (std::size_t i = 0; i < huge; ++i) bytes_above_7f += static_cast<char>(0x80 + i % 0x80);
    shown = bytes_above_7f;
  }
  expect_run(run_hexorium({"/H", bytes_above_7f}), {{}, 5, bad_option(shown)});

  const std::string no_filename = sjis("filename を指定して下さい。\n");
  expect_run(run_hexorium({"/S" + repeated('F', huge), "/E" + repeated('9', huge)}),
             {{}, 2, no_filename});
  expect_run(run_hexorium({"/D", "/S" + repeated('9', huge), "/L" + repeated('0', huge)}),
             {{}, 4, sjis("ダンプサイズ指定値が負数又は０です。")});
  expect_run(run_hexorium({"/S" + repeated('+', huge)}),
             {{}, 4, sjis("ダンプサイズ指定値が負数又は０です。")});

  std::vector<std::string> options(many, "/H");
  options.push_back("-x");
  expect_run(run_hexorium(options), {{}, 5, bad_option("-x")});

  TempDir dir;
  std::vector<std::string> files(many, "missing.bin");
  ::Run run = run_hexorium(files, Stdin::none(), dir.path());
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.signal, 0);
}

}  // namespace
