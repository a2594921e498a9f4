// The platform layer for Linux: POSIX calls behind platform.h.
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "console_utf8.h"
#include "platform.h"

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

}  // namespace

bool write_stdout_raw(const char* data, std::size_t size) {
  if (!shows_utf8(STDOUT_FILENO)) return write_all(STDOUT_FILENO, data, size);
  TerminalOut out{STDOUT_FILENO};
  put_converted(&out, data, size);
  return finish_terminal(&out);
}

bool write_stdout_pieces(const OutputPiece* pieces, std::size_t count) {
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

// SIGPIPE keeps its default action, so a reader that has gone ends the run
// inside the write; a refusal that returns has another cause.
bool output_reader_gone() {
  return false;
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

// ---- Standard input --------------------------------------------------------

int stdin_redirected() {
  struct stat info;
  if (fstat(STDIN_FILENO, &info) != 0) return -1;
  return S_ISREG(info.st_mode) || S_ISFIFO(info.st_mode) || S_ISSOCK(info.st_mode) ? 1 : 0;
}

namespace {

// A parent may hand over standard input with O_NONBLOCK set (a job runner,
// a script that set it on a shared pipe): "nothing yet" is then an error
// code, and waiting is up to us. The flag belongs to the parent's open file
// too, so it is left as it is.
void wait_until_readable(int fd) {
  pollfd ready = {fd, POLLIN, 0};
  poll(&ready, 1, -1);
}

}  // namespace

StdinRead read_stdin(void* buffer, std::size_t size) {
  char* next = static_cast<char*>(buffer);
  StdinRead result = {0, false};
  // A pipe delivers what its writer has written so far; keep reading until
  // the request is full or the input has really ended.
  while (result.count < size) {
    ssize_t got = read(STDIN_FILENO, next + result.count, size - result.count);
    if (got > 0) {
      result.count += static_cast<std::size_t>(got);
    } else if (got == 0) {
      break;
    } else if (errno == EINTR) {
      continue;
    } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
      wait_until_readable(STDIN_FILENO);
    } else {
      result.failed = true;  // EIO, EBADF, a reset connection: not the end
      break;
    }
  }
  return result;
}

// ---- File search -----------------------------------------------------------

namespace {

// The matches of one search, in plain buffers: every name NUL-terminated in
// one block, and where each begins. Every block comes from allocate_block,
// so that a refusal can be reached anywhere in a search.
struct Search {
  char* directory;  // as typed, "" for the current directory
  std::size_t directory_length;
  char* names;  // the matching names, one after another
  std::size_t names_used;
  std::size_t names_room;
  std::size_t* starts;  // offset of each name in `names`, sorted by name
  std::size_t count;
  std::size_t room;
  std::size_t next;
  char* path;  // directory + the name being checked
  std::size_t path_room;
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

// Grows `*block` (of `*room` bytes, the first `used` of them in use) to hold
// at least `needed`; false, with the block as it was, when the memory is
// refused.
bool make_room(void** block, std::size_t* room, std::size_t used, std::size_t needed) {
  if (needed <= *room) return true;
  std::size_t wanted = *room < 64 ? 64 : *room;
  while (wanted < needed) {
    if (wanted > SIZE_MAX / 2) return false;
    wanted *= 2;
  }
  void* grown = allocate_block(wanted);
  if (grown == nullptr) return false;
  if (used > 0) std::memcpy(grown, *block, used);
  release_block(*block);
  *block = grown;
  *room = wanted;
  return true;
}

bool add_name(Search* search, const char* name) {
  std::size_t length = std::strlen(name) + 1;
  void* names = search->names;
  void* starts = search->starts;
  std::size_t starts_room = search->room * sizeof(std::size_t);
  if (!make_room(&names, &search->names_room, search->names_used, search->names_used + length))
    return false;
  search->names = static_cast<char*>(names);
  if (!make_room(&starts, &starts_room, search->count * sizeof(std::size_t),
                 (search->count + 1) * sizeof(std::size_t)))
    return false;
  search->starts = static_cast<std::size_t*>(starts);
  search->room = starts_room / sizeof(std::size_t);
  std::memcpy(search->names + search->names_used, name, length);
  search->starts[search->count++] = search->names_used;
  search->names_used += length;
  return true;
}

const char* name_at(const Search* search, std::size_t index) {
  return search->names + search->starts[index];
}

// qsort cannot pass the block the offsets point into; one search at a time
// sorts, so it waits here.
const char* names_being_sorted = nullptr;

int compare_names(const void* left, const void* right) {
  return std::strcmp(names_being_sorted + *static_cast<const std::size_t*>(left),
                     names_being_sorted + *static_cast<const std::size_t*>(right));
}

// Directory order is whatever the file system keeps; sorted by name (byte
// order), runs repeat.
void sort_names(Search* search) {
  if (search->count == 0) return;  // and nothing was allocated
  names_being_sorted = search->names;
  std::qsort(search->starts, search->count, sizeof(std::size_t), compare_names);
  names_being_sorted = nullptr;
}

// The C library's directory calls allocate too; their ENOMEM is a lack of
// memory like our own, while any other failure means that the entry or the
// directory cannot be read.
int failed_call_result() {
  return errno == ENOMEM ? search_no_memory : search_none;
}

// Whether `name` in the search's directory is a regular file: search_match
// with its size, search_none, or search_no_memory. stat() follows symbolic
// links, so a link counts as what it points to and a dangling one is not a
// regular file.
int check_regular_file(Search* search, const char* name, std::uint64_t* size) {
  std::size_t length = std::strlen(name) + 1;
  void* path = search->path;
  if (!make_room(&path, &search->path_room, search->directory_length,
                 search->directory_length + length))
    return search_no_memory;
  search->path = static_cast<char*>(path);
  std::memcpy(search->path + search->directory_length, name, length);
  struct stat info;
  if (stat(search->path, &info) != 0) return failed_call_result();
  if (!S_ISREG(info.st_mode)) return search_none;
  *size = static_cast<std::uint64_t>(info.st_size);
  return search_match;
}

int store_match(SearchRecord* record) {
  auto* search = static_cast<Search*>(record->state);
  if (search == nullptr) return search_none;
  // A match may have gone since the directory was listed; skip it.
  while (search->next < search->count) {
    const char* name = name_at(search, search->next++);
    int checked = check_regular_file(search, name, &record->size);
    if (checked == search_match) record->name = name;
    if (checked != search_none) return checked;
  }
  return search_none;
}

// Lists every name in the search's directory that `last` matches:
// search_match, search_none when the directory cannot be opened (missing,
// no permission, no descriptor left), or search_no_memory.
int list_matches(Search* search, const char* last) {
  DIR* directory = opendir(search->directory_length == 0 ? "." : search->directory);
  if (directory == nullptr) return failed_call_result();
  bool dot_names = last[0] == '.';
  int listed = search_match;
  for (;;) {
    errno = 0;  // the only way readdir() tells a failure from the end
    dirent* entry = readdir(directory);
    if (entry == nullptr) {
      // Any other failure ends the listing where it stands, as before.
      if (errno == ENOMEM) listed = search_no_memory;
      break;
    }
    if (entry->d_name[0] == '.' && !dot_names) continue;
    if (matches(last, entry->d_name) && !add_name(search, entry->d_name)) {
      listed = search_no_memory;
      break;
    }
  }
  closedir(directory);
  return listed;
}

}  // namespace

std::size_t directory_part_length(const char* pattern) {
  const char* slash = std::strrchr(pattern, '/');
  return slash == nullptr ? 0 : static_cast<std::size_t>(slash - pattern) + 1;
}

bool absolute_paths_begin_with_slash() {
  return true;
}

int find_first(const char* pattern, SearchRecord* record) {
  auto* search = static_cast<Search*>(allocate_block(sizeof(Search)));
  record->state = search;
  if (search == nullptr) return search_no_memory;
  *search = Search{};
  std::size_t split = directory_part_length(pattern);
  search->directory = static_cast<char*>(allocate_block(split + 1));
  if (search->directory == nullptr) return search_no_memory;
  std::memcpy(search->directory, pattern, split);
  search->directory[split] = '\0';
  search->directory_length = split;
  void* path = nullptr;
  if (!make_room(&path, &search->path_room, 0, split + 1)) return search_no_memory;
  search->path = static_cast<char*>(path);
  std::memcpy(search->path, pattern, split);

  const char* last = pattern + split;
  if (*last == '\0') return search_none;
  if (!has_wild_card(last)) {
    if (!add_name(search, last)) return search_no_memory;
  } else {
    int listed = list_matches(search, last);
    if (listed != search_match) return listed;
    sort_names(search);
  }
  return store_match(record);
}

int find_next(SearchRecord* record) {
  return store_match(record);
}

void find_close(SearchRecord* record) {
  auto* search = static_cast<Search*>(record->state);
  if (search != nullptr) {
    release_block(search->directory);
    release_block(search->names);
    release_block(search->starts);
    release_block(search->path);
    release_block(search);
  }
  record->state = nullptr;
  record->name = nullptr;
}

// ---- File streams ----------------------------------------------------------

// A file read through its descriptor. The buffer saves system calls on
// small reads; a large read gains nothing from it but a second copy of every
// byte, so it goes straight into the caller's memory.
struct FileStream {
  int fd;
  char* buffer;       // the input buffer asked for, or nullptr
  std::size_t room;   // its size
  std::size_t begin;  // the bytes it holds that are not yet read: begin..end
  std::size_t end;
};

namespace {

constexpr std::size_t direct_read_size = 4096;

// One read of the descriptor, retried when a signal interrupts it. 0 at the
// end of the file or when the read fails.
std::size_t read_once(int fd, char* into, std::size_t size) {
  for (;;) {
    ssize_t got = read(fd, into, size);
    if (got >= 0) return static_cast<std::size_t>(got);
    if (errno != EINTR) return 0;
  }
}

std::size_t take_buffered(FileStream* stream, char* into, std::size_t size) {
  std::size_t length = std::min(size, stream->end - stream->begin);
  if (length == 0) return 0;  // and there may be no buffer at all
  std::memcpy(into, stream->buffer + stream->begin, length);
  stream->begin += length;
  return length;
}

}  // namespace

FileStream* open_binary(const char* path) {
  // O_NONBLOCK keeps a FIFO put in place of a found file from hanging the
  // open; only a regular file is read, and on a regular file the flag
  // changes nothing, so it stays.
  int fd = open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return nullptr;
  struct stat info;
  auto* stream = static_cast<FileStream*>(std::malloc(sizeof(FileStream)));
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || stream == nullptr) {
    std::free(stream);
    close(fd);
    return nullptr;
  }
  *stream = FileStream{fd, nullptr, 0, 0, 0};
  return stream;
}

bool set_stream_buffer(FileStream* stream, std::size_t size) {
  std::size_t unread = stream->end - stream->begin;
  if (size == 0 || size < unread) return false;
  char* buffer = static_cast<char*>(std::malloc(size));
  if (buffer == nullptr) return false;
  if (unread > 0) std::memcpy(buffer, stream->buffer + stream->begin, unread);
  std::free(stream->buffer);
  *stream = FileStream{stream->fd, buffer, size, 0, unread};
  return true;
}

bool seek_stream(FileStream* stream, std::uint64_t offset) {
  if (offset > static_cast<std::uint64_t>(INT64_MAX)) return false;
  stream->begin = stream->end = 0;
  return lseek(stream->fd, static_cast<off_t>(offset), SEEK_SET) != -1;
}

std::size_t read_stream(FileStream* stream, void* buffer, std::size_t size) {
  char* into = static_cast<char*>(buffer);
  std::size_t done = take_buffered(stream, into, size);
  while (done < size) {
    std::size_t got;
    if (stream->buffer == nullptr || size - done >= direct_read_size) {
      got = read_once(stream->fd, into + done, size - done);
    } else {
      stream->begin = 0;
      stream->end = read_once(stream->fd, stream->buffer, stream->room);
      got = take_buffered(stream, into + done, size - done);
    }
    if (got == 0) break;  // the end of the file, or a failed read
    done += got;
  }
  return done;
}

void close_stream(FileStream* stream) {
  close(stream->fd);
  std::free(stream->buffer);
  std::free(stream);
}

// ---- Memory and the process ------------------------------------------------

// A test build of this layer brings an allocator of its own, one that can
// refuse any request, to reach every refusal the search can meet.
#ifndef HEXORIUM_OWN_ALLOCATOR
void* allocate_block(std::size_t size) {
  return std::malloc(size);
}

void release_block(void* block) {
  std::free(block);
}
#endif

void exit_process(int code) {
  std::exit(code);
}
