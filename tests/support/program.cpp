/*
 * Runs the built program as a child process and collects its output, exit code and signal.
 * run_wrapped() prepares the three standard descriptors and spawn_program() starts the child; then
 * a thread feeds its input while drain() empties both output pipes, and wait_for() reaps it last.
 * Waiting before draining could hang, since a child blocked on a full pipe never ends. Temporary
 * directories and the display width of text are handled here as well.
 */
#include "program.h"
#include "child_process.h"

#include <fcntl.h>
#include <locale.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <wchar.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <thread>

extern char** environ;

const char* hexorium_binary() {
  return HEXORIUM_BINARY;
}

// With an emulator, that is the word to be started and the program becomes its first argument.
std::vector<std::string> hexorium_command() {
#ifdef HEXORIUM_EMULATOR
  return {HEXORIUM_EMULATOR, hexorium_binary()};
#else
  return {hexorium_binary()};
#endif
}

// Takes over both descriptors and closes each at its end of data. A negative err_fd means there is
// only one stream; `bite` limits a single read and must be at least 1, since a read into no room
// returns 0 and would pass for the end.
void drain(int out_fd, int err_fd, std::string& out, std::string& err, std::size_t bite,
           unsigned pause_us) {
  // poll() skips entries with a negative descriptor, so a finished stream stays in the array as
  // -1.
  pollfd fds[2] = {{out_fd, POLLIN, 0}, {err_fd, POLLIN, 0}};
  int open_count = err_fd < 0 ? 1 : 2;
  std::vector<char> room(std::min<std::size_t>(bite, 65536));
  char* buffer = room.data();
  while (open_count > 0) {
    if (poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      throw std::runtime_error("poll failed");
    }
    for (int i = 0; i < 2; ++i) {
      // A writer that has gone may raise POLLHUP without POLLIN; read() then returns 0, which ends
      // the stream.
      if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      ssize_t got = read(fds[i].fd, buffer, room.size());
      if (got > 0) {
        (i == 0 ? out : err).append(buffer, static_cast<std::size_t>(got));
      } else if (got == 0 || errno != EINTR) {
        close(fds[i].fd);
        fds[i].fd = -1;
        --open_count;
      }
    }
    if (pause_us != 0) std::this_thread::sleep_for(std::chrono::microseconds(pause_us));
  }
}

namespace {

// A stream socket whose peer closes while data it was sent lies unread
// resets the connection: the program's next read fails with ECONNRESET,
// after the bytes that had arrived. The harness's end is `feeder`; the
// unread byte goes the other way before the program starts.
void unread_byte_for_the_feeder(int program_end) {
  if (write(program_end, "u", 1) != 1) throw std::runtime_error("socket write failed");
}

void feed(int fd, std::string data, std::size_t piece, unsigned pause_ms) {
  std::size_t done = 0;
  // A piece of 0 sends everything in one write; otherwise 10 bytes in pieces of 4 go out as 4, 4
  // and 2.
  if (piece == 0) piece = data.size();
  while (done < data.size()) {
    std::size_t n = std::min(piece, data.size() - done);
    ssize_t put = write(fd, data.data() + done, n);
    if (put < 0) {
      if (errno == EINTR) continue;
      break;  // the program stopped reading
    }
    // A write may take fewer bytes than offered, so progress follows `put`, not `n`.
    done += static_cast<std::size_t>(put);
    if (pause_ms != 0) std::this_thread::sleep_for(std::chrono::milliseconds(pause_ms));
  }
  // On a pipe this close is the end of input the program waits for; on the socket it triggers the
  // reset.
  close(fd);
}

}  // namespace

