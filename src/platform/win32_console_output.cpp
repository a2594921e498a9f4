// Console output for Windows: the dump and the texts go out with the
// system's own writes, as bytes to a file or a pipe, converted to UTF-16 for
// a console (console_cells.h), one cell for every byte.
#include <windows.h>

#include <algorithm>
#include <cstring>

#include "console_cells.h"
#include "platform.h"
#include "terminal_line.h"
#include "win32_handles.h"
#include "win32_paths.h"

namespace {

constexpr int stdout_fd = 1;
constexpr int stderr_fd = 2;

// Whether a stream is a console is decided at its first write and kept: a
// handle does not turn into a console halfway through a run.
enum class Shows { undecided, bytes, console };
Shows shows_of_fd[3] = {Shows::undecided, Shows::undecided, Shows::undecided};

bool is_console(int fd) {
  Shows& shows = shows_of_fd[fd];
  if (shows == Shows::undecided) {
    DWORD mode = 0;
    shows = GetConsoleMode(handle_of(fd), &mode) ? Shows::console : Shows::bytes;
  }
  return shows == Shows::console;
}

bool reader_gone = false;

// The codes a pipe whose reader has gone refuses a write with: they differ
// with whether the reader closed before or during the write, and Wine
// gives the third for a host pipe whose reader closed.
bool is_reader_gone(DWORD error) {
  return error == ERROR_NO_DATA || error == ERROR_BROKEN_PIPE || error == ERROR_PIPE_NOT_CONNECTED;
}

// A short write is continued, so the whole block goes out.
bool write_all(HANDLE handle, const char* data, std::size_t size) {
  while (size > 0) {
    DWORD piece = static_cast<DWORD>(std::min<std::size_t>(size, 1u << 30));
    DWORD written = 0;
    if (!WriteFile(handle, data, piece, &written, nullptr) || written == 0) {
      reader_gone = is_reader_gone(GetLastError());
      return false;
    }
    data += written;
    size -= written;
  }
  return true;
}

// The last unit shown on the console was not a line end. A process has one
// console, so both standard streams show there when both are consoles.
bool console_line_open = false;

bool write_all_console(HANDLE handle, const wchar_t* text, std::size_t units) {
  if (units > 0) console_line_open = text[units - 1] != L'\n';
  while (units > 0) {
    DWORD piece = static_cast<DWORD>(std::min<std::size_t>(units, 1u << 20));
    DWORD written = 0;
    if (!WriteConsoleW(handle, text, piece, &written, nullptr) || written == 0) return false;
    text += written;
    units -= written;
  }
  return true;
}

// Room for the largest block of dump text (under 64 KiB), so that a line
// made of pieces still goes out with one write; only a longer block, one
// with a very long path, takes more than one. A console takes the block as
// UTF-16, at most one unit for every byte.
constexpr std::size_t block_room = 65536 + 2;
char gathered[block_room];
wchar_t gathered_wide[block_room];

// A block gathered for one write: bytes for a file or a pipe, UTF-16 for a
// console. Program text and paths each go in in their own way.
struct BlockOut {
  HANDLE handle;
  bool console;
  bool text_stream;  // a LF of the program's text goes out as CR LF
  std::size_t used = 0;
  bool written = true;
};

void flush_block(BlockOut* out) {
  if (out->used == 0 || !out->written) return;
  out->written = out->console ? write_all_console(out->handle, gathered_wide, out->used)
                              : write_all(out->handle, gathered, out->used);
  out->used = 0;
}

// Room for at least `need` more units or bytes.
void make_room(BlockOut* out, std::size_t need) {
  if (block_room - out->used < need) flush_block(out);
}

void put_line_end(BlockOut* out) {
  make_room(out, 2);
  if (out->console) {
    gathered_wide[out->used++] = L'\r';
    gathered_wide[out->used++] = L'\n';
  } else {
    gathered[out->used++] = '\r';
    gathered[out->used++] = '\n';
  }
}

// A LF of a text stream goes out as CR LF, as the C runtime's stream would
// write it. A piece of dump text is never split unless it is larger than
// any block the program writes, so no pair is cut in two.
void put_text(BlockOut* out, const char* data, std::size_t size) {
  while (size > 0 && out->written) {
    const char* lf =
        out->text_stream ? static_cast<const char*>(std::memchr(data, '\n', size)) : nullptr;
    std::size_t line = lf != nullptr ? static_cast<std::size_t>(lf - data) : size;
    std::size_t length = std::min(line, block_room - 2);
    make_room(out, length);
    if (out->console) {
      out->used += convert_cp932_to_utf16(data, length,
                                          reinterpret_cast<char16_t*>(gathered_wide + out->used));
    } else {
      std::memcpy(gathered + out->used, data, length);
      out->used += length;
    }
    data += length;
    size -= length;
    if (length == line && lf != nullptr) {
      put_line_end(out);
      ++data;
      --size;
    }
  }
}

void put_path(BlockOut* out, const char* data, std::size_t size) {
  while (size > 0 && out->written) {
    make_room(out, 4);
    std::size_t consumed = 0;
    if (out->console) {
      out->used +=
          utf16_of_utf8(data, size, gathered_wide + out->used, block_room - out->used, &consumed);
    } else {
      out->used +=
          cp932_of_path(data, size, gathered + out->used, block_room - out->used, &consumed);
    }
    data += consumed;
    size -= consumed;
    if (size > 0) flush_block(out);
  }
}

bool finish_block(BlockOut* out) {
  flush_block(out);
  return out->written;
}

// The dump text goes out with the system's own write, so that the reason of
// a refusal can be told.
BlockOut dump_text_out() {
  reader_gone = false;
  return BlockOut{handle_of(stdout_fd), is_console(stdout_fd), false};
}

}  // namespace

