// The platform layer for Windows: the C runtime's low-level I/O, its text
// streams and its file search behind platform.h.
//
// The console itself needs no conversion here: a console set to code page
// 932 shows the program's CP932 text as it is.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform.h"
#include "stdio_file_stream.h"

// The C runtime of mingw-w64 would expand wild cards in the arguments before
// main; the program's own file search does that, with its own rules (only
// ordinary files match, the order is the search's), so it is switched off.
extern "C" {
int _dowildcard = 0;
}

// ---- Console output -------------------------------------------------------

namespace {

constexpr int stdout_fd = 1;

// The C runtime translates LF into CR LF in _write itself for a descriptor in
// text mode, so dump text, which carries its own CR LF, goes out with the
// descriptor in binary mode, and the text stream's writes with it back in
// text mode. What the stream holds is flushed first, while the descriptor is
// still in the mode it was written for.
void stdout_to_binary() {
  std::fflush(stdout);
  _setmode(stdout_fd, _O_BINARY);
}

// A short write is continued, so the whole block goes out.
bool write_all(const char* data, std::size_t size) {
  while (size > 0) {
    unsigned int piece = static_cast<unsigned int>(std::min<std::size_t>(size, INT_MAX));
    int written = _write(stdout_fd, data, piece);
    if (written <= 0) return false;
    data += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}

// Room for the largest block of dump text (under 64 KiB), so that a line
// made of pieces still goes out with one write; only a longer block, one
// with a very long path, takes more than one.
char gathered[65536];

}  // namespace

bool write_stdout_raw(const char* data, std::size_t size) {
  stdout_to_binary();
  return write_all(data, size);
}

bool write_stdout_pieces(const OutputPiece* pieces, std::size_t count) {
  stdout_to_binary();
  std::size_t used = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const char* data = pieces[i].data;
    std::size_t size = pieces[i].size;
    while (size > 0) {
      if (used == sizeof gathered) {
        if (!write_all(gathered, used)) return false;
        used = 0;
      }
      std::size_t length = std::min(size, sizeof gathered - used);
      std::memcpy(gathered + used, data, length);
      used += length;
      data += length;
      size -= length;
    }
  }
  return write_all(gathered, used);
}

namespace {

std::FILE* text_stream(TextStream stream) {
  if (stream == TextStream::standard_error) return stderr;
  _setmode(stdout_fd, _O_TEXT);
  return stdout;
}

}  // namespace

void write_text(TextStream stream, const char* text) {
  std::fputs(text, text_stream(stream));
}

void write_path(TextStream stream, const char* path) {
  std::fputs(path, text_stream(stream));
}

// ---- Standard input --------------------------------------------------------

int stdin_redirected() {
  auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(0));
  if (handle == INVALID_HANDLE_VALUE || handle == nullptr) return -1;
  SetLastError(NO_ERROR);
  DWORD type = GetFileType(handle);
  if (type == FILE_TYPE_UNKNOWN && GetLastError() != NO_ERROR) return -1;
  // FILE_TYPE_CHAR is the console, NUL and the serial and printer ports.
  return type == FILE_TYPE_DISK || type == FILE_TYPE_PIPE ? 1 : 0;
}

StdinRead read_stdin(void* buffer, std::size_t size) {
  // The text stream drops a CR before LF and ends the input at the first 1Ah.
  // Unbuffered, every read goes straight to the runtime's text-mode read,
  // which keeps the end that a 1Ah marks; a stream buffer filled past a 1Ah
  // must not let a later read go on behind it.
  static bool unbuffered = false;
  if (!unbuffered) {
    std::setvbuf(stdin, nullptr, _IONBF, 0);
    unbuffered = true;
  }
  std::size_t count = std::fread(buffer, 1, size, stdin);
  // The runtime sets the error flag only for a failed read, never at the
  // end of the input (a 1Ah or the end of a pipe).
  return {count, count < size && std::ferror(stdin) != 0};
}

