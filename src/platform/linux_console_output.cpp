// Console output on Linux: the dump and the texts through write(2), converted
// to UTF-8 for a terminal that shows it.
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "linux_console_utf8.h"
#include "linux_descriptor_io.h"
#include "platform.h"
#include "terminal_line.h"

namespace {

// Whether a stream shows UTF-8 is decided at its first write and kept: the
// program never changes its locale, and a descriptor does not turn into a
// terminal halfway through a run.
enum class Console { undecided, bytes, utf8 };
Console console_of_fd[3] = {Console::undecided, Console::undecided, Console::undecided};

Utf8Converter converter;
bool converter_tried = false;
bool converter_ready = false;

bool utf8_converter_ready() {
  if (!converter_tried) {
    converter_tried = true;
    converter_ready = open_utf8_converter(&converter, "");
  }
  return converter_ready;
}

bool shows_utf8(int fd) {
  Console& console = console_of_fd[fd];
  if (console == Console::undecided) {
    console = isatty(fd) == 1 && utf8_converter_ready() ? Console::utf8 : Console::bytes;
  }
  return console == Console::utf8;
}

// Room for the largest block of dump text (under 64 KiB) converted whole, so
// that on a terminal too it goes out with one write. Only a longer block,
// one with a very long path, takes more than one.
constexpr std::size_t terminal_buffer_size = utf8_growth * 65536;
char terminal_buffer[terminal_buffer_size];

// Text for a terminal, gathered in terminal_buffer.
struct TerminalOut {
  int fd;
  std::size_t used = 0;
  bool written = true;
};

void flush_terminal(TerminalOut* out) {
  if (out->used == 0) return;
  if (!write_all(out->fd, terminal_buffer, out->used)) out->written = false;
  out->used = 0;
}

void put_converted(TerminalOut* out, const char* data, std::size_t size) {
  while (size > 0 && out->written) {
    std::size_t consumed = 0;
    out->used += convert_cp932_to_utf8(&converter, data, size, terminal_buffer + out->used,
                                       terminal_buffer_size - out->used, &consumed);
    data += consumed;
    size -= consumed;
    if (size > 0) flush_terminal(out);
  }
}

void put_unchanged(TerminalOut* out, const char* data, std::size_t size) {
  while (size > 0 && out->written) {
    std::size_t length = std::min(size, terminal_buffer_size - out->used);
    std::memcpy(terminal_buffer + out->used, data, length);
    out->used += length;
    data += length;
    size -= length;
    if (size > 0) flush_terminal(out);
  }
}

bool finish_terminal(TerminalOut* out) {
  flush_terminal(out);
  return out->written;
}

int descriptor_of(TextStream stream) {
  return stream == TextStream::standard_output ? STDOUT_FILENO : STDERR_FILENO;
}

// Whether what goes to a descriptor shows on the terminal of standard error:
// standard error itself when it is a terminal, standard output when it is
// that same terminal device. Decided at the first write and kept.
enum class Reach { undecided, elsewhere, error_terminal };
Reach reach_of_fd[3] = {Reach::undecided, Reach::undecided, Reach::undecided};

bool same_terminal(int fd, int other) {
  struct stat one, two;
  return isatty(fd) == 1 && isatty(other) == 1 && fstat(fd, &one) == 0 && fstat(other, &two) == 0 &&
         one.st_rdev == two.st_rdev;
}

bool reaches_error_terminal(int fd) {
  Reach& reach = reach_of_fd[fd];
  if (reach == Reach::undecided) {
    bool shows =
        fd == STDERR_FILENO ? isatty(STDERR_FILENO) == 1 : same_terminal(fd, STDERR_FILENO);
    reach = shows ? Reach::error_terminal : Reach::elsewhere;
  }
  return reach == Reach::error_terminal;
}

// The last byte shown on the terminal of standard error was not a line end.
bool terminal_line_open = false;

void note_shown(int fd, const char* data, std::size_t size) {
  if (size > 0 && reaches_error_terminal(fd)) terminal_line_open = data[size - 1] != '\n';
}

// Whether the last refused write of standard output met a pipe without a
// reader.
bool reader_gone = false;

// A parent that ignores SIGPIPE (a job runner, `trap '' PIPE`) leaves the
// reader's going to the write's EPIPE; errno is cleared first, so that a
// refusal that sets none is not taken for it.
bool note_outcome(bool written) {
  reader_gone = !written && errno == EPIPE;
  return written;
}

bool write_dump_text(const char* data, std::size_t size) {
  if (!shows_utf8(STDOUT_FILENO)) return write_all(STDOUT_FILENO, data, size);
  TerminalOut out{STDOUT_FILENO};
  put_converted(&out, data, size);
  return finish_terminal(&out);
}

bool write_dump_pieces(const OutputPiece* pieces, std::size_t count) {
  if (shows_utf8(STDOUT_FILENO)) {
    TerminalOut out{STDOUT_FILENO};
    for (std::size_t i = 0; i < count; ++i) {
      if (pieces[i].is_path) {
        put_unchanged(&out, pieces[i].data, pieces[i].size);
      } else {
        put_converted(&out, pieces[i].data, pieces[i].size);
      }
    }
    return finish_terminal(&out);
  }
  // A line is a handful of pieces; a longer list goes out in batches.
  constexpr std::size_t batch = 16;
  for (std::size_t first = 0; first < count; first += batch) {
    iovec gathered[batch];
    std::size_t length = std::min(batch, count - first);
    for (std::size_t i = 0; i < length; ++i) {
      gathered[i].iov_base = const_cast<char*>(pieces[first + i].data);
      gathered[i].iov_len = pieces[first + i].size;
    }
    if (!write_all_gathered(STDOUT_FILENO, gathered, static_cast<int>(length))) return false;
  }
  return true;
}

bool write_converted_text(int fd, const char* text, std::size_t size) {
  if (!shows_utf8(fd)) return write_all(fd, text, size);
  TerminalOut out{fd};
  put_converted(&out, text, size);
  return finish_terminal(&out);
}

}  // namespace

void end_terminal_line() {
  if (!terminal_line_open) return;
  terminal_line_open = false;
  write_all(STDERR_FILENO, "\n", 1);
}

bool write_stdout_raw(const char* data, std::size_t size) {
  note_shown(STDOUT_FILENO, data, size);
  errno = 0;
  return note_outcome(write_dump_text(data, size));
}

bool write_stdout_pieces(const OutputPiece* pieces, std::size_t count) {
  for (std::size_t i = count; i > 0; --i) {
    if (pieces[i - 1].size == 0) continue;
    note_shown(STDOUT_FILENO, pieces[i - 1].data, pieces[i - 1].size);
    break;
  }
  errno = 0;
  return note_outcome(write_dump_pieces(pieces, count));
}

bool output_reader_gone() {
  return reader_gone;
}

// The texts bypass stdio: its stream drops what a non-blocking descriptor
// does not take at once, and standard output's would hold the usage text
// back until the end. Each text goes out whole, with as many writes as the
// descriptor needs, before the call returns.
bool write_text(TextStream stream, const char* text) {
  int fd = descriptor_of(stream);
  std::size_t size = std::strlen(text);
  note_shown(fd, text, size);
  errno = 0;
  bool written = write_converted_text(fd, text, size);
  // Only standard output's refusals are asked about.
  return stream == TextStream::standard_output ? note_outcome(written) : written;
}

void write_path(TextStream stream, const char* path) {
  int fd = descriptor_of(stream);
  std::size_t size = std::strlen(path);
  note_shown(fd, path, size);
  write_all(fd, path, size);
}
