// The end of a run at a terminal: several messages have no line end, so
// when the last byte that standard error's terminal showed is not one, a
// line end follows on standard error, and the shell's prompt starts a line
// of its own. Files and pipes get the bytes as they are. Each terminal here
// is a pseudo-terminal in raw mode, so what it receives is exactly what the
// program wrote; the locale is C, so the texts stay CP932.
#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "arguments.h"
#include "child_process.h"
#include "expected_dump.h"
#include "option_messages.h"
#include "program.h"
#include "pseudo_terminal.h"
#include "text.h"
#include "usage_text.h"

namespace {

// Where a standard stream of the run goes.
enum class To { error_terminal, other_terminal, pipe, file, full };

struct Received {
  std::string err;    // standard error, wherever it went
  std::string other;  // the other terminal, when standard output went there
  std::string out;    // standard output in a pipe or a file
  int exit_code = -1;
};

// Reads `fd` until every writer has closed its end (a terminal's master
// then reports EIO).
std::string read_until_closed(int fd) {
  std::string got;
  char buffer[4096];
  for (;;) {
    ssize_t count = read(fd, buffer, sizeof buffer);
    if (count > 0) {
      got.append(buffer, static_cast<std::size_t>(count));
    } else if (count < 0 && errno == EINTR) {
      continue;
    } else {
      return got;
    }
  }
}

// Runs hexorium with `args` in `cwd`, standard input /dev/null, standard
// output to `out` and standard error to `err` (a terminal, a pipe or a
// file). With `input_is_output`, standard input is standard output's file
// (which must be there), and standard output appends to it, as `< f >> f`
// does. The outputs are small: each fits its pipe or terminal while the
// run lasts, so they are read after it.
Received run_at_terminal(const std::vector<std::string>& args, const std::string& cwd, To out,
                         To err, bool input_is_output = false) {
  Received received;
  Terminal error_terminal = open_terminal();
  Terminal other_terminal = open_terminal();
  int out_pipe[2], err_pipe[2];
  if (error_terminal.slave < 0 || other_terminal.slave < 0 || pipe2(out_pipe, O_CLOEXEC) != 0 ||
      pipe2(err_pipe, O_CLOEXEC) != 0) {
    ADD_FAILURE() << "no pseudo-terminal or pipe";
    return received;
  }
  const std::string out_file = cwd + "/stdout.bin";
  const std::string err_file = cwd + "/stderr.bin";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, input_is_output ? out_file.c_str() : "/dev/null",
                                   O_RDONLY, 0);
  const int file_mode = O_WRONLY | O_CREAT | (input_is_output ? O_APPEND : O_TRUNC);
  auto direct = [&](int fd, To to, const std::string& file, int pipe_end) {
    switch (to) {
      case To::error_terminal:
        posix_spawn_file_actions_adddup2(&actions, error_terminal.slave, fd);
        break;
      case To::other_terminal:
        posix_spawn_file_actions_adddup2(&actions, other_terminal.slave, fd);
        break;
      case To::pipe:
        posix_spawn_file_actions_adddup2(&actions, pipe_end, fd);
        break;
      case To::file:
        posix_spawn_file_actions_addopen(&actions, fd, file.c_str(), file_mode, 0644);
        break;
      case To::full:
        posix_spawn_file_actions_addopen(&actions, fd, "/dev/full", O_WRONLY, 0);
        break;
    }
  };
  direct(1, out, out_file, out_pipe[1]);
  direct(2, err, err_file, err_pipe[1]);
  posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
  std::vector<std::string> words = hexorium_command();
  words.insert(words.end(), args.begin(), args.end());
  const pid_t pid = spawn_program(words, &actions);
  posix_spawn_file_actions_destroy(&actions);
  for (int fd : {error_terminal.slave, other_terminal.slave, out_pipe[1], err_pipe[1]}) close(fd);
  if (pid < 0) {
    ADD_FAILURE() << "cannot start " << words[0];
    return received;
  }
  received.exit_code = wait_for(pid).exit_code;
  const std::string error_terminal_got = read_until_closed(error_terminal.master);
  received.other = read_until_closed(other_terminal.master);
  const std::string out_pipe_got = read_until_closed(out_pipe[0]);
  const std::string err_pipe_got = read_until_closed(err_pipe[0]);
  for (int fd : {error_terminal.master, other_terminal.master, out_pipe[0], err_pipe[0]}) close(fd);

  auto file_content = [](const std::string& path) {
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::string();
    std::string content = read_until_closed(fd);
    close(fd);
    return content;
  };
  received.err = err == To::error_terminal ? error_terminal_got
                 : err == To::pipe         ? err_pipe_got
                                           : file_content(err_file);
  received.out = out == To::pipe ? out_pipe_got : out == To::file ? file_content(out_file) : "";
  return received;
}

class TerminalLineEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("LC_ALL", "C", 1);
    // The dump at a terminal without its colour: these runs are about the
    // line ends.
    setenv("NO_COLOR", "1", 1);
    dir_.write("data.bin", data_);
  }
  void TearDown() override { unsetenv("NO_COLOR"); }

  TempDir dir_;
  const std::string data_ = expected::printable_bytes(0x300);
};

