// The platform layer for Linux: POSIX calls behind platform.h.
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "console_utf8.h"
#include "platform.h"
#include "stdio_file_stream.h"

// ---- Console output -------------------------------------------------------

namespace {

// Waits until a descriptor that was handed to us in non-blocking mode takes
// more, instead of dropping the rest of a block.
void wait_until_writable(int fd) {
  pollfd ready = {fd, POLLOUT, 0};
  poll(&ready, 1, -1);
}

// A partial write is continued and an interrupted one retried, so the whole
// block goes out.
bool write_all(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    ssize_t written = write(fd, data, size);
    if (written > 0) {
      data += written;
      size -= static_cast<std::size_t>(written);
    } else if (written < 0 && errno == EINTR) {
      continue;
    } else if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      wait_until_writable(fd);
    } else {
      return false;
    }
  }
  return true;
}

// Moves `*pieces` past the `written` bytes that went out, past pieces that
// are empty too.
void skip_written(iovec** pieces, int* count, std::size_t written) {
  while (*count > 0 && written >= (*pieces)->iov_len) {
    written -= (*pieces)->iov_len;
    ++*pieces;
    --*count;
  }
  if (*count > 0) {
    (*pieces)->iov_base = static_cast<char*>((*pieces)->iov_base) + written;
    (*pieces)->iov_len -= written;
  }
}

bool write_all_gathered(int fd, iovec* pieces, int count) {
  skip_written(&pieces, &count, 0);
  while (count > 0) {
    ssize_t written = writev(fd, pieces, count);
    if (written > 0) {
      skip_written(&pieces, &count, static_cast<std::size_t>(written));
    } else if (written < 0 && errno == EINTR) {
      continue;
    } else if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      wait_until_writable(fd);
    } else {
      return false;
    }
  }
  return true;
}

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

// Text for a terminal, gathered in terminal_buffer: to a descriptor, or
// through a stdio stream when `file` is set.
struct TerminalOut {
  int fd;
  std::FILE* file;
  std::size_t used = 0;
  bool written = true;
};

void flush_terminal(TerminalOut* out) {
  if (out->used == 0) return;
  if (out->file != nullptr) {
    std::fwrite(terminal_buffer, 1, out->used, out->file);
  } else if (!write_all(out->fd, terminal_buffer, out->used)) {
    out->written = false;
  }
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

std::FILE* stdio_stream(TextStream stream) {
  return stream == TextStream::standard_output ? stdout : stderr;
}

int descriptor_of(TextStream stream) {
  return stream == TextStream::standard_output ? STDOUT_FILENO : STDERR_FILENO;
}

}  // namespace

bool write_stdout_raw(const char* data, std::size_t size) {
  if (!shows_utf8(STDOUT_FILENO)) return write_all(STDOUT_FILENO, data, size);
  TerminalOut out{STDOUT_FILENO, nullptr};
  put_converted(&out, data, size);
  return finish_terminal(&out);
}

