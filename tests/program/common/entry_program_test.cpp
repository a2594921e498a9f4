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
