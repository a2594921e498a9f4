#include "stdio_file_stream.h"

#include <cstdlib>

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
