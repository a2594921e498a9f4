// Console output on Linux: the dump and the texts through write(2), converted
// to UTF-8 for a terminal that shows it.
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "linux_console_utf8.h"
#include "linux_descriptor_io.h"
#include "platform.h"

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

// Whether the last refused write of dump text met a pipe without a reader.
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

}  // namespace

bool write_stdout_raw(const char* data, std::size_t size) {
  errno = 0;
  return note_outcome(write_dump_text(data, size));
}

bool write_stdout_pieces(const OutputPiece* pieces, std::size_t count) {
  errno = 0;
  return note_outcome(write_dump_pieces(pieces, count));
}

bool output_reader_gone() {
  return reader_gone;
}

// The texts bypass stdio: its stream drops what a non-blocking descriptor
// does not take at once, and standard output's would hold the usage text
// back until the end. Each text goes out whole, with as many writes as the
// descriptor needs, before the call returns. A text that cannot be written
// has nowhere else to be reported, so the outcome is not examined.
void write_text(TextStream stream, const char* text) {
  int fd = descriptor_of(stream);
  if (!shows_utf8(fd)) {
    write_all(fd, text, std::strlen(text));
    return;
  }
  TerminalOut out{fd};
  put_converted(&out, text, std::strlen(text));
  finish_terminal(&out);
}

void write_path(TextStream stream, const char* path) {
  write_all(descriptor_of(stream), path, std::strlen(path));
}
