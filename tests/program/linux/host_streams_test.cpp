// The built program as parents start it, beyond a shell's defaults: a
// standard input with O_NONBLOCK set, one that cannot be read (open for
// writing only, a socket reset by its peer), standard output and error as
// full non-blocking pipes that a slow reader drains, a file search that
// runs out of memory or meets a directory it may not read.
#include <fcntl.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <poll.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "child_process.h"
#include "expected_dump.h"
#include "program.h"
#include "usage_text.h"

extern char** environ;

namespace {

using expected::stdin_dump;

const std::string& stdin_read_failed() {
  static const std::string text = sjis("標準入力 を読み込めませんでした。");
  return text;
}

// ---- Standard input -----------------------------------------------------------------

// How standard output of a run whose standard input is the file `f` is
// opened: on `f` itself as a shell's >>, > and 1<> would, on a hard link
// of it, on another file, or on a terminal (a pseudo-terminal's slave).
struct StdoutOf {
  const char* what;
  const char* path;  // in the test's directory; nullptr: the terminal
  int flags;
  bool refused;
};

// Runs `args` with standard input the file `f` of `dir`, standard output as
// `how` says, standard error captured.
::Run run_with_stdout(const TempDir& dir, const StdoutOf& how,
                      const std::vector<std::string>& args) {
  int err[2];
  if (pipe2(err, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  int terminal = -1;
  std::string out_path;
  if (how.path == nullptr) {
    terminal = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (terminal < 0 || grantpt(terminal) != 0 || unlockpt(terminal) != 0)
      throw std::runtime_error("no pseudo-terminal");
    out_path = ptsname(terminal);
  } else {
    out_path = dir.path() + "/" + how.path;
  }
  const std::string in_path = dir.path() + "/f";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, in_path.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, out_path.c_str(), how.flags | O_NOCTTY, 0644);
  posix_spawn_file_actions_adddup2(&actions, err[1], 2);
  posix_spawn_file_actions_addchdir_np(&actions, dir.path().c_str());
  std::vector<std::string> words = hexorium_command();
  words.insert(words.end(), args.begin(), args.end());
  const pid_t pid = spawn_program(words, &actions);
  posix_spawn_file_actions_destroy(&actions);
  close(err[1]);
  if (pid < 0) throw std::runtime_error("cannot start the program");
  ::Run run;
  // The terminal's output is drained too, so that a dump never waits on it.
  drain(err[0], terminal, run.err, run.out);
  run.exit_code = wait_for(pid).exit_code;
  return run;
}

// Standard input that is the file standard output writes would be dumped
// into itself for ever: the run is refused before anything of it is
// dumped, and no file argument is handled. Another file, a pipe or a
// terminal as standard output is no such case.
TEST(HostStreams, StandardInputThatIsStandardOutput) {
  const std::string data = expected::printable_bytes(13089 * 2);  // more than a chunk
  const std::string same_file = sjis("標準入力 と 標準出力 が同じファイルです。");
  const StdoutOf cases[] = {
      {"< f >> f", "f", O_WRONLY | O_APPEND, true},
      {"< f > f", "f", O_WRONLY | O_TRUNC, true},
      {"< f 1<> f", "f", O_RDWR, true},
      {"< f >> a hard link of f", "link", O_WRONLY | O_APPEND, true},
      {"< f > g", "g", O_WRONLY | O_CREAT | O_TRUNC, false},
      {"< f on a terminal", nullptr, O_RDWR, false},
  };
  for (const StdoutOf& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    dir.write("f", data);
    dir.write("a.bin", "file");
    ASSERT_EQ(link((dir.path() + "/f").c_str(), (dir.path() + "/link").c_str()), 0);
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{}, std::vector<std::string>{"a.bin"}}) {
      dir.write("f", data);
      ::Run run = run_with_stdout(dir, c, args);
      if (c.refused) {
        EXPECT_EQ(run.exit_code, 1);
        EXPECT_EQ(expected::after_banner(run.err), same_file);
        // Nothing was written to it: > emptied it before the program started.
        EXPECT_EQ(file_content(dir.path() + "/f"), c.flags & O_TRUNC ? "" : data);
      } else {
        EXPECT_EQ(run.exit_code, 0);
        EXPECT_EQ(expected::after_banner(run.err), "");
        EXPECT_EQ(file_content(dir.path() + "/f"), data);
        // The dump of standard input went out: into g, or converted on the terminal.
        const std::string out = c.path != nullptr ? file_content(dir.path() + "/g") : run.out;
        if (c.path != nullptr) {
          EXPECT_EQ(out.compare(0, stdin_dump(data).size(), stdin_dump(data)), 0);
        }
        EXPECT_GE(out.size(), stdin_dump(data).size());
      }
    }
  }
  // Standard output a pipe: the dump.
  ::Run run = run_hexorium({}, Stdin::from_file(data));
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_TRUE(run.out == stdin_dump(data));
}

