// Running the built hexorium binary as a user's shell would, and the helpers
// that end-to-end tests need around it.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

// Where standard input of the run comes from.
struct Stdin {
  enum Kind {
    dev_null,      // a character device: not redirected
    file,          // a regular file holding `bytes`
    pipe,          // a pipe fed with `bytes`, `piece` bytes at a time
    closed,        // descriptor 0 closed
    write_only,    // a file holding `bytes`, opened for writing only
    reset_socket,  // Linux: a stream socket fed like the pipe, then reset by its peer
  };
  Kind kind = dev_null;
  std::string bytes;
  std::size_t piece = 0;     // 0: all at once
  unsigned pause_ms = 0;     // between pieces
  bool nonblocking = false;  // Linux: the pipe's read end has O_NONBLOCK set

  static Stdin none() { return {}; }
  static Stdin from_file(std::string bytes) { return {file, std::move(bytes)}; }
  static Stdin from_pipe(std::string bytes, std::size_t piece = 0, unsigned pause_ms = 0) {
    return {pipe, std::move(bytes), piece, pause_ms};
  }
  // As a parent that set O_NONBLOCK on the pipe it hands over.
  static Stdin from_nonblocking_pipe(std::string bytes, std::size_t piece, unsigned pause_ms) {
    return {pipe, std::move(bytes), piece, pause_ms, true};
  }
  static Stdin write_only_file(std::string bytes) { return {write_only, std::move(bytes)}; }
  static Stdin from_reset_socket(std::string bytes, std::size_t piece, unsigned pause_ms) {
    return {reset_socket, std::move(bytes), piece, pause_ms};
  }
};

struct Run {
  std::string out;
  std::string err;
  int exit_code = -1;  // -1 when the program died of a signal
  int signal = 0;
};

// Runs hexorium with `args` in directory `cwd` (empty: the current one).
// `stdout_path`, when given, receives standard output instead of the capture.
Run run_hexorium(const std::vector<std::string>& args, const Stdin& in = Stdin::none(),
                 const std::string& cwd = "", const std::string& stdout_path = "");

#ifndef _WIN32
// Reads two pipes (`err_fd` -1: one) into `out` and `err` until both are
// closed, at most `bite` bytes a read, waiting `pause_us` microseconds
// after each round: a slow reader.
void drain(int out_fd, int err_fd, std::string& out, std::string& err, std::size_t bite = 65536,
           unsigned pause_us = 0);

// Runs hexorium through `wrapper`, a command on PATH that starts the rest of
// its arguments (prlimit, setpriv), with standard input /dev/null.
Run run_hexorium_under(const std::vector<std::string>& wrapper,
                       const std::vector<std::string>& args, const std::string& cwd);
#endif

// Path of the binary under test. A Linux test starts it with
// hexorium_command(), which a cross build's emulator needs.
const char* hexorium_binary();

// The words that start the binary under test: its path, after the emulator
// (qemu-user) that runs it in a cross build.
std::vector<std::string> hexorium_command();

// The host the tests run on, for the rows and columns of a table that the
// hosts answer differently: Windows' text streams translate, its file search
// keeps to attribute rules and ignores case, and its paths take backslashes.
#ifdef _WIN32
inline constexpr bool windows_host = true;
#else
inline constexpr bool windows_host = false;
#endif

// What a text stream puts out for `text` on this host: the messages and the
// usage text. On Windows every LF becomes CR LF; Linux writes it unchanged.
inline std::string text_stream_bytes(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c == '\n' && windows_host) out += '\r';
    out += c;
  }
  return out;
}

// A `stdout_path` that takes no byte: every write to it fails, as on a full
// disk. Linux has /dev/full; on Windows the harness hands the program the NUL
// device opened for reading only.
inline constexpr const char* failing_stdout_path = windows_host ? "NUL (read-only)" : "/dev/full";

// A fresh directory under the system's temporary directory, removed with
// everything in it when the object goes.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  // Writes `bytes` to `name` inside the directory; returns the full path.
  std::string write(const std::string& name, std::string_view bytes) const;

 private:
  std::string path_;
};

// The bytes of the file at `path` (an ASCII path), "" when there is none.
inline std::string file_content(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  std::string text;
  if (file == nullptr) return text;
  char buffer[4096];
  for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, file)) > 0;)
    text.append(buffer, got);
  std::fclose(file);
  return text;
}

#ifdef _WIN32
// The names the system itself lists for `pattern`, in its order, without
// what attribute 0 excludes (directories, hidden and system files).
std::vector<std::string> listed_by_the_system(const std::string& pattern);
// Gives the file or directory at `path` the attributes (FILE_ATTRIBUTE_*).
void set_attributes(const std::string& path, unsigned long attributes);

// The harness takes arguments, names and paths in UTF-8, as the tests are
// written; these convert them for the system's UTF-16 calls and back.
std::wstring wide(const std::string& utf8);
std::string utf8(const std::wstring& text);
#else
// Cells a UTF-8 terminal gives `utf8`, as the C library's wcswidth counts
// them; -1 when some character has no width.
int cells(const std::string& utf8);
#endif