pid_t spawn_program(const std::vector<std::string>& words,
                    const posix_spawn_file_actions_t* actions) {
  // An ignored signal stays ignored across exec, and run_wrapped() ignores SIGPIPE in the harness,
  // so the child needs it set back explicitly.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);

  // argv wants writable strings. The pointers are taken once all copies exist, because a growing
  // vector would move short strings and leave earlier pointers dangling.
  std::vector<std::string> copies = words;
  std::vector<char*> argv;
  for (auto& word : copies) argv.push_back(word.data());
  argv.push_back(nullptr);

  pid_t pid = -1;
  const int failed = posix_spawnp(&pid, argv[0], actions, &attributes, argv.data(), environ);
  posix_spawnattr_destroy(&attributes);
  return failed == 0 ? pid : -1;
}

Ended wait_for(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // An exit with code 3 gives 3 and signal 0; death by SIGKILL gives -1 and signal 9.
  Ended ended;
  if (WIFEXITED(status)) ended.exit_code = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) ended.signal = WTERMSIG(status);
  return ended;
}

namespace {

// The run of run_hexorium, with the program started through `wrapper` (a
// command found on PATH that runs the rest of its arguments) when given.
Run run_wrapped(const std::vector<std::string>& wrapper, const std::vector<std::string>& args,
                const Stdin& in, const std::string& cwd, const std::string& stdout_path) {
  // Holds for the whole test process from here on; a write to a closed pipe then fails with EPIPE,
  // which ends feed().
  signal(SIGPIPE, SIG_IGN);  // our feeder must survive a program that stops reading
  int out_pipe[2], err_pipe[2], in_pipe[2] = {-1, -1};
  // Close-on-exec leaves the child only the copies made for 0, 1 and 2. Had it inherited the write
  // end of its own input pipe, it would never see the end of input.
  if (pipe2(out_pipe, O_CLOEXEC) != 0 || pipe2(err_pipe, O_CLOEXEC) != 0)
    throw std::runtime_error("pipe failed");

  int in_fd = -1;
  std::string in_file;
  if (in.kind == Stdin::dev_null) {
    in_fd = open("/dev/null", O_RDONLY | O_CLOEXEC);
  } else if (in.kind == Stdin::file || in.kind == Stdin::write_only) {
    char name[] = "/tmp/hexorium-stdin-XXXXXX";
    int fd = mkstemp(name);
    in_file = name;
    if (fd < 0 || write(fd, in.bytes.data(), in.bytes.size()) != ssize_t(in.bytes.size()))
      throw std::runtime_error("cannot write stdin file");
    if (in.kind == Stdin::file) {
      // Writing left the offset at the end, where the program would read nothing.
      lseek(fd, 0, SEEK_SET);
      in_fd = fd;
    } else {
      close(fd);
      in_fd = open(name, O_WRONLY | O_APPEND | O_CLOEXEC);  // as the shell's 0>>file
    }
  } else if (in.kind == Stdin::pipe) {
    if (pipe2(in_pipe, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    // The flag belongs to the open pipe end, not to the descriptor number, so it carries over to
    // the child's descriptor 0.
    if (in.nonblocking) fcntl(in_pipe[0], F_SETFL, fcntl(in_pipe[0], F_GETFL) | O_NONBLOCK);
    in_fd = in_pipe[0];
  } else if (in.kind == Stdin::reset_socket) {
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, in_pipe) != 0)
      throw std::runtime_error("socketpair failed");
    // Slot 0 is the program's end and slot 1 the feeder's, as with a pipe, so the code below
    // treats both alike.
    in_fd = in_pipe[0];
    unread_byte_for_the_feeder(in_fd);
  }
  int out_fd = out_pipe[1];
  // Output then goes to the file and run.out stays empty. The file is opened in the harness, so a
  // relative path does not depend on `cwd`.
  if (!stdout_path.empty()) {
    out_fd = open(stdout_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (out_fd < 0) throw std::runtime_error("cannot open " + stdout_path);
  }

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (in.kind == Stdin::closed) {
    posix_spawn_file_actions_addclose(&actions, 0);
  } else {
    // dup2 onto another number clears close-on-exec on the copy, which is why descriptor 0
    // survives the exec.
    posix_spawn_file_actions_adddup2(&actions, in_fd, 0);
  }
  posix_spawn_file_actions_adddup2(&actions, out_fd, 1);
  posix_spawn_file_actions_adddup2(&actions, err_pipe[1], 2);
  if (!cwd.empty()) posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());

  std::vector<std::string> words = wrapper;
  for (const std::string& word : hexorium_command()) words.push_back(word);
  words.insert(words.end(), args.begin(), args.end());
  const pid_t pid = spawn_program(words, &actions);
  posix_spawn_file_actions_destroy(&actions);
  if (pid < 0) throw std::runtime_error("cannot start " + words[0]);

  // drain() sees the end of a pipe only when its last write end is closed, the harness's own
  // included.
  close(out_pipe[1]);
  close(err_pipe[1]);
  if (out_fd != out_pipe[1]) close(out_fd);
  if (in_fd >= 0) close(in_fd);
  // A separate thread, because writing a large input here could block while the program is itself
  // blocked on output nobody reads.
  std::thread feeder;
  if (in.kind == Stdin::pipe || in.kind == Stdin::reset_socket)
    feeder = std::thread(feed, in_pipe[1], in.bytes, in.piece, in.pause_ms);

  Run run;
  drain(out_pipe[0], err_pipe[0], run.out, run.err);
  if (feeder.joinable()) feeder.join();
  const Ended ended = wait_for(pid);
  run.exit_code = ended.exit_code;
  run.signal = ended.signal;
  if (!in_file.empty()) unlink(in_file.c_str());
  return run;
}

}  // namespace

