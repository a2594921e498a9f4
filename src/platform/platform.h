// The only way the rest of the program reaches the operating system.
//
// Each host has one implementation of this header, a file for each section
// below: on Linux the linux_*.cpp files, on Windows the win32_*.cpp files. Tests
// link a fake in its place that can refuse allocations, cut reads short and
// fail writes. The header carries no host types, so every implementation
// can provide it as it stands.
#pragma once

#include <cstddef>
#include <cstdint>

// ---- Console output -------------------------------------------------------
//
// The program's texts are CP932. On a terminal whose locale is UTF-8, and on
// a Windows console, they are shown converted, one cell for every byte, so
// the dump columns stay aligned; anywhere else (a file, a pipe, another
// locale) every byte goes out exactly as the program wrote it.

// Writes a block of dump text to standard output as raw bytes (no newline
// translation, no stdio buffering). A partial write is continued and an
// interrupted one retried, so the whole block goes out. Returns false when
// the system refuses the write (a full disk, a closed descriptor).
bool write_stdout_raw(const char* data, std::size_t size);

// One piece of a block of dump text. A piece with `is_path` set holds a path
// as the file system spells it, in the host's form of paths (the locale's
// bytes on Linux, UTF-8 on Windows), not the program's CP932 text: a
// terminal shows it as the file system spells it, and a file or a pipe gets
// it as the host writes paths there.
struct OutputPiece {
  const char* data;
  std::size_t size;
  bool is_path;
};

// Writes the pieces one after another as one block of dump text, with one
// system write, like write_stdout_raw (a line that holds a path stays one
// write). Returns false when the system refuses the write.
bool write_stdout_pieces(const OutputPiece* pieces, std::size_t count);

// Whether the last refused write of standard output (dump text, or a text
// whose outcome is asked for) was refused because the reader of the pipe had
// gone: an ordinary end of a pipe, which ends the run without a word. On
// Linux SIGPIPE ends it before the write returns, unless the parent has it
// ignored; the write then fails with EPIPE.
bool output_reader_gone();

// The two text streams that carry the usage text and every message.
enum class TextStream { standard_output, standard_error };

// Writes one of the program's own texts (CP932 bytes, NUL-terminated) to the
// text stream. Texts keep the order they were written in, with each other
// and with the dump text, and each goes out whole, also to a slow or a
// non-blocking pipe. No buffer holds a text back: it has reached the
// system when the call returns, so a process killed after it loses nothing.
// Returns false when the system refused it; most callers have nowhere to
// report that and go on.
bool write_text(TextStream stream, const char* text);

// Writes a path or an argument as the user or the file system spelled it,
// to the same text stream and in the same way. Kept apart from write_text
// because these bytes are in the host's form of paths, not in the program's CP932.
void write_path(TextStream stream, const char* path);

// Whether standard output shows colour sequences as colour and the user
// has not asked for none (NO_COLOR set and not empty): on Linux a terminal
// with TERM set, not empty and not "dumb"; on Windows a console on which
// virtual-terminal processing can be enabled, which this enables until the
// process ends. Asked once, when colour was not asked for outright.
bool stdout_shows_colour();

// Colour was asked for outright: on Windows a console gets virtual-terminal
// processing where it takes it, until the process ends; the sequences are
// written in any case.
void prepare_stdout_colour();

// ---- Standard input --------------------------------------------------------

// 1 when standard input comes from a file, a pipe or a socket; 0 when it is
// a terminal or another character device; -1 when the query fails.
int stdin_redirected();

// Whether standard input is a regular file that standard output writes
// too (`< f >> f`, a hard link of it as well): a dump of it would read its
// own output back and never end.
bool stdin_is_stdout();

// What one request to standard input delivered.
struct StdinRead {
  std::size_t count;  // bytes that arrived
  bool failed;        // the input broke off: a read failed, the input did not end
};

// Reads up to `size` bytes of standard input into `buffer`. Fewer arrive
// only at the end of the input or when a read fails, which `failed` tells
// apart: a pipe that delivers its data in small pieces, or one that has
// nothing yet, still fills the whole request.
StdinRead read_stdin(void* buffer, std::size_t size);

// ---- File search -----------------------------------------------------------

// One file search: find_first starts it, find_next continues it, and
// find_close releases it. The record stays valid, and its name and size
// unchanged, until the next find_next or find_close.
struct SearchRecord {
  void* state = nullptr;       // the host's search state
  const char* name = nullptr;  // name of the current match, without directory
  std::uint64_t size = 0;      // size of the current match in bytes
};

// What a search step reports: a match, none (nothing or nothing more
// matches, or the directory cannot be read), or no memory (a block the
// search needs, or the system's own, was refused): the run cannot go on.
enum SearchResult : int { search_match = 0, search_none = 1, search_no_memory = 2 };

// Starts a search for the regular files that match `pattern`. Returns
// search_match and fills `record` with the first match, or another
// SearchResult.
int find_first(const char* pattern, SearchRecord* record);

// Moves `record` to the next match; returns a SearchResult as find_first.
int find_next(SearchRecord* record);

// Releases what the search holds; safe after any result of the two above.
void find_close(SearchRecord* record);

// Length of the directory part of `pattern`: the characters up to and
// including the last character that ends a directory on this host, or 0.
std::size_t directory_part_length(const char* pattern);

// Whether absolute paths on this host begin with "/", as on Linux: there an
// argument that begins with "/" may name a file as well as an option. On
// Windows, whose paths take "\" and "C:\", "/" always begins an option.
bool absolute_paths_begin_with_slash();

// ---- File streams ----------------------------------------------------------

struct FileStream;  // opaque, owned by the caller between open and close

// Why open_binary gave no stream: the file cannot be opened (missing, no
// permission, not a regular file), or the memory for the stream, the
// system's or its record, was refused.
enum class OpenFailure { cannot_open, no_memory };

// Opens a file for binary reading; nullptr, with the reason in `*failure`,
// when it cannot be opened.
FileStream* open_binary(const char* path, OpenFailure* failure);

// Asks for an input buffer of `size` bytes for the stream; false if refused.
bool set_stream_buffer(FileStream* stream, std::size_t size);

// Positions the stream at an absolute byte offset; false on failure.
bool seek_stream(FileStream* stream, std::uint64_t offset);

// Reads up to `size` bytes; the count that arrived comes back. Fewer arrive
// at the end of the file or when the read fails; the rest of `buffer` is left
// as it was.
std::size_t read_stream(FileStream* stream, void* buffer, std::size_t size);

void close_stream(FileStream* stream);

// ---- Memory and the process ------------------------------------------------

// A block of `size` bytes, or nullptr when the request is refused.
void* allocate_block(std::size_t size);
void release_block(void* block);

// Ends the process with `code`; every text has gone out by then. When
// standard error is a terminal and the last byte the run showed there is
// not a line end (several messages have none), one line end follows on
// standard error first, so that the shell's prompt starts a line of its own.
[[noreturn]] void exit_process(int code);

// ---- Process start ---------------------------------------------------------

#ifdef _WIN32
// The arguments as Windows hands them over, in UTF-16, turned into the form
// the program works with: UTF-8, with an unpaired surrogate of a name kept
// in the same three-byte form, so that every name converts back exactly.
// nullptr when the memory for them is refused.
char** arguments_from_utf16(int count, wchar_t** args);
#endif

// Called first of all, before anything is read or written: gives every
// standard stream that the program was started without a harmless stand-in,
// so that no file opened later can take its place.
void start_process();
