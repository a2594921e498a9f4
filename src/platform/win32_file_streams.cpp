// File streams for Windows: the file opened by its UTF-16 name, then read
// through the C runtime's stream with a buffer of our own.
#include <windows.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>

#include "platform.h"
#include "win32_handles.h"
#include "win32_paths.h"

struct FileStream {
  std::FILE* file;
  char* buffer;  // the input buffer given to the stream, or nullptr
};

namespace {

// Wraps an open FILE; closes it and returns nullptr when even the small
// wrapper cannot be had.
FileStream* adopt_stdio_file(std::FILE* file) {
  auto* stream = static_cast<FileStream*>(std::malloc(sizeof(FileStream)));
  if (stream == nullptr) {
    std::fclose(file);
    return nullptr;
  }
  stream->file = file;
  stream->buffer = nullptr;
  return stream;
}

}  // namespace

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
  if (GetFileType(handle_of(_fileno(file))) != FILE_TYPE_DISK) {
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

// The buffer is ours, not the C library's, so that its size is the one
// asked for and a refusal can be told.
bool set_stream_buffer(FileStream* stream, std::size_t size) {
  char* buffer = static_cast<char*>(std::malloc(size));
  if (buffer == nullptr) return false;
  if (std::setvbuf(stream->file, buffer, _IOFBF, size) != 0) {
    std::free(buffer);
    return false;
  }
  std::free(stream->buffer);
  stream->buffer = buffer;
  return true;
}

std::size_t read_stream(FileStream* stream, void* buffer, std::size_t size) {
  return std::fread(buffer, 1, size, stream->file);
}

void close_stream(FileStream* stream) {
  std::fclose(stream->file);
  std::free(stream->buffer);  // only after fclose: the stream used it until then
  std::free(stream);
}