// "Nothing yet" from a non-blocking pipe is no end: the whole input is
// dumped, whatever the pieces and the pauses between them, and across the
// chunk size (13089 bytes for the first read, 13088 for each later one).
TEST(HostStreams, NonBlockingStandardInputIsReadToItsEnd) {
  struct Case {
    std::size_t size;
    std::size_t piece;
    unsigned pause_ms;
  };
  const Case cases[] = {
      {11, 5, 300},  // "first", a pause, "second"
      {13088, 4000, 20}, {13089, 13088, 50},  {13090, 1, 0}, {13089 + 13088, 6543, 10},
      {40000, 65536, 0}, {100000, 30000, 30},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.size) + " bytes in pieces of " + std::to_string(c.piece));
    const std::string data = expected::printable_bytes(c.size);
    ::Run run = run_hexorium({}, Stdin::from_nonblocking_pipe(data, c.piece, c.pause_ms));
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(expected::after_banner(run.err), "");
    EXPECT_TRUE(run.out == stdin_dump(data)) << run.out.size() << " bytes out";
  }
}

// A read that fails is no end either: what arrived is shown and closed with
// the separator line, then the message; the run ends there with exit code 1
// and the file argument is never looked at.
TEST(HostStreams, StandardInputThatCannotBeRead) {
  TempDir dir;
  dir.write("a.bin", expected::printable_bytes(0x20));
  struct Case {
    const char* what;
    Stdin in;
    std::size_t arrived;  // bytes that reached the program before the failure
  };
  const Case cases[] = {
      // `hexorium 0>>file`: EBADF at the first read.
      {"opened for writing only", Stdin::write_only_file("unread"), 0},
      // ECONNRESET after the bytes that came before the reset.
      {"socket reset after 0 bytes", Stdin::from_reset_socket("", 0, 0), 0},
      {"socket reset after 100 bytes",
       Stdin::from_reset_socket(expected::printable_bytes(100), 30, 20), 100},
      {"socket reset after a chunk and its look-ahead byte",
       Stdin::from_reset_socket(expected::printable_bytes(13089), 5000, 20), 13089},
      {"socket reset after 40000 bytes",
       Stdin::from_reset_socket(expected::printable_bytes(40000), 7000, 10), 40000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ::Run run = run_hexorium({"a.bin"}, c.in, dir.path());
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_EQ(expected::after_banner(run.err), stdin_read_failed());
    EXPECT_TRUE(run.out == stdin_dump(expected::printable_bytes(c.arrived)))
        << run.out.size() << " bytes out";
  }
}

// ---- Texts through full non-blocking pipes ---------------------------------------------

// Standard output and standard error as a parent may hand them over: pipes
// with O_NONBLOCK set, shrunk to one page and already full when the program
// starts, drained slowly. Every write of the program meets EAGAIN first.
struct SlowPipes {
  std::string out;
  std::string err;
  int exit_code = -1;
};

constexpr std::size_t pipe_room = 4096;

int full_nonblocking_pipe(int ends[2]) {
  if (pipe2(ends, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  fcntl(ends[1], F_SETPIPE_SZ, static_cast<int>(pipe_room));
  std::string filler(static_cast<std::size_t>(fcntl(ends[1], F_GETPIPE_SZ)), '#');
  if (write(ends[1], filler.data(), filler.size()) != static_cast<ssize_t>(filler.size()))
    throw std::runtime_error("cannot fill the pipe");
  fcntl(ends[1], F_SETFL, fcntl(ends[1], F_GETFL) | O_NONBLOCK);
  return static_cast<int>(filler.size());
}

// Runs the program in `cwd` with standard input /dev/null; with `joined`
// standard error is the same pipe as standard output (2>&1).
SlowPipes run_into_slow_pipes(const std::vector<std::string>& args, const std::string& cwd,
                              bool joined) {
  int out_pipe[2], err_pipe[2] = {-1, -1};
  std::size_t out_filler = static_cast<std::size_t>(full_nonblocking_pipe(out_pipe));
  std::size_t err_filler = joined ? 0 : static_cast<std::size_t>(full_nonblocking_pipe(err_pipe));
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, out_pipe[1], 1);
  posix_spawn_file_actions_adddup2(&actions, joined ? out_pipe[1] : err_pipe[1], 2);
  posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
  std::vector<std::string> words = hexorium_command();
  words.insert(words.end(), args.begin(), args.end());
  const pid_t pid = spawn_program(words, &actions);
  posix_spawn_file_actions_destroy(&actions);
  close(out_pipe[1]);
  if (!joined) close(err_pipe[1]);
  if (pid < 0) throw std::runtime_error("cannot start the program");

  SlowPipes pipes;
  std::this_thread::sleep_for(std::chrono::milliseconds(100));  // the program meets full pipes
  drain(out_pipe[0], err_pipe[0], pipes.out, pipes.err, 700, 300);
  pipes.exit_code = wait_for(pid).exit_code;
  pipes.out.erase(0, std::min(out_filler, pipes.out.size()));
  pipes.err.erase(0, std::min(err_filler, pipes.err.size()));
  return pipes;
}

// The banner, the usage text and every message go out whole, in the order
// they were printed: a 100 KB pattern in its notice, the usage text on
// standard output, and with 2>&1 the texts of both streams between the
// dump's blocks as they came.
TEST(HostStreams, TextsGoOutWholeThroughFullNonBlockingPipes) {
  TempDir dir;
  const std::string data = expected::printable_bytes(0x30);
  dir.write("a.bin", data);
  const std::string long_pattern(100000, 'p');
  const std::string not_found = long_pattern + sjis(" が見つかりません。\n");
  const std::string end_notice =
      "\na.bin\n" +
      sjis("終了アドレスがファイルサイズを越えていますので、0000002fh に設定します。\n");
  const std::string dump = expected::file_header("a.bin", 0, 0x2F, 0x2F) +
                           expected::lines(data, 0, 0x2F) + expected::separator_text;

  SlowPipes pipes = run_into_slow_pipes({long_pattern}, dir.path(), false);
  EXPECT_EQ(pipes.exit_code, 0);
  EXPECT_EQ(pipes.out, "");
  EXPECT_TRUE(expected::after_banner(pipes.err) == not_found)
      << pipes.err.size() << " bytes on standard error";

  pipes = run_into_slow_pipes({}, dir.path(), false);
  EXPECT_EQ(pipes.exit_code, 6);
  std::string usage;
  for (const char* line : usage_lines) usage += sjis(line) + "\n";
  EXPECT_EQ(pipes.out, usage);
  EXPECT_EQ(expected::after_banner(pipes.err), "");

  pipes = run_into_slow_pipes({"/E100", "a.bin", long_pattern, "a.bin"}, dir.path(), true);
  EXPECT_EQ(pipes.exit_code, 0);
  EXPECT_TRUE(expected::after_banner(pipes.out) ==
              end_notice + dump + not_found + end_notice + dump)
      << pipes.out.size() << " bytes through the pipe";
}

// ---- The file search ------------------------------------------------------------------

// The smallest limit on the data segment (to 16 KiB) under which the program
// dumps a one-byte file in `dir`/small; 0 when even 64 MiB is too little (a
// build under the sanitizers reserves far more, and so does qemu-user, which
// runs a cross build's program within the limit: some 200 MiB, and under a
// limit a little above that it may spin instead of failing).
std::size_t smallest_data_limit(const std::string& dir) {
  auto passes = [&](std::size_t limit) {
    ::Run run =
        run_hexorium_under({"prlimit", "--data=" + std::to_string(limit), "--"}, {"small/*"}, dir);
    return run.exit_code == 0 && expected::after_banner(run.err).empty() && !run.out.empty();
  };
  std::size_t fails = 0, works = 64u << 20;
  if (!passes(works)) return 0;
  while (works - fails > (16u << 10)) {
    std::size_t middle = fails + (works - fails) / 2;
    (passes(middle) ? works : fails) = middle;
  }
  return works;
}

// A search whose list of matches does not fit in the memory the process may
// have: the not-enough-memory message and exit code 3, as for the dump
// buffers, never "not found" with exit code 0. The program gets just what a
// one-file dump needs, and a little more.
TEST(HostStreams, SearchThatRunsOutOfMemory) {
  if (std::system("command -v prlimit >/dev/null 2>&1") != 0) GTEST_SKIP() << "no prlimit";
  TempDir dir;
  ASSERT_EQ(mkdir((dir.path() + "/small").c_str(), 0755), 0);
  ASSERT_EQ(mkdir((dir.path() + "/many").c_str(), 0755), 0);
  dir.write("small/a.bin", "a");
  for (int i = 0; i < 30000; ++i) {
    char name[40];
    std::snprintf(name, sizeof name, "many/%05d-with-a-longer-name.bin", i);
    dir.write(name, "x");
  }
  const std::size_t limit = smallest_data_limit(dir.path());
  if (limit == 0)
    GTEST_SKIP() << "this build (or its emulator) needs more than 64 MiB of data to start";
  ::Run run = run_hexorium_under({"prlimit", "--data=" + std::to_string(limit + (64u << 10)), "--"},
                                 {"many/*"}, dir.path());
  EXPECT_EQ(run.exit_code, 3) << "limit " << limit;
  EXPECT_EQ(expected::after_banner(run.err), sjis("メモリが足りません。"));
  EXPECT_EQ(run.out, "");
}

// A directory that may not be read is a search that finds nothing: the
// not-found notice, and the run goes on. Root reads every directory, so
// under root the program runs as nobody.
TEST(HostStreams, DirectoryThatMayNotBeRead) {
  std::vector<std::string> as_user;
  if (geteuid() == 0) {
    if (std::system("command -v setpriv >/dev/null 2>&1") != 0) GTEST_SKIP() << "no setpriv";
    as_user = {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "--"};
  }
  TempDir dir;
  ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
  ASSERT_EQ(mkdir((dir.path() + "/locked").c_str(), 0755), 0);
  dir.write("locked/a.bin", "a");
  const std::string data = expected::printable_bytes(0x10);
  ASSERT_EQ(chmod(dir.write("open.bin", data).c_str(), 0644), 0);
  ASSERT_EQ(chmod((dir.path() + "/locked").c_str(), 0), 0);
  for (const char* pattern : {"locked/*", "locked/a.bin"}) {
    SCOPED_TRACE(pattern);
    ::Run run = run_hexorium_under(as_user, {pattern, "open.bin"}, dir.path());
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(expected::after_banner(run.err), pattern + sjis(" が見つかりません。\n"));
    EXPECT_EQ(run.out, expected::file_header("open.bin", 0, 0xF, 0xF) +
                           expected::lines(data, 0, 0xF) + expected::separator_text);
  }
}

#if defined(__x86_64__)
// The C library's directory calls failing as the kernel reports them: a
// seccomp filter installed in the child before it starts the program makes
// one system call fail with one errno. opendir() opens with O_DIRECTORY,
// readdir() is getdents64, stat() is newfstatat with flags 0 (the
// loader's and the program's fstat() pass AT_EMPTY_PATH, so they still
// work).
struct FailingCall {
  const char* what;
  int number;          // system call
  int argument;        // index of the argument tested, or -1
  std::uint32_t mask;  // bits of it that select the call (any of them)
  bool equal;          // the argument must equal `mask` instead
  int error;           // the errno it fails with
};

sock_fprog filter_for(const FailingCall& call, std::vector<sock_filter>& code) {
  code = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, AUDIT_ARCH_X86_64, 1, 0),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, static_cast<std::uint32_t>(call.number), 1, 0),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
  };
  if (call.argument >= 0) {
    // The low half of the argument (little-endian).
    code.push_back(BPF_STMT(BPF_LD | BPF_W | BPF_ABS,
                            static_cast<std::uint32_t>(offsetof(seccomp_data, args) +
                                                       8 * static_cast<unsigned>(call.argument))));
    const std::uint16_t test = call.equal ? BPF_JMP | BPF_JEQ | BPF_K : BPF_JMP | BPF_JSET | BPF_K;
    code.push_back(BPF_JUMP(test, call.mask, 1, 0));
    code.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
  }
  code.push_back(
      BPF_STMT(BPF_RET | BPF_K,
               SECCOMP_RET_ERRNO | (static_cast<std::uint32_t>(call.error) & SECCOMP_RET_DATA)));
  return {static_cast<unsigned short>(code.size()), code.data()};
}