// ---- File search -----------------------------------------------------------

namespace {

struct Search {
  intptr_t handle;
  __finddata64_t found;
};

// Attribute 0: ordinary files only; subdirectories, hidden and system files
// never match (nor "." and "..", which are directories).
bool ordinary_file(const __finddata64_t& found) {
  return (found.attrib & (_A_SUBDIR | _A_HIDDEN | _A_SYSTEM)) == 0;
}

// Steps over what attribute 0 excludes, starting with the entry at hand.
int store_match(SearchRecord* record, int result) {
  auto* search = static_cast<Search*>(record->state);
  if (search == nullptr) return 1;
  while (result == 0 && !ordinary_file(search->found)) {
    result = _findnext64(search->handle, &search->found);
  }
  if (result != 0) return 1;
  record->name = search->found.name;
  record->size = static_cast<std::uint64_t>(search->found.size);
  return 0;
}

}  // namespace

// The directory part ends at the last backslash, colon or slash. The scan
// steps over 2-byte characters of the ANSI code page, which the file system
// calls use too: in CP932 a backslash can be the second byte of a kanji.
std::size_t directory_part_length(const char* pattern) {
  std::size_t length = 0;
  for (std::size_t i = 0; pattern[i] != '\0'; ++i) {
    char c = pattern[i];
    if (c == '\\' || c == ':' || c == '/') {
      length = i + 1;
    } else if (IsDBCSLeadByte(static_cast<BYTE>(c)) && pattern[i + 1] != '\0') {
      ++i;
    }
  }
  return length;
}

bool absolute_paths_begin_with_slash() {
  return false;
}

int find_first(const char* pattern, SearchRecord* record) {
  auto* search = static_cast<Search*>(std::malloc(sizeof(Search)));
  record->state = search;
  if (search == nullptr) return 1;
  search->handle = _findfirst64(pattern, &search->found);
  if (search->handle == -1) return 1;
  return store_match(record, 0);
}

int find_next(SearchRecord* record) {
  auto* search = static_cast<Search*>(record->state);
  if (search == nullptr || search->handle == -1) return 1;
  return store_match(record, _findnext64(search->handle, &search->found));
}

void find_close(SearchRecord* record) {
  auto* search = static_cast<Search*>(record->state);
  if (search != nullptr && search->handle != -1) _findclose(search->handle);
  std::free(search);
  record->state = nullptr;
  record->name = nullptr;
}

// ---- File streams ----------------------------------------------------------

FileStream* open_binary(const char* path) {
  std::FILE* file = std::fopen(path, "rb");
  if (file == nullptr) return nullptr;
  // Only a disk file is read: a device name such as CON or NUL, or a pipe,
  // would wait for input or deliver none.
  auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file)));
  if (GetFileType(handle) != FILE_TYPE_DISK) {
    std::fclose(file);
    return nullptr;
  }
  return adopt_stdio_file(file);
}

bool seek_stream(FileStream* stream, std::uint64_t offset) {
  if (offset > static_cast<std::uint64_t>(LLONG_MAX)) return false;
  return _fseeki64(stream->file, static_cast<__int64>(offset), SEEK_SET) == 0;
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

// ---- Process start ---------------------------------------------------------

namespace {

bool descriptor_missing(int fd) {
  auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
  return handle == INVALID_HANDLE_VALUE || handle == nullptr;
}

// A program started without a standard handle would let the next file it
// opens take that descriptor, and the dump would go into that file. NUL
// takes the place instead, read-only, so that a write to it fails and the
// dump ends with exit code 7 rather than vanishing; descriptor 0 then counts
// as a device, that is, as not redirected.
void fill_with_nul(int fd) {
  int opened = _open("NUL", _O_RDONLY | _O_NOINHERIT);
  if (opened < 0) return;
  if (opened != fd) {
    _dup2(opened, fd);
    _close(opened);
  }
}

}  // namespace

void start_process() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (descriptor_missing(fd)) fill_with_nul(fd);
  }
}
