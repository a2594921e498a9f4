// The whole entry in one process, on the fake platform: the banner, the
// usage text, the option errors before any dump, and the hand-over to the
// dump of standard input and of every file argument, in order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "arguments.h"
#include "entry.h"
#include "expected_dump.h"
#include "fake_platform.h"
#include "option_messages.h"
#include "platform.h"
#include "settings.h"
#include "slash_arguments.h"
#include "text.h"
#include "usage_text.h"

namespace {

using option_messages::ascii_with_jis;
using option_messages::bad_option;
using option_messages::bad_size;
using option_messages::exchanged;
using option_messages::negative_start;
using option_messages::no_filename;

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
    EXPECT_EQ(fake().stdout_text_writes, usage_line_writes());
    EXPECT_EQ(expected::after_banner(fake().stderr_text), "");
  }
}

// A program can be started with no argument vector at all, not even its
// own name; that is no argument too, and nothing is read from the vector.
TEST(Entry, MissingArgumentVectorShowsTheUsage) {
  reset_fake();
  int code = -1;
  EXPECT_EQ(run_guarded([&] { code = hexorium_main(-1, nullptr); }), -1);
  EXPECT_EQ(code, 6);
  EXPECT_EQ(fake().stdout_text, usage_text());
}

// --help and --version end the run themselves with exit code 0. Each of
// their writes refused in turn, and every one after it: the run stops there
// with exit code 7 and standard output holds exactly the writes before it;
// "出力の書き込みに失敗しました。" follows the banner, unless the reader of
// the pipe had gone.
TEST(Entry, HelpAndVersionWritesRefusedInTurn) {
  const std::string write_failed = sjis("出力の書き込みに失敗しました。");
  const struct {
    const char* option;
    std::string text;
  } options[] = {{"--help", help_text()}, {"--version", version_text()}};
  for (const auto& option : options) {
    reset_fake();
    fake().stdin_redirected = 1;
    Arguments args({"/H", option.option, "data.bin"});
    EXPECT_EQ(run_guarded([&] { hexorium_main(args.count(), args.data()); }), 0);
    EXPECT_EQ(fake().stdout_text, option.text);
    EXPECT_EQ(expected::after_banner(fake().stderr_text), "");
    const std::vector<std::string> writes = fake().stdout_text_writes;
    EXPECT_TRUE(fake().stdin_reads.empty() && fake().raw_writes.empty());

    std::string before;
    for (std::size_t w = 0; w < writes.size(); ++w) {
      for (bool reader_gone : {false, true}) {
        SCOPED_TRACE(std::string(option.option) + " write " + std::to_string(w) +
                     (reader_gone ? ", the reader gone" : ""));
        reset_fake();
        fake().fail_text_write_from = static_cast<long>(w);
        fake().reader_gone = reader_gone;
        Arguments again({option.option});
        EXPECT_EQ(run_guarded([&] { hexorium_main(again.count(), again.data()); }), 7);
        EXPECT_EQ(fake().stdout_text, before);
        EXPECT_EQ(expected::after_banner(fake().stderr_text), reader_gone ? "" : write_failed);
      }
      before += writes[w];
    }
  }
}

TEST(Entry, NoArgumentWithRedirectedInputShowsNoUsage) {
  reset_fake();
  fake().stdin_redirected = 1;
  EXPECT_EQ(run_entry({}), 0);
  EXPECT_EQ(fake().stdout_text, "");
  EXPECT_EQ(expected::after_banner(fake().stderr_text), "");
}

