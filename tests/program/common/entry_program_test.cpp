// The built program's command line: banner, usage, option errors and exit
// codes, with standard input from the console, a file, a pipe or nowhere.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "arguments.h"
#include "expected_dump.h"
#include "option_messages.h"
#include "program.h"
#include "text.h"
#include "usage_text.h"

namespace {

using option_messages::bad_option;
using option_messages::bad_size;

struct CommandCase {
  std::vector<std::string> args;
  int exit_code;
  std::string err;     // standard error after the banner, as CP932
  bool usage = false;  // standard output holds the usage text, else nothing
};

void expect_run(const Run& run, const CommandCase& row) {
  EXPECT_EQ(run.signal, 0);
  EXPECT_EQ(run.exit_code, row.exit_code);
  EXPECT_EQ(expected::after_banner(run.err), text_stream_bytes(row.err));
  EXPECT_EQ(run.out, row.usage ? text_stream_bytes(usage_text()) : "");
}

TEST(EntryProgram, CommandLinesWithConsoleInput) {
  const CommandCase cases[] = {
      {{}, 6, "", true},
      {{"/?"}, 6, "", true},
      {{"-?"}, 6, "", true},
      {{"/?", "/X"}, 6, "", true},
      {{"/X", "/?"}, 5, bad_option("/X")},
      {{"/H", "-s10"}, 2, sjis(option_messages::no_filename)},
      {{"/L0", "data.bin"}, 4, sjis(bad_size)},
      {{"/S10+", "data.bin"}, 4, sjis(bad_size)},
      {{"/S-1", "data.bin"}, 4, sjis(option_messages::negative_start)},
      {{"/S7FFFFFFF", "/L10", "data.bin"}, 4, sjis(option_messages::negative_end)},
      {{"/A", "/J", "data.bin"}, 5, sjis(option_messages::ascii_with_jis)},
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
  expect_run(run_hexorium({"/H"}, closed), {{"/H"}, 2, sjis(option_messages::no_filename)});
}

// What the dump of standard input prints is its own; here only that it is
// done and the run ends normally.
TEST(EntryProgram, RedirectedInputWithoutArgumentsEndsNormally) {
  const Stdin inputs[] = {
      Stdin::from_file("some bytes\n"),
      Stdin::from_pipe("some bytes\n"),
      Stdin::from_pipe(std::string(5000, 'x'), 700, 2),
  };
  for (const auto& in : inputs) {
    ::Run run = run_hexorium({}, in);
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(expected::after_banner(run.err), "");
    EXPECT_FALSE(run.out.empty());

    ::Run with_options = run_hexorium({"/S200", "/E100"}, in);
    EXPECT_EQ(with_options.exit_code, 0);
    EXPECT_EQ(expected::after_banner(with_options.err).rfind(sjis(option_messages::exchanged), 0),
              0u);
  }
}

// Usage and option errors end the run before standard input is touched.
TEST(EntryProgram, RedirectedInputIsNotDumpedAfterUsageOrError) {
  const Stdin in = Stdin::from_file("some bytes\n");
  expect_run(run_hexorium({"/?"}, in), {{"/?"}, 6, "", true});
  expect_run(run_hexorium({"/X"}, in), {{"/X"}, 5, bad_option("/X")});
}

// --help and --version are read at their place, as /? is: an earlier faulty
// option ends the run first, nothing to their right is looked at, and
// neither standard input nor a file is dumped. Their text is asked for, so
// a write of it that fails is reported as a failed dump would be.
TEST(EntryProgram, HelpAndVersion) {
  TempDir dir;
  dir.write("data.bin", "some bytes\n");
  const std::string help = help_text();
  const std::string version = version_text();
  const std::string write_failed = sjis("出力の書き込みに失敗しました。");
  struct Case {
    std::vector<std::string> args;
    Stdin in;
    std::string out;  // standard output, as a text stream takes it
    std::string err;  // standard error after the banner, the same
    int exit_code;
    std::string stdout_path = "";
  };
  const Stdin console = Stdin::none();
  const Stdin redirected = Stdin::from_file("some bytes\n");
  const Case cases[] = {
      {{"--help"}, console, help, "", 0},
      {{"--version"}, console, version, "", 0},
      {{"/H", "--help"}, console, help, "", 0},
      {{"/S200", "/E100", "-s-1", "--version"}, console, version, "", 0},
      {{"--help", "/X", "/L0", "--version"}, console, help, "", 0},
      {{"--version", "--help"}, console, version, "", 0},
      {{"--help", "/?"}, console, help, "", 0},
      {{"/?", "--help"}, console, usage_text(), "", 6},
      {{"/X", "--help"}, console, "", bad_option("/X"), 5},
      {{"/L0", "--version"}, console, "", sjis(bad_size), 4},
      {{"/A", "/J", "--help"}, console, "", sjis(option_messages::ascii_with_jis), 5},
      {{"--help"}, redirected, help, "", 0},
      {{"/H", "--version"}, Stdin::from_pipe("some bytes\n"), version, "", 0},
      {{"data.bin", "--help", "data.bin"}, redirected, help, "", 0},
      {{"data.bin", "--version"}, console, version, "", 0},
      {{"--help"}, console, "", write_failed, 7, failing_stdout_path},
      {{"--version"}, redirected, "", write_failed, 7, failing_stdout_path},
      // Spelled exactly; every other argument that begins with "--" is an
      // unknown option.
      {{"--HELP"}, console, "", bad_option("--HELP"), 5},
      {{"--Version"}, console, "", bad_option("--Version"), 5},
      {{"--help=yes"}, console, "", bad_option("--help=yes"), 5},
      {{"--versions"}, console, "", bad_option("--versions"), 5},
      {{"---help"}, console, "", bad_option("---help"), 5},
      {{"--h"}, console, "", bad_option("--h"), 5},
      // One dash is a letter option: -help is /H, -version an unknown letter.
      {{"-help"}, console, "", sjis(option_messages::no_filename), 2},
      {{"-version"}, console, "", bad_option("-version"), 5},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(describe(row.args) + (row.stdout_path.empty() ? "" : " > " + row.stdout_path));
    ::Run run = run_hexorium(row.args, row.in, dir.path(), row.stdout_path);
    EXPECT_EQ(run.signal, 0);
    EXPECT_EQ(run.exit_code, row.exit_code);
    EXPECT_EQ(run.out, text_stream_bytes(row.out));
    EXPECT_EQ(expected::after_banner(run.err), text_stream_bytes(row.err));
  }
}

TEST(EntryProgram, FileArgumentThatMatchesNothingEndsNormally) {
  TempDir dir;
  ::Run run = run_hexorium({"missing.bin"}, Stdin::none(), dir.path());
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_TRUE(expected::has_banner(run.err)) << run.err;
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

  const std::string no_filename = sjis(option_messages::no_filename);
  expect_run(run_hexorium({"/S" + std::string(huge, 'F'), "/E" + std::string(huge, '9')}),
             {{}, 2, no_filename});
  expect_run(run_hexorium({"/D", "/S" + std::string(huge, '9'), "/L" + std::string(huge, '0')}),
             {{}, 4, sjis(bad_size)});
  expect_run(run_hexorium({"/S" + std::string(huge, '+')}), {{}, 4, sjis(bad_size)});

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