bool write_stdout_pieces(const OutputPiece* pieces, std::size_t count) {
  if (shows_utf8(STDOUT_FILENO)) {
    TerminalOut out{STDOUT_FILENO, nullptr};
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

void write_text(TextStream stream, const char* text) {
  std::FILE* file = stdio_stream(stream);
  int fd = descriptor_of(stream);
  if (!shows_utf8(fd)) {
    std::fputs(text, file);
    return;
  }
  TerminalOut out{fd, file};
  put_converted(&out, text, std::strlen(text));
  finish_terminal(&out);
}

void write_path(TextStream stream, const char* path) {
  std::fputs(path, stdio_stream(stream));
}

// ---- Standard input --------------------------------------------------------

int stdin_redirected() {
  struct stat info;
  if (fstat(STDIN_FILENO, &info) != 0) return -1;
  return S_ISREG(info.st_mode) || S_ISFIFO(info.st_mode) || S_ISSOCK(info.st_mode) ? 1 : 0;
}

std::size_t read_stdin(void* buffer, std::size_t size) {
  char* next = static_cast<char*>(buffer);
  std::size_t done = 0;
  // A pipe delivers what its writer has written so far; keep reading until
  // the request is full or the input has really ended.
  while (done < size) {
    ssize_t got = read(STDIN_FILENO, next + done, size - done);
    if (got > 0) {
      done += static_cast<std::size_t>(got);
    } else if (got < 0 && errno == EINTR) {
      continue;
    } else {
      break;
    }
  }
  return done;
}

// ---- File search -----------------------------------------------------------

namespace {

struct Search {
  std::string directory;           // as typed, "" for the current directory
  std::vector<std::string> names;  // the matches, sorted
  std::size_t next = 0;
  std::uint64_t size = 0;
};

bool has_wild_card(const char* text) {
  return std::strpbrk(text, "*?") != nullptr;
}

// Length of the character that begins at `text`: a well-formed UTF-8
// sequence counts as one, so "?" stands for one character of a UTF-8 name;
// any other byte stands for itself.
std::size_t character_length(const unsigned char* text) {
  unsigned char lead = text[0];
  std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
  for (std::size_t i = 1; i < length; ++i) {
    if ((text[i] & 0xC0) != 0x80) return 1;
  }
  return length;
}

// "*" matches any run of characters, "?" exactly one; everything else
// matches itself, case-sensitively. Iterative, with one backtrack point, so
// long names with many stars cannot make it slow.
bool matches(const char* pattern, const char* name) {
  const char* star = nullptr;
  const char* resume = nullptr;
  while (*name != '\0') {
    if (*pattern == '*') {
      star = pattern++;
      resume = name;
    } else if (*pattern == '?') {
      ++pattern;
      name += character_length(reinterpret_cast<const unsigned char*>(name));
    } else if (*pattern == *name) {
      ++pattern;
      ++name;
    } else if (star != nullptr) {
      pattern = star + 1;
      resume += character_length(reinterpret_cast<const unsigned char*>(resume));
      name = resume;
    } else {
      return false;
    }
  }
  while (*pattern == '*') ++pattern;
  return *pattern == '\0';
}

// stat() follows symbolic links, so a link counts as what it points to and a
// dangling one is not a regular file.
bool regular_file(const std::string& path, std::uint64_t* size) {
  struct stat info;
  if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
  *size = static_cast<std::uint64_t>(info.st_size);
  return true;
}

std::string path_in(const std::string& directory, const std::string& name) {
  return directory + name;
}

int store_match(SearchRecord* record) {
  auto* search = static_cast<Search*>(record->state);
  if (search == nullptr) return 1;
  // A match may have gone since the directory was listed; skip it.
  while (search->next < search->names.size()) {
    const std::string& name = search->names[search->next++];
    if (regular_file(path_in(search->directory, name), &search->size)) {
      record->name = name.c_str();
      record->size = search->size;
      return 0;
    }
  }
  return 1;
}

}  // namespace

std::size_t directory_part_length(const char* pattern) {
  const char* slash = std::strrchr(pattern, '/');
  return slash == nullptr ? 0 : static_cast<std::size_t>(slash - pattern) + 1;
}

int find_first(const char* pattern, SearchRecord* record) {
  auto* search = new Search;
  record->state = search;
  std::size_t split = directory_part_length(pattern);
  search->directory.assign(pattern, split);
  const char* last = pattern + split;
  if (*last == '\0') return 1;

  if (!has_wild_card(last)) {
    search->names.emplace_back(last);
    return store_match(record);
  }
  DIR* directory = opendir(search->directory.empty() ? "." : search->directory.c_str());
  if (directory == nullptr) return 1;
  bool dot_names = last[0] == '.';
  while (dirent* entry = readdir(directory)) {
    if (entry->d_name[0] == '.' && !dot_names) continue;
    if (matches(last, entry->d_name)) search->names.emplace_back(entry->d_name);
  }
  closedir(directory);
  // Directory order is whatever the file system keeps; sort by name so that
  // runs repeat.
  std::sort(search->names.begin(), search->names.end());
  return store_match(record);
}

int find_next(SearchRecord* record) {
  return store_match(record);
}

void find_close(SearchRecord* record) {
  delete static_cast<Search*>(record->state);
  record->state = nullptr;
  record->name = nullptr;
}

// ---- File streams ----------------------------------------------------------

FileStream* open_binary(const char* path) {
  // O_NONBLOCK keeps a FIFO put in place of a found file from hanging the
  // open; only a regular file is read, and on a regular file the flag
  // changes nothing, so it stays.
  int fd = open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return nullptr;
  struct stat info;
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    close(fd);
    return nullptr;
  }
  std::FILE* file = fdopen(fd, "rb");
  if (file == nullptr) {
    close(fd);
    return nullptr;
  }
  return adopt_stdio_file(file);
}

bool seek_stream(FileStream* stream, std::uint64_t offset) {
  return fseeko(stream->file, static_cast<off_t>(offset), SEEK_SET) == 0;
}

// ---- Memory and the process ------------------------------------------------

void* allocate_block(std::size_t size) {
  return std::malloc(size);
}

void release_block(void* block) {
  std::free(block);
}

void exit_process(int code) {
  std::exit(code);
}
