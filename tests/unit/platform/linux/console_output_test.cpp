// Dump text and messages on their way out: gathered pieces through a pipe,
// and what a terminal receives under a UTF-8 locale and under others.
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform.h"
#include "pseudo_terminal.h"
#include "redirect.h"
#include "text.h"

namespace {

TEST(WriteStdoutPieces, PutsThePiecesOutInOrderThroughAPipe) {
  // More pieces than one gathered write takes, empty ones among them.
  std::string expected;
  std::vector<std::string> texts;
  for (int i = 0; i < 40; ++i) texts.push_back(i % 7 == 3 ? "" : "piece" + std::to_string(i));
  std::vector<OutputPiece> pieces;
  for (std::size_t i = 0; i < texts.size(); ++i) {
    pieces.push_back({texts[i].data(), texts[i].size(), i % 2 == 1});
    expected += texts[i];
  }
  bool written = false;
  std::string received =
      through_pipe([&] { written = write_stdout_pieces(pieces.data(), pieces.size()); });
  EXPECT_TRUE(written);
  EXPECT_EQ(received, expected);
}

TEST(WriteStdoutPieces, WritesEveryPieceWholeThroughAFullPipe) {
  // A path far longer than a pipe buffer: the kernel takes the gathered write
  // only in parts, some of them ending inside a piece.
  std::string head = sjis("\r\nファイル名       : ");
  std::string path(1 << 20, 'p');
  for (std::size_t i = 0; i < path.size(); ++i) path[i] = static_cast<char>('a' + i % 26);
  const OutputPiece pieces[] = {
      {head.data(), head.size(), false}, {path.data(), path.size(), true}, {"\r\n", 2, false}};
  bool written = false;
  std::string received = through_pipe([&] { written = write_stdout_pieces(pieces, 3); });
  EXPECT_TRUE(written);
  EXPECT_EQ(received, head + path + "\r\n");
}

TEST(WriteStdoutPieces, ReportsAFailedWrite) {
  const OutputPiece pieces[] = {{"x", 1, false}, {"y", 1, true}};
  int full = open("/dev/full", O_WRONLY);
  ASSERT_GE(full, 0);
  {
    Redirect redirect(full, 1);
    EXPECT_FALSE(write_stdout_pieces(pieces, 2));
  }
  {
    Redirect redirect(-1, 1);
    EXPECT_FALSE(write_stdout_pieces(pieces, 2));
  }
  close(full);
}

// ---- On a terminal ----------------------------------------------------------
//
// A stream decides at its first write whether it shows UTF-8, so each case
// runs in a fresh process: a death test in the "threadsafe" style starts the
// test binary anew for it.

// Reads what the terminal received, until `expected_size` bytes are there or
// nothing more comes for a second.
std::string received(const Terminal& terminal, std::size_t expected_size) {
  std::string got;
  char buffer[4096];
  pollfd ready = {terminal.master, POLLIN, 0};
  while (got.size() < expected_size && poll(&ready, 1, 1000) > 0) {
    ssize_t count = read(terminal.master, buffer, sizeof buffer);
    if (count <= 0) break;
    got.append(buffer, static_cast<std::size_t>(count));
  }
  return got;
}

// In the child: runs `write` with descriptor `fd` on a terminal and the
// locale `locale` in the environment, and ends with 0 when the terminal
// received `expected`; otherwise it tells what came instead.
template <typename Write>
void expect_terminal_receives(int fd, const char* locale, Write write,
                              const std::string& expected) {
  setenv("LC_ALL", locale, 1);
  Terminal terminal = open_terminal();
  if (terminal.slave < 0) {
    std::fprintf(stderr, "no pseudo terminal");
    std::_Exit(2);
  }
  {
    Redirect redirect(terminal.slave, fd);
    write();
    std::fflush(stdout);
    std::fflush(stderr);
  }
  std::string got = received(terminal, expected.size());
  if (got == expected) std::_Exit(0);
  std::fprintf(stderr, "received %zu bytes:", got.size());
  for (unsigned char c : got) std::fprintf(stderr, " %02X", c);
  std::_Exit(1);
}

// Each run in a process of its own, started anew, so that no stream has
// been judged before. Under an emulator (qemu-user) the test cannot start
// itself anew, for the kernel does not know its format; a fork of this
// process, which judges no stream itself, serves there.
#ifdef HEXORIUM_EMULATOR
const char* const fresh_process_style = "fast";
#else
const char* const fresh_process_style = "threadsafe";
#endif

class OnATerminal : public ::testing::Test {
 protected:
  void SetUp() override { GTEST_FLAG_SET(death_test_style, fresh_process_style); }
};

const std::string& file_name_head() {
  static const std::string head = sjis("\r\nファイル名       : ");
  return head;
}

// A path in the locale's encoding (UTF-8 here); as CP932 these bytes would
// read as quite different characters.
const std::string utf8_path = "データ/日本語ｶﾅ.bin";

void write_file_name_line() {
  const OutputPiece pieces[] = {{file_name_head().data(), file_name_head().size(), false},
                                {utf8_path.data(), utf8_path.size(), true},
                                {"\r\n", 2, false}};
  write_stdout_pieces(pieces, 3);
}

std::string kanji_line() {
  return "00000000: 88 9F 8A BF 8E 9A B1 41-42 43 44 45 46 47 48 49  " +
         bytes({0x88, 0x9F, 0x8A, 0xBF, 0x8E, 0x9A, 0xB1}) + "ABCDEFGHI \r\n";
}

void write_usage_and_dump() {
  write_text(TextStream::standard_output, sjis("option   : /D         ･･･ １０進数指定\n").c_str());
  std::fflush(stdout);
  write_file_name_line();
  std::string line = kanji_line();
  write_stdout_raw(line.data(), line.size());
}

// A UTF-8 locale that is not installed (as in a container without
// generated locales) counts by its name.
TEST_F(OnATerminal, Utf8LocaleShowsTheTextsAsUtf8AndPathsAsTheyAre) {
  std::string expected =
      "option   : /D         ･･･ １０進数指定\n"
      "\r\nファイル名       : データ/日本語ｶﾅ.bin\r\n"
      "00000000: 88 9F 8A BF 8E 9A B1 41-42 43 44 45 46 47 48 49  亜漢字ｱABCDEFGHI \r\n";
  for (const char* locale : {"C.UTF-8", "xx_XX.UTF-8", "xx_XX.utf8@euro"}) {
    EXPECT_EXIT(expect_terminal_receives(1, locale, write_usage_and_dump, expected),
                ::testing::ExitedWithCode(0), "")
        << locale;
  }
}

TEST_F(OnATerminal, OtherLocalesGetTheBytesUnchanged) {
  std::string expected = sjis("option   : /D         ･･･ １０進数指定\n") + file_name_head() +
                         utf8_path + "\r\n" + kanji_line();
  for (const char* locale : {"C", "POSIX", "xx_XX.eucJP", "xx_XX"}) {
    EXPECT_EXIT(expect_terminal_receives(1, locale, write_usage_and_dump, expected),
                ::testing::ExitedWithCode(0), "")
        << locale;
  }
}

void write_message_with_path() {
  write_path(TextStream::standard_error, utf8_path.c_str());
  write_text(TextStream::standard_error, sjis(" がみつかりません。").c_str());
  std::fflush(stderr);
  // Standard output is no terminal here: its bytes go out as they are.
  write_stdout_raw("\x88\x9F", 2);
}

TEST_F(OnATerminal, StandardErrorDecidesForItself) {
  std::string expected = utf8_path + " がみつかりません。";
  EXPECT_EXIT(
      {
        int null_device = open("/dev/null", O_WRONLY);
        dup2(null_device, 1);
        expect_terminal_receives(2, "C.UTF-8", write_message_with_path, expected);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST(ThroughAPipe, Utf8LocaleLeavesTheBytesUnchanged) {
  GTEST_FLAG_SET(death_test_style, fresh_process_style);
  std::string expected = sjis("option   : /D         ･･･ １０進数指定\n") + file_name_head() +
                         utf8_path + "\r\n" + kanji_line();
  EXPECT_EXIT(
      {
        setenv("LC_ALL", "C.UTF-8", 1);
        std::string got = through_pipe(write_usage_and_dump);
        if (got != expected) {
          std::fprintf(stderr, "received %zu bytes", got.size());
          std::_Exit(1);
        }
        std::_Exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