// Runs the program with `args` in `cwd`, `call` failing. A leak check under
// the sanitizers would list /proc through that very call, and wait for ever
// when it fails: it is switched off for these runs.
::Run run_with_failing_call(const FailingCall& call, const std::vector<std::string>& args,
                            const std::string& cwd) {
  std::vector<sock_filter> code;
  sock_fprog program = filter_for(call, code);
  std::vector<std::string> words = hexorium_command();
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  std::string no_leak_check = "ASAN_OPTIONS=detect_leaks=0";
  std::vector<char*> environment{no_leak_check.data()};  // first, so that it wins
  for (char** variable = environ; *variable != nullptr; ++variable)
    environment.push_back(*variable);
  environment.push_back(nullptr);
  int out[2], err[2];
  if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0)
    throw std::runtime_error("pipe failed");
  pid_t pid = fork();
  if (pid == 0) {
    int null_fd = open("/dev/null", O_RDONLY | O_CLOEXEC);
    dup2(null_fd, 0);
    dup2(out[1], 1);
    dup2(err[1], 2);
    if (chdir(cwd.c_str()) != 0 || prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 ||
        prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) != 0)
      _exit(126);
    execve(argv[0], argv.data(), environment.data());
    _exit(127);
  }
  close(out[1]);
  close(err[1]);
  ::Run run;
  drain(out[0], err[0], run.out, run.err);
  run.exit_code = wait_for(pid).exit_code;
  return run;
}

