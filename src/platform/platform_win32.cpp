// The platform layer for Windows: the system's UTF-16 calls for the command
// line, the file search and the opening of files, the system's own writes
// for the dump and the texts, and the C runtime's streams for reading,
// behind platform.h.
//
// Paths travel through the program in UTF-8 and are converted here, at the
// edge: to UTF-16 for the system and a console, to CP932 for a file or a
// pipe, where they sit among the program's CP932 texts.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>

#include "console_cells.h"
#include "platform.h"
#include "stdio_file_stream.h"

// The C runtime of mingw-w64 would expand wild cards in the arguments before
// main; the program's own file search does that, with its own rules (only
// ordinary files match, the order is the search's), so it is switched off.
extern "C" {
int _dowildcard = 0;
}

// ---- Paths: UTF-8 inside, UTF-16 for the system, CP932 among the texts -----

namespace {

// UTF-16 to UTF-8. A surrogate without its partner, which a name may hold,
// takes the three-byte form of its own code, so that the way back gives the
// same name. `out` has room for three bytes a unit.
std::size_t utf8_of_utf16(const wchar_t* wide, std::size_t units, char* out) {
  std::size_t length = 0;
  for (std::size_t i = 0; i < units; ++i) {
    unsigned code = wide[i];
    if (code >= 0xD800 && code < 0xDC00 && i + 1 < units && wide[i + 1] >= 0xDC00 &&
        wide[i + 1] < 0xE000) {
      code = 0x10000 + ((code - 0xD800) << 10) + (wide[++i] - 0xDC00);
    }
    if (code < 0x80) {
      out[length++] = static_cast<char>(code);
    } else if (code < 0x800) {
      out[length++] = static_cast<char>(0xC0 | code >> 6);
      out[length++] = static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
      out[length++] = static_cast<char>(0xE0 | code >> 12);
      out[length++] = static_cast<char>(0x80 | (code >> 6 & 0x3F));
      out[length++] = static_cast<char>(0x80 | (code & 0x3F));
    } else {
      out[length++] = static_cast<char>(0xF0 | code >> 18);
      out[length++] = static_cast<char>(0x80 | (code >> 12 & 0x3F));
      out[length++] = static_cast<char>(0x80 | (code >> 6 & 0x3F));
      out[length++] = static_cast<char>(0x80 | (code & 0x3F));
    }
  }
  return length;
}

// The code of the UTF-8 sequence at `text` (of `size` bytes), and its length
// in `*length`; a byte that begins no sequence stands for U+FFFD.
unsigned next_code(const unsigned char* text, std::size_t size, std::size_t* length) {
  unsigned lead = text[0];
  std::size_t need = lead < 0x80   ? 1
                     : lead < 0xC2 ? 0
                     : lead < 0xE0 ? 2
                     : lead < 0xF0 ? 3
                     : lead < 0xF5 ? 4
                                   : 0;
  *length = 1;
  if (need == 0 || need > size) return need == 1 ? lead : 0xFFFD;
  if (need == 1) return lead;
  unsigned code = lead & (0x7F >> need);
  for (std::size_t i = 1; i < need; ++i) {
    if ((text[i] & 0xC0) != 0x80) return 0xFFFD;
    code = code << 6 | (text[i] & 0x3F);
  }
  *length = need;
  return code;
}

// UTF-8 to UTF-16, as many whole characters as fit in `room` units; returns
// the units written and, in `*consumed`, the bytes of `text` they took.
std::size_t utf16_of_utf8(const char* text, std::size_t size, wchar_t* out, std::size_t room,
                          std::size_t* consumed) {
  auto* bytes = reinterpret_cast<const unsigned char*>(text);
  std::size_t done = 0;
  std::size_t units = 0;
  while (done < size) {
    std::size_t length = 0;
    unsigned code = next_code(bytes + done, size - done, &length);
    std::size_t need = code >= 0x10000 ? 2 : 1;
    if (units + need > room) break;
    if (need == 2) {
      out[units++] = static_cast<wchar_t>(0xD800 + ((code - 0x10000) >> 10));
      out[units++] = static_cast<wchar_t>(0xDC00 + ((code - 0x10000) & 0x3FF));
    } else {
      out[units++] = static_cast<wchar_t>(code);
    }
    done += length;
  }
  *consumed = done;
  return units;
}

// A path for the system's calls, NUL-terminated; false when it is longer
// than any path the system takes.
constexpr std::size_t wide_path_room = 32768;
wchar_t wide_path[wide_path_room];

bool to_wide_path(const char* path) {
  std::size_t size = std::strlen(path);
  std::size_t consumed = 0;
  std::size_t units = utf16_of_utf8(path, size, wide_path, wide_path_room - 1, &consumed);
  if (consumed != size) return false;
  wide_path[units] = L'\0';
  return true;
}

// The CP932 form of one character (one or two units), without best-fit
// mapping: a character that CP932 does not hold as itself becomes "?", one
// for the character, whatever the code page's own substitutes would be.
std::size_t cp932_of_character(const wchar_t* character, int units, char* out) {
  BOOL substituted = FALSE;
  int length =
      WideCharToMultiByte(932, WC_NO_BEST_FIT_CHARS, character, units, out, 2, "?", &substituted);
  if (length <= 0 || substituted) {
    out[0] = '?';
    return 1;
  }
  return static_cast<std::size_t>(length);
}

bool is_high_surrogate(wchar_t unit) {
  return unit >= 0xD800 && unit < 0xDC00;
}

bool is_low_surrogate(wchar_t unit) {
  return unit >= 0xDC00 && unit < 0xE000;
}

// Converts the UTF-8 path at `text` to CP932 at `out`, as many whole
// characters as fit in `room` bytes; returns the bytes written and, in
// `*consumed`, the bytes of `text` they took.
std::size_t cp932_of_path(const char* text, std::size_t size, char* out, std::size_t room,
                          std::size_t* consumed) {
  std::size_t done = 0;
  std::size_t written = 0;
  while (done < size && written + 2 <= room) {
    wchar_t character[2];
    std::size_t length = 0;
    std::size_t units = utf16_of_utf8(text + done, size - done, character, 2, &length);
    // One character at a time: the second unit is kept only as the low half
    // of a pair.
    if (units == 2 && !(is_high_surrogate(character[0]) && is_low_surrogate(character[1]))) {
      units = utf16_of_utf8(text + done, size - done, character, 1, &length);
    }
    if (units == 0) break;
    written += cp932_of_character(character, static_cast<int>(units), out + written);
    done += length;
  }
  *consumed = done;
  return written;
}

}  // namespace