TEST(Entry, OnlyOptionsWithoutRedirectedInputAskForAFilename) {
  for (int redirected : {0, -1}) {
    reset_fake();
    fake().stdin_redirected = redirected;
    EXPECT_EQ(run_entry({"/H", "-S10"}), 2);
    EXPECT_EQ(expected::after_banner(fake().stderr_text), sjis(no_filename));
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
    EXPECT_TRUE(expected::has_banner(fake().stderr_text)) << fake().stderr_text;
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
  EXPECT_EQ(expected::after_banner(fake().stderr_text), sjis("one が見つかりません。\n"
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
    EXPECT_EQ(expected::after_banner(fake().stderr_text), row.err);
    EXPECT_TRUE(fake().stdin_reads.empty());
    EXPECT_EQ(fake().stdout_raw, "");
    EXPECT_EQ(fake().stdout_text, row.exit_code == 6 ? usage_text() : "");
  }
}

// Standard input that is standard output is refused where its dump would
// begin: after every option check and the exchange notice, before a buffer
// is asked for or a byte read; no file argument is handled after it.
TEST(Entry, StandardInputThatIsStandardOutput) {
  const std::string same_file = sjis("標準入力 と 標準出力 が同じファイルです。");
  struct Case {
    std::vector<std::string> args;
    int exit_code;
    std::string err;
  } cases[] = {
      {{}, 1, same_file},
      {{"data.bin", "/H"}, 1, same_file},
      {{"/S200", "/E100", "data.bin"}, 1, sjis(exchanged) + same_file},
      {{"/X", "data.bin"}, 5, bad_option("/X")},
      {{"/?"}, 6, ""},
  };
  for (const auto& row : cases) {
    reset_fake();
    fake().stdin_redirected = 1;
    fake().stdin_is_stdout = true;
    fake().stdin_bytes = "input";
    fake().files["data.bin"] = {"file"};
    SCOPED_TRACE(describe(row.args));
    Arguments args(row.args);
    EXPECT_EQ(run_guarded([&] { exit_process(hexorium_main(args.count(), args.data())); }),
              row.exit_code);
    EXPECT_EQ(expected::after_banner(fake().stderr_text), row.err);
    EXPECT_TRUE(fake().allocations.empty());
    EXPECT_TRUE(fake().stdin_reads.empty());
    EXPECT_TRUE(fake().stream_reads.empty());
    EXPECT_EQ(fake().stdout_raw, "");
    EXPECT_EQ(fake().stdout_text, row.exit_code == 6 ? usage_text() : "");
  }
}

TEST(Entry, HugeArgumentsAreShownWhole) {
  reset_fake();
  std::string argument = "/Q";
  for (int i = 0; i < 100 * 1024; ++i) argument += static_cast<char>(0x80 + i % 0x80);
  EXPECT_EQ(run_entry({"/H", argument, "data.bin"}), 5);
  EXPECT_EQ(expected::after_banner(fake().stderr_text), bad_option(argument));
}

TEST(Entry, HugeValuesSaturate) {
  reset_fake();
  EXPECT_EQ(run_entry({"/S" + std::string(100 * 1024, 'F'), "/E" + std::string(100 * 1024, '9')}),
            2);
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
  EXPECT_EQ(expected::after_banner(fake().stderr_text), sjis(no_filename));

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
    EXPECT_EQ(expected::after_banner(fake().stderr_text),
              slash_arguments::expected_notices(row, places));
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

namespace {

// Whether the dump is coloured: auto follows what standard output shows,
// always prepares it for colour whatever it is, never does neither; and a
// file's dump then carries the sequences or not.
TEST(Entry, ColourSettledFromTheOptionAndStandardOutput) {
  const struct {
    std::vector<std::string> args;
    bool shows_colour;
    bool coloured;
    bool prepared;
  } rows[] = {
      {{"a.bin"}, true, true, false},
      {{"a.bin"}, false, false, false},
      {{"--color=auto", "a.bin"}, true, true, false},
      {{"--color=never", "a.bin"}, true, false, false},
      {{"--colour=always", "a.bin"}, false, true, true},
      {{"--color", "a.bin"}, true, true, true},
  };
  for (const auto& row : rows) {
    reset_fake();
    fake().files["a.bin"] = FakeFile{"AB"};
    fake().shows_colour = row.shows_colour;
    EXPECT_EQ(run_entry(row.args), 0);
    EXPECT_EQ(colour_dump, row.coloured);
    EXPECT_EQ(fake().colour_prepared, row.prepared);
    EXPECT_EQ(fake().stdout_raw.find("\x1b[36m41 42 ") != std::string::npos, row.coloured);
  }
  reset_fake();
}

}  // namespace