// ENOMEM from opendir, readdir or stat is a lack of memory (exit code 3);
// a directory that cannot be opened for another reason, and an entry that
// cannot be examined, are what the search does not find.
TEST(HostStreams, DirectoryCallsThatFail) {
  TempDir dir;
  ASSERT_EQ(mkdir((dir.path() + "/d").c_str(), 0755), 0);
  dir.write("d/a.bin", "a");
  const std::string no_memory = sjis("メモリが足りません。");
  const std::string not_found = sjis("d/* が見つかりません。\n");
  struct Case {
    FailingCall call;
    int exit_code;
    std::string message;
  };
  const Case cases[] = {
      {{"opendir, ENOMEM", SYS_openat, 2, O_DIRECTORY, false, ENOMEM}, 3, no_memory},
      {{"opendir, EMFILE", SYS_openat, 2, O_DIRECTORY, false, EMFILE}, 0, not_found},
      {{"opendir, EACCES", SYS_openat, 2, O_DIRECTORY, false, EACCES}, 0, not_found},
      {{"readdir, ENOMEM", SYS_getdents64, -1, 0, false, ENOMEM}, 3, no_memory},
      {{"stat, ENOMEM", SYS_newfstatat, 3, 0, true, ENOMEM}, 3, no_memory},
      {{"stat, EACCES", SYS_newfstatat, 3, 0, true, EACCES}, 0, not_found},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.call.what);
    ::Run run = run_with_failing_call(c.call, {"d/*"}, dir.path());
    EXPECT_EQ(run.exit_code, c.exit_code);
    EXPECT_EQ(expected::after_banner(run.err), c.message);
    EXPECT_EQ(run.out, "");
  }
  // Undisturbed, the same run dumps the file.
  ::Run run = run_with_failing_call({"none", SYS_getpid, -1, 0, false, EPERM}, {"d/*"}, dir.path());
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_NE(run.out.find("d/a.bin"), std::string::npos);
}