char** arguments_from_utf16(int count, wchar_t** args) {
  if (count < 0) count = 0;
  std::size_t text_room = 0;
  for (int i = 0; i < count; ++i) text_room += std::wcslen(args[i]) * 3 + 1;
  std::size_t pointers = (static_cast<std::size_t>(count) + 1) * sizeof(char*);
  auto* block = static_cast<char*>(std::malloc(pointers + text_room));
  if (block == nullptr) return nullptr;
  auto** converted = reinterpret_cast<char**>(block);
  char* text = block + pointers;
  for (int i = 0; i < count; ++i) {
    converted[i] = text;
    text += utf8_of_utf16(args[i], std::wcslen(args[i]), text);
    *text++ = '\0';
  }
  converted[count] = nullptr;
  return converted;
}

// ---- Console output -------------------------------------------------------

namespace {

constexpr int stdout_fd = 1;
constexpr int stderr_fd = 2;

HANDLE handle_of(int fd) {
  return reinterpret_cast<HANDLE>(_get_osfhandle(fd));
}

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

bool write_all_console(HANDLE handle, const wchar_t* text, std::size_t units) {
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
// stream would have written, converted for a console. A refusal has
// nowhere else to be reported, so it goes unnoticed, as on the stream.
void write_stream_text(TextStream stream, const char* text, bool is_path) {
  int fd = descriptor_of(stream);
  BlockOut out{handle_of(fd), is_console(fd), true};
  if (is_path) {
    put_path(&out, text, std::strlen(text));
  } else {
    put_text(&out, text, std::strlen(text));
  }
  finish_block(&out);
}

}  // namespace

void write_text(TextStream stream, const char* text) {
  write_stream_text(stream, text, false);
}

void write_path(TextStream stream, const char* path) {
  write_stream_text(stream, path, true);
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

// The same file is the same volume and the same index on it, whichever
// handle, name or hard link reaches it.
bool stdin_is_stdout() {
  HANDLE input = handle_of(0);
  HANDLE output = handle_of(1);
  if (GetFileType(input) != FILE_TYPE_DISK || GetFileType(output) != FILE_TYPE_DISK) return false;
  BY_HANDLE_FILE_INFORMATION in{}, out{};
  if (!GetFileInformationByHandle(input, &in) || !GetFileInformationByHandle(output, &out))
    return false;
  return in.dwVolumeSerialNumber == out.dwVolumeSerialNumber &&
         in.nFileIndexHigh == out.nFileIndexHigh && in.nFileIndexLow == out.nFileIndexLow;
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
  HANDLE handle;
  WIN32_FIND_DATAW found;
  char name[sizeof(WIN32_FIND_DATAW::cFileName) / sizeof(WCHAR) * 3];  // UTF-8, 3 bytes a unit
};

// Attribute 0: ordinary files only; subdirectories, hidden and system files
// never match (nor "." and "..", which are directories).
bool ordinary_file(const WIN32_FIND_DATAW& found) {
  constexpr DWORD excluded =
      FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
  return (found.dwFileAttributes & excluded) == 0;
}

// Steps over what attribute 0 excludes, starting with the entry at hand.
int store_match(SearchRecord* record, bool found) {
  auto* search = static_cast<Search*>(record->state);
  if (search == nullptr) return 1;
  while (found && !ordinary_file(search->found)) {
    found = FindNextFileW(search->handle, &search->found);
  }
  if (!found) return 1;
  const WCHAR* name = search->found.cFileName;
  std::size_t units = wcsnlen(name, sizeof search->found.cFileName / sizeof(WCHAR) - 1);
  search->name[utf8_of_utf16(name, units, search->name)] = '\0';
  record->name = search->name;
  record->size =
      static_cast<std::uint64_t>(search->found.nFileSizeHigh) << 32 | search->found.nFileSizeLow;
  return 0;
}

}  // namespace

// The directory part ends at the last backslash, colon or slash. In UTF-8 no
// byte of a character beyond ASCII is one of them, so a kanji whose CP932
// form holds a backslash is only a kanji.
std::size_t directory_part_length(const char* pattern) {
  std::size_t length = 0;
  for (std::size_t i = 0; pattern[i] != '\0'; ++i) {
    char c = pattern[i];
    if (c == '\\' || c == ':' || c == '/') length = i + 1;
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
  search->handle = INVALID_HANDLE_VALUE;
  if (!to_wide_path(pattern)) return 1;
  search->handle = FindFirstFileW(wide_path, &search->found);
  if (search->handle == INVALID_HANDLE_VALUE) return 1;
  return store_match(record, true);
}

int find_next(SearchRecord* record) {
  auto* search = static_cast<Search*>(record->state);
  if (search == nullptr || search->handle == INVALID_HANDLE_VALUE) return 1;
  return store_match(record, FindNextFileW(search->handle, &search->found));
}

void find_close(SearchRecord* record) {
  auto* search = static_cast<Search*>(record->state);
  if (search != nullptr && search->handle != INVALID_HANDLE_VALUE) FindClose(search->handle);
  std::free(search);
  record->state = nullptr;
  record->name = nullptr;
}

// ---- File streams ----------------------------------------------------------

// Opened by its UTF-16 name, the file is the very one the search found.
FileStream* open_binary(const char* path, OpenFailure* failure) {
  *failure = OpenFailure::cannot_open;
  if (!to_wide_path(path)) return nullptr;
  errno = 0;
  std::FILE* file = _wfopen(wide_path, L"rb");
  if (file == nullptr) {
    if (errno == ENOMEM) *failure = OpenFailure::no_memory;
    return nullptr;
  }
  // Only a disk file is read: a device name such as CON or NUL, or a pipe,
  // would wait for input or deliver none.
  auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file)));
  if (GetFileType(handle) != FILE_TYPE_DISK) {
    std::fclose(file);
    return nullptr;
  }
  FileStream* stream = adopt_stdio_file(file);
  if (stream == nullptr) *failure = OpenFailure::no_memory;
  return stream;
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