Run run_hexorium(const std::vector<std::string>& args, const Stdin& in, const std::string& cwd,
                 const std::string& stdout_path) {
  return run_wrapped({}, args, in, cwd, stdout_path);
}

Run run_hexorium_under(const std::vector<std::string>& wrapper,
                       const std::vector<std::string>& args, const std::string& cwd) {
  return run_wrapped(wrapper, args, Stdin::none(), cwd, "");
}

TempDir::TempDir() {
  // mkdtemp() replaces the six X in place, so afterwards this string is the real path.
  std::string pattern = (std::filesystem::temp_directory_path() / "hexorium-test-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ignored;
  // Tests may leave a directory without permissions behind; give them back first.
  for (auto& entry : std::filesystem::recursive_directory_iterator(
           path_, std::filesystem::directory_options::skip_permission_denied, ignored)) {
    // A directory is visited before the iterator enters it, so the new mode already applies when
    // its contents are listed.
    chmod(entry.path().c_str(), 0700);
  }
  std::filesystem::remove_all(path_, ignored);
}

// Returns the full path. An existing file is emptied first, and empty content leaves an empty
// file.
std::string TempDir::write(const std::string& name, std::string_view content) const {
  std::string full = path_ + "/" + name;
  int fd = open(full.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) throw std::runtime_error("cannot create " + full);
  std::size_t done = 0;
  while (done < content.size()) {
    // The qualifier is needed: inside the class, plain `write` would name this method.
    ssize_t put = ::write(fd, content.data() + done, content.size() - done);
    if (put <= 0) throw std::runtime_error("cannot write " + full);
    done += static_cast<std::size_t>(put);
  }
  close(fd);
  return full;
}

// Counts terminal columns, not bytes or characters: "あa" gives 3. Invalid UTF-8 gives -1, as does
// a character without a width, such as a line break.
int cells(const std::string& utf8) {
  locale_t utf8_locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
  // Conversion and widths depend on the locale; uselocale() switches it for this thread only, and
  // it is restored before the new one is freed.
  locale_t saved = uselocale(utf8_locale);
  // No character takes less than one byte, so this always has room for the terminator.
  std::wstring wide(utf8.size() + 1, L'\0');
  std::size_t length = mbstowcs(wide.data(), utf8.c_str(), wide.size());
  int width = length == static_cast<std::size_t>(-1) ? -1 : wcswidth(wide.c_str(), length);
  uselocale(saved);
  freelocale(utf8_locale);
  return width;
}