// A found file whose open fails with ENOMEM is there all the same: a lack
// of memory (exit code 3), as for the dump buffers; any other refusal is a
// file that cannot be opened (exit code 1). The file is opened with exactly
// these flags; the search and the loader open nothing so.
TEST(HostStreams, FileOpenThatFails) {
  TempDir dir;
  dir.write("a.bin", "a");
  const std::uint32_t file_open = O_RDONLY | O_CLOEXEC | O_NONBLOCK;
  struct Case {
    FailingCall call;
    int exit_code;
    std::string message;
  };
  const Case cases[] = {
      {{"open, ENOMEM", SYS_openat, 2, file_open, true, ENOMEM}, 3, sjis("メモリが足りません。")},
      {{"open, EACCES", SYS_openat, 2, file_open, true, EACCES},
       1,
       sjis("a.bin がみつかりません。")},
      {{"open, EMFILE", SYS_openat, 2, file_open, true, EMFILE},
       1,
       sjis("a.bin がみつかりません。")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.call.what);
    ::Run run = run_with_failing_call(c.call, {"a.bin", "a.bin"}, dir.path());
    EXPECT_EQ(run.exit_code, c.exit_code);
    EXPECT_EQ(expected::after_banner(run.err), c.message);
    EXPECT_EQ(run.out, "");
  }
}
#endif

}  // namespace