bool write_stdout_raw(const char* data, std::size_t size) {
  BlockOut out = dump_text_out();
  if (!out.console) return write_all(out.handle, data, size);
  put_text(&out, data, size);
  return finish_block(&out);
}

bool write_stdout_pieces(const OutputPiece* pieces, std::size_t count) {
  BlockOut out = dump_text_out();
  for (std::size_t i = 0; i < count; ++i) {
    if (pieces[i].is_path) {
      put_path(&out, pieces[i].data, pieces[i].size);
    } else {
      put_text(&out, pieces[i].data, pieces[i].size);
    }
  }
  return finish_block(&out);
}

bool output_reader_gone() {
  return reader_gone;
}

namespace {

int descriptor_of(TextStream stream) {
  return stream == TextStream::standard_output ? stdout_fd : stderr_fd;
}

// The texts bypass the C runtime's streams, which hold standard error in a
// full buffer when it is a file or a pipe: a message would arrive only at
// the end, after the dump, and be lost with a killed process. Each goes out
// with the system's write when printed, its LF as the CR LF that the
// stream would have written, converted for a console. Returns whether the
// text went out; most callers have nowhere to report a refusal.
bool write_stream_text(TextStream stream, const char* text, bool is_path) {
  int fd = descriptor_of(stream);
  BlockOut out{handle_of(fd), is_console(fd), true};
  if (is_path) {
    put_path(&out, text, std::strlen(text));
  } else {
    put_text(&out, text, std::strlen(text));
  }
  return finish_block(&out);
}

}  // namespace

// A refusal of standard output is asked about by the caller: its reason
// starts unknown, so that an earlier refusal cannot be taken for it.
bool write_text(TextStream stream, const char* text) {
  if (stream == TextStream::standard_output) reader_gone = false;
  return write_stream_text(stream, text, false);
}

void write_path(TextStream stream, const char* path) {
  write_stream_text(stream, path, true);
}

void end_terminal_line() {
  if (!console_line_open || !is_console(stderr_fd)) return;
  console_line_open = false;
  write_all_console(handle_of(stderr_fd), L"\r\n", 2);
}