struct Case {
  std::vector<std::string> args;
  To out;
  std::string err;  // standard error after the banner: its terminal, pipe or file
  int exit_code;
  std::string out_text = "";  // standard output in a pipe, a file or the other terminal
};

const std::string write_failed = sjis("出力の書き込みに失敗しました。");

TEST_F(TerminalLineEnd, MessagesWithoutLineEndGetOne) {
  using namespace option_messages;
  const std::string exchanged_dump = expected::dump_of("data.bin", data_, 0x100, 0x200);
  const Case cases[] = {
      {{"/L0"}, To::pipe, sjis(bad_size) + "\n", 4},
      {{"/S10+0", "data.bin"}, To::pipe, sjis(bad_size) + "\n", 4},
      {{"/S-1", "data.bin"}, To::pipe, sjis(negative_start) + "\n", 4},
      {{"/E-1", "data.bin"}, To::file, sjis(negative_end) + "\n", 4},
      {{"/A", "/J", "data.bin"}, To::pipe, sjis(ascii_with_jis) + "\n", 5},
      {{"data.bin"}, To::full, write_failed + "\n", 7},
      {{"--help"}, To::full, write_failed + "\n", 7},
      // The exchange notice is the terminal's last byte when the dump goes
      // elsewhere: to a file, or to another terminal.
      {{"/S200", "/E100", "data.bin"}, To::file, sjis(exchanged) + "\n", 0, exchanged_dump},
      {{"/S200", "/E100", "data.bin"},
       To::other_terminal,
       sjis(exchanged) + "\n",
       0,
       exchanged_dump},
      {{"/L0"}, To::other_terminal, sjis(bad_size) + "\n", 4},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(describe(row.args));
    Received got = run_at_terminal(row.args, dir_.path(), row.out, To::error_terminal);
    EXPECT_EQ(got.exit_code, row.exit_code);
    EXPECT_EQ(expected::after_banner(got.err), row.err);
    EXPECT_EQ(row.out == To::other_terminal ? got.other : got.out, row.out_text);
  }
}

TEST_F(TerminalLineEnd, StandardInputThatIsStandardOutputGetsOne) {
  dir_.write("stdout.bin", "some bytes\n");
  Received got = run_at_terminal({}, dir_.path(), To::file, To::error_terminal, true);
  EXPECT_EQ(got.exit_code, 1);
  EXPECT_EQ(expected::after_banner(got.err), sjis("標準入力 と 標準出力 が同じファイルです。\n"));
  EXPECT_EQ(got.out, "some bytes\n");
}

TEST_F(TerminalLineEnd, FoundFileThatCannotBeOpenedGetsOne) {
  if (geteuid() == 0) GTEST_SKIP() << "root opens a file without read permission";
  chmod(dir_.write("locked.bin", "x").c_str(), 0);
  Received got = run_at_terminal({"locked.bin"}, dir_.path(), To::pipe, To::error_terminal);
  EXPECT_EQ(got.exit_code, 1);
  EXPECT_EQ(expected::after_banner(got.err), sjis("locked.bin がみつかりません。\n"));
}

// A run whose last byte on the terminal is a line end gets nothing more:
// messages that end with one, and standard output's writes when it is the
// same terminal (the dump after the exchange notice, --help, --version).
TEST_F(TerminalLineEnd, RunsThatEndALineGetNone) {
  using namespace option_messages;
  const Case cases[] = {
      {{"/X"}, To::pipe, bad_option("/X"), 5},
      {{"/H"}, To::file, sjis(no_filename), 2},
      {{"/S200", "/E100", "data.bin"},
       To::error_terminal,
       sjis(exchanged) + expected::dump_of("data.bin", data_, 0x100, 0x200),
       0},
      {{"/E100", "data.bin"},
       To::error_terminal,
       expected::dump_of("data.bin", data_, 0, 0x100),
       0},
      {{"--help"}, To::error_terminal, help_text(), 0},
      {{"--version"}, To::error_terminal, version_text(), 0},
      {{"/?"}, To::error_terminal, usage_text(), 6},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(describe(row.args));
    Received got = run_at_terminal(row.args, dir_.path(), row.out, To::error_terminal);
    EXPECT_EQ(got.exit_code, row.exit_code);
    EXPECT_EQ(expected::after_banner(got.err), row.err);
  }
}

// Only a terminal gets the line end: standard error to a pipe or a file
// keeps the bytes as they are, also when standard output is a terminal.
TEST_F(TerminalLineEnd, PipesAndFilesGetTheBytesAsTheyAre) {
  using namespace option_messages;
  for (To err : {To::pipe, To::file}) {
    for (To out : {To::pipe, To::error_terminal}) {
      SCOPED_TRACE(std::string(err == To::pipe ? "a pipe" : "a file") +
                   (out == To::pipe ? "" : ", standard output a terminal"));
      Received got = run_at_terminal({"/L0"}, dir_.path(), out, err);
      EXPECT_EQ(got.exit_code, 4);
      EXPECT_EQ(expected::after_banner(got.err), sjis(bad_size));
      got = run_at_terminal({"/S200", "/E100", "data.bin"}, dir_.path(), out, err);
      EXPECT_EQ(got.exit_code, 0);
      EXPECT_EQ(expected::after_banner(got.err), sjis(exchanged));
    }
  }
}

}  // namespace
