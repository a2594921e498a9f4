// Hostile input through the built program: file names that hold blanks,
// line ends, "%" and bytes that are no UTF-8; paths of 4 KB and beyond; a
// pattern that matches 10 000 files; a directory, a FIFO and a dangling link
// named as files; a file that shrinks or grows while it is dumped; standard
// descriptors closed at the start; and a reader that stops early.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "child_process.h"
#include "dump_reader.h"
#include "expected_dump.h"
#include "program.h"
#include "text.h"

namespace {

namespace fs = std::filesystem;

using expected::dump_of;

// ---- A run whose descriptors the test controls -------------------------------------

// How each standard descriptor of the program is set up.
enum class Fd { dev_null, pipe, closed };

struct Child {
  pid_t pid = -1;
  int out = -1;  // read end of standard output, when a pipe
  int err = -1;  // read end of standard error, when a pipe
};

// Starts the program with SIGPIPE at its default action, as a shell would,
// or, with `ignore_sigpipe`, ignored, as a parent that ignores it leaves it
// (`trap '' PIPE`, a job runner).
Child start(const std::vector<std::string>& args, const std::string& cwd, Fd in, Fd out, Fd err,
            bool ignore_sigpipe = false) {
  Child child;
  int out_pipe[2] = {-1, -1}, err_pipe[2] = {-1, -1};
  if (out == Fd::pipe && pipe2(out_pipe, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
  if (err == Fd::pipe && pipe2(err_pipe, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
  int null_fd = open("/dev/null", O_RDWR | O_CLOEXEC);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  const Fd modes[3] = {in, out, err};
  const int pipe_ends[3] = {-1, out_pipe[1], err_pipe[1]};
  for (int fd = 0; fd < 3; ++fd) {
    if (modes[fd] == Fd::closed) {
      posix_spawn_file_actions_addclose(&actions, fd);
    } else {
      posix_spawn_file_actions_adddup2(&actions, modes[fd] == Fd::pipe ? pipe_ends[fd] : null_fd,
                                       fd);
    }
  }
  posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
  std::vector<std::string> words = hexorium_command();
  if (ignore_sigpipe) words.insert(words.begin(), {"sh", "-c", "trap '' PIPE; exec \"$0\" \"$@\""});
  words.insert(words.end(), args.begin(), args.end());
  child.pid = spawn_program(words, &actions);
  posix_spawn_file_actions_destroy(&actions);
  close(null_fd);
  if (out_pipe[1] >= 0) close(out_pipe[1]);
  if (err_pipe[1] >= 0) close(err_pipe[1]);
  if (child.pid < 0) throw std::runtime_error("cannot start the program");
  child.out = out_pipe[0];
  child.err = err_pipe[0];
  return child;
}

// Reads `fd` to its end; `at_mark` is called once when `mark` bytes have
// been read (0: never).
std::string read_all(int fd, std::size_t mark = 0, const std::function<void()>& at_mark = {}) {
  std::string text;
  char buffer[65536];
  bool marked = false;
  for (;;) {
    std::size_t want = sizeof buffer;
    if (mark != 0 && !marked && text.size() < mark) want = std::min(want, mark - text.size());
    ssize_t got = read(fd, buffer, want);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    text.append(buffer, static_cast<std::size_t>(got));
    if (mark != 0 && !marked && text.size() >= mark) {
      marked = true;
      at_mark();
    }
  }
  close(fd);
  return text;
}

// ---- Reading a dump back -------------------------------------------------------------

// The bytes the one file dump in `out` shows, in order, with a note in
// `trouble` for each one out of place: byte i must be shown under address i.
std::string shown_bytes(const std::string& out, std::string& trouble) {
  const std::vector<dump_reader::ShownDump> dumps = dump_reader::read_dumps(out, trouble, false);
  if (dumps.size() != 1) {
    trouble += std::to_string(dumps.size()) + " dumps; ";
    return "";
  }
  std::string shown;
  for (auto [address, value] : dumps[0].bytes) {
    if (address != shown.size() && trouble.size() < 200)
      trouble += "address " + std::to_string(address) + " out of place; ";
    shown.push_back(static_cast<char>(value));
  }
  return shown;
}

// ---- File names ------------------------------------------------------------------------

// Whatever a name holds, it is opened as it is and shown as it is, in the
// file header and in every notice; it is never read as a format.
TEST(HostileInput, FileNamesThatHoldAnything) {
  TempDir dir;
  const std::string data = expected::printable_bytes(0x23);
  const std::string names[] = {
      "with blanks .bin", "line\nend\r.bin",
      "100%s%n%x%%.bin",  "latin1 \xE9\xFF\xFE and cp932 \x82\xA0 and \x80\xC0\xAF.bin",
      " -leading blank",
  };
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    dir.write(name, data);
    ::Run run = run_hexorium({name}, Stdin::none(), dir.path());
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(expected::after_banner(run.err), "");
    EXPECT_EQ(run.out, dump_of(name, data));

    // The notices carry the path too: the end fitted to the file.
    run = run_hexorium({"/E100", name}, Stdin::none(), dir.path());
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(
        expected::after_banner(run.err),
        "\n" + name + "\n" +
            sjis("終了アドレスがファイルサイズを越えていますので、00000022h に設定します。\n"));
    EXPECT_EQ(run.out, dump_of(name, data));

    // A pattern that matches nothing is echoed as typed.
    const std::string missing = name + ".missing";
    run = run_hexorium({missing}, Stdin::none(), dir.path());
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(expected::after_banner(run.err), missing + sjis(" が見つかりません。\n"));
    EXPECT_EQ(run.out, "");
  }
  // All of them through one wild card, in byte order.
  ::Run run = run_hexorium({"*"}, Stdin::none(), dir.path());
  EXPECT_EQ(run.exit_code, 0);
  std::string expected_out;
  std::vector<std::string> sorted(std::begin(names), std::end(names));
  std::sort(sorted.begin(), sorted.end());
  for (const std::string& name : sorted) expected_out += dump_of(name, data);
  EXPECT_EQ(run.out, expected_out);
}

// Creates `components` nested directories of `length`-byte names below
// `base`, one step at a time with a descriptor for each (mkdirat/openat),
// since a single path may not exceed PATH_MAX (4096 bytes) in a system
// call. Returns the relative path, "/" included after each.
std::string nest_directories(const std::string& base, int components, std::size_t length) {
  std::string relative;
  int parent = open(base.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  for (int i = 0; i < components; ++i) {
    std::string name(length, static_cast<char>('a' + i % 26));
    if (mkdirat(parent, name.c_str(), 0755) != 0) throw std::runtime_error("mkdirat");
    int child = openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    close(parent);
    parent = child;
    relative += name + "/";
  }
  close(parent);
  return relative;
}

// A path of 4 KB: 16 directories of 250 bytes each (a single name is held
// to 255 bytes by Linux) and the file name, 4024 bytes in all, still below
// PATH_MAX, so it is opened and shown whole, as typed and through a wild
// card. One directory more takes it past PATH_MAX: the system refuses the
// path, and the program reports it as matching nothing, echoing it whole.
TEST(HostileInput, PathsOf4KB) {
  TempDir dir;
  const std::string data = expected::printable_bytes(0x40);
  const std::string deep = nest_directories(dir.path(), 16, 250);
  const std::string path = deep + "file.bin";
  ASSERT_GE(path.size(), 4000u);
  ASSERT_LT(path.size(), 4096u);
  dir.write(path, data);  // the temporary directory's own path keeps it below PATH_MAX
  for (const std::string& argument : {path, deep + "f*.bin", deep + "*"}) {
    ::Run run = run_hexorium({argument}, Stdin::none(), dir.path());
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(expected::after_banner(run.err), "");
    EXPECT_EQ(run.out, dump_of(path, data));
  }

  const std::string deeper = deep + nest_directories(dir.path() + "/" + deep, 1, 250);
  const std::string too_long = deeper + "file.bin";
  ASSERT_GT(too_long.size(), 4096u);
  for (const std::string& argument : {too_long, deeper + "*"}) {
    ::Run run = run_hexorium({argument}, Stdin::none(), dir.path());
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(expected::after_banner(run.err), argument + sjis(" が見つかりません。\n"));
    EXPECT_EQ(run.out, "");
  }
}

// 10 000 matches of one pattern: each dumped once, in byte order, each
// with its own header, and nothing held from one to the next (the run
// would run out of descriptors or memory otherwise).
TEST(HostileInput, PatternThatMatches10000Files) {
  TempDir dir;
  const int count = 10000;
  for (int i = 0; i < count; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "f%05d.bin", i);
    dir.write(name, std::string(1, static_cast<char>('A' + i % 26)));
  }
  ::Run run = run_hexorium({"f*.bin"}, Stdin::none(), dir.path());
  ASSERT_EQ(run.exit_code, 0);
  EXPECT_EQ(expected::after_banner(run.err), "");
  std::string expected_out;
  for (int i = 0; i < count; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "f%05d.bin", i);
    expected_out += dump_of(name, std::string(1, static_cast<char>('A' + i % 26)));
  }
  EXPECT_TRUE(run.out == expected_out)
      << "output of " << run.out.size() << " bytes, expected " << expected_out.size();
}

// Only regular files are dumped. A directory, a FIFO (which would block an
// open for reading until a writer came) and a dangling link named as files
// match nothing; a link to a regular file is that file.
TEST(HostileInput, DirectoryFifoAndDanglingLinkAsFileNames) {
  TempDir dir;
  const std::string data = expected::printable_bytes(0x11);
  fs::create_directory(dir.path() + "/directory");
  ASSERT_EQ(mkfifo((dir.path() + "/fifo").c_str(), 0644), 0);
  fs::create_symlink("nowhere", dir.path() + "/dangling");
  dir.write("real.bin", data);
  fs::create_symlink("real.bin", dir.path() + "/link");

  for (const char* name : {"directory", "fifo", "dangling", "directory/", "fifo*"}) {
    SCOPED_TRACE(name);
    ::Run run = run_hexorium({name}, Stdin::none(), dir.path());
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(expected::after_banner(run.err), std::string(name) + sjis(" が見つかりません。\n"));
    EXPECT_EQ(run.out, "");
  }
  ::Run run = run_hexorium({"*"}, Stdin::none(), dir.path());
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(expected::after_banner(run.err), "");
  EXPECT_EQ(run.out, dump_of("link", data) + dump_of("real.bin", data));
}

// ---- Files that change while they are dumped -----------------------------------------

// The program writes into a pipe that the test reads slowly: once a first
// part of the dump has been read (the program is blocked in a write, far
// from the end of the file), another hand truncates or extends the file.
struct ChangeCase {
  const char* what;
  std::size_t new_size;  // the size the file is given halfway
};

TEST(HostileInput, FileThatShrinksOrGrowsWhileDumped) {
  TempDir dir;
  const std::size_t size = 4 << 20;  // 4 MiB: about 20 MiB of dump text
  const std::string data = varied_bytes(size);
  const ChangeCase cases[] = {
      {"shrinks", size / 2},
      {"shrinks to nothing", 0},
      {"grows", size + 100000},
  };
  for (const ChangeCase& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = dir.write("changing.bin", data);
    Child child = start({"changing.bin"}, dir.path(), Fd::dev_null, Fd::pipe, Fd::pipe);
    std::string out = read_all(child.out, 1 << 20, [&] {
      if (c.new_size <= size) {
        ASSERT_EQ(truncate(path.c_str(), static_cast<off_t>(c.new_size)), 0);
      } else {
        FILE* file = std::fopen(path.c_str(), "ab");
        std::string more(c.new_size - size, 'x');
        std::fwrite(more.data(), 1, more.size(), file);
        std::fclose(file);
      }
    });
    std::string err = read_all(child.err);
    Ended ended = wait_for(child.pid);
    EXPECT_EQ(ended.signal, 0);

    std::string trouble;
    std::string shown = shown_bytes(out, trouble);
    EXPECT_EQ(trouble, "");
    // Never a byte that is not the file's, under its own address.
    EXPECT_TRUE(data.compare(0, shown.size(), shown) == 0);
    EXPECT_EQ(out.substr(out.size() - 79), expected::separator_text);
    if (c.new_size < size) {
      // Stopped where the bytes stopped: the range was fitted to the size
      // that the search saw.
      EXPECT_EQ(ended.exit_code, 1);
      EXPECT_EQ(expected::after_banner(err), sjis("changing.bin を読み込めませんでした。"));
      if (c.new_size > 0) {
        // Cut far ahead of the reading: every byte up to the new end is shown.
        EXPECT_EQ(shown.size(), c.new_size);
      } else {
        // Cut behind the reading: what had been read before is shown, and
        // nothing after it.
        EXPECT_GT(shown.size(), 0u);
        EXPECT_LT(shown.size(), size / 4);
      }
    } else {
      // Growth after the search is not part of the range.
      EXPECT_EQ(ended.exit_code, 0);
      EXPECT_EQ(expected::after_banner(err), "");
      EXPECT_EQ(shown.size(), size);
    }
  }
}

// ---- Standard descriptors closed at the start -----------------------------------------

// A program started with descriptor 0, 1 or 2 closed would give that
// number to the next file it opens. The dumped file must come out of the
// run as it was, the dump must never go anywhere but standard output, and
// a dump that cannot be written ends with exit code 7.
TEST(HostileInput, StandardDescriptorsClosedAtStart) {
  TempDir dir;
  const std::string data = expected::printable_bytes(0x30);
  const std::string path = dir.write("data.bin", data);

  struct Case {
    const char* what;
    Fd in, out, err;
    std::vector<std::string> args;
    int exit_code;
    std::string stdout_text;  // when standard output is a pipe
    std::string stderr_text;  // after the banner, when standard error is a pipe
  };
  const Case cases[] = {
      {"0 closed: not redirected",
       Fd::closed,
       Fd::pipe,
       Fd::pipe,
       {"data.bin"},
       0,
       dump_of("data.bin", data),
       ""},
      {"0 closed, no argument: the usage", Fd::closed, Fd::pipe, Fd::pipe, {}, 6, "", ""},
      {"1 closed: the dump cannot be written",
       Fd::dev_null,
       Fd::closed,
       Fd::pipe,
       {"data.bin"},
       7,
       "",
       sjis("出力の書き込みに失敗しました。")},
      {"2 closed: the dump still goes out",
       Fd::dev_null,
       Fd::pipe,
       Fd::closed,
       {"data.bin"},
       0,
       dump_of("data.bin", data),
       ""},
      {"1 closed: --help cannot be written",
       Fd::dev_null,
       Fd::closed,
       Fd::pipe,
       {"--help", "data.bin"},
       7,
       "",
       sjis("出力の書き込みに失敗しました。")},
      {"1 and 2 closed", Fd::dev_null, Fd::closed, Fd::closed, {"data.bin"}, 7, "", ""},
      {"1 and 2 closed: --version cannot be written",
       Fd::dev_null,
       Fd::closed,
       Fd::closed,
       {"--version"},
       7,
       "",
       ""},
      {"all closed", Fd::closed, Fd::closed, Fd::closed, {"data.bin", "data.bin"}, 7, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Child child = start(c.args, dir.path(), c.in, c.out, c.err);
    std::string out = child.out >= 0 ? read_all(child.out) : "";
    std::string err = child.err >= 0 ? read_all(child.err) : "";
    Ended ended = wait_for(child.pid);
    EXPECT_EQ(ended.signal, 0);
    EXPECT_EQ(ended.exit_code, c.exit_code);
    EXPECT_EQ(file_content(path), data);
    if (c.out == Fd::pipe && c.args.empty()) {
      EXPECT_NE(out.find("usage    : Hexorium"), std::string::npos);
    } else if (c.out == Fd::pipe) {
      EXPECT_EQ(out, c.stdout_text);
    }
    if (c.err == Fd::pipe) {
      EXPECT_EQ(expected::after_banner(err), c.stderr_text);
    }
  }
}

// ---- A reader that stops early -----------------------------------------------------------

// `hexorium big | head -c 100`: the reader goes away, the next write raises
// SIGPIPE, and its default action ends the run quietly: no message, as with
// any filter in a pipeline. Where the parent ignores SIGPIPE the write fails
// with EPIPE instead, and the run ends as quietly, with exit code 7.
TEST(HostileInput, ReaderThatStopsEarly) {
  TempDir dir;
  dir.write("big.bin", varied_bytes(1 << 20));
  struct Case {
    bool ignore_sigpipe;
    std::size_t read;  // bytes the reader takes before it goes
    int signal;
    int exit_code;
  };
  const Case cases[] = {
      {false, 100, SIGPIPE, -1},
      {false, 0, SIGPIPE, -1},
      {true, 100, 0, 7},
      {true, 0, 0, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.ignore_sigpipe ? "SIGPIPE ignored, " : "SIGPIPE default, ") +
                 std::to_string(c.read) + " bytes read");
    Child child =
        start({"big.bin"}, dir.path(), Fd::dev_null, Fd::pipe, Fd::pipe, c.ignore_sigpipe);
    std::string head;
    char buffer[100];
    while (head.size() < c.read) {
      ssize_t got = read(child.out, buffer, c.read - head.size());
      if (got <= 0) break;
      head.append(buffer, static_cast<std::size_t>(got));
    }
    close(child.out);
    std::string err = read_all(child.err);
    Ended ended = wait_for(child.pid);
    EXPECT_EQ(head.size(), c.read);
    EXPECT_EQ(ended.signal, c.signal);
    EXPECT_EQ(ended.exit_code, c.exit_code);
    EXPECT_EQ(expected::after_banner(err), "");
  }
}

// --help and --version into a pipe whose reader has already gone: their
// text is asked for, so its refusal ends the run as a dump's does, by
// SIGPIPE or, where the parent ignores it, quietly with exit code 7.
TEST(HostileInput, HelpAndVersionToAReaderThatHasGone) {
  for (const char* option : {"--help", "--version"}) {
    for (bool ignore_sigpipe : {false, true}) {
      SCOPED_TRACE(std::string(option) + (ignore_sigpipe ? ", SIGPIPE ignored" : ""));
      int out_pipe[2], err_pipe[2];
      ASSERT_EQ(pipe2(out_pipe, O_CLOEXEC), 0);
      ASSERT_EQ(pipe2(err_pipe, O_CLOEXEC), 0);
      close(out_pipe[0]);
      posix_spawn_file_actions_t actions;
      posix_spawn_file_actions_init(&actions);
      posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
      posix_spawn_file_actions_adddup2(&actions, out_pipe[1], 1);
      posix_spawn_file_actions_adddup2(&actions, err_pipe[1], 2);
      std::vector<std::string> words = hexorium_command();
      words.push_back(option);
      if (ignore_sigpipe)
        words.insert(words.begin(), {"sh", "-c", "trap '' PIPE; exec \"$0\" \"$@\""});
      const pid_t pid = spawn_program(words, &actions);
      posix_spawn_file_actions_destroy(&actions);
      close(out_pipe[1]);
      close(err_pipe[1]);
      ASSERT_GE(pid, 0);
      std::string err = read_all(err_pipe[0]);
      Ended ended = wait_for(pid);
      EXPECT_EQ(ended.signal, ignore_sigpipe ? 0 : SIGPIPE);
      EXPECT_EQ(ended.exit_code, ignore_sigpipe ? 7 : -1);
      EXPECT_EQ(expected::after_banner(err), "");
    }
  }
}

}  // namespace
