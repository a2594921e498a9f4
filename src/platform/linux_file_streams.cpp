// File streams on Linux: a regular file read through its descriptor.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform.h"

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

FileStream* open_binary(const char* path, OpenFailure* failure) {
  *failure = OpenFailure::cannot_open;
  // O_NONBLOCK keeps a FIFO put in place of a found file from hanging the
  // open; only a regular file is read, and on a regular file the flag
  // changes nothing, so it stays.
  int fd = open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    if (errno == ENOMEM) *failure = OpenFailure::no_memory;
    return nullptr;
  }
  struct stat info;
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    close(fd);
    return nullptr;
  }
  // The record through the layer's own allocation call, so that a test
  // build can refuse it.
  auto* stream = static_cast<FileStream*>(allocate_block(sizeof(FileStream)));
  if (stream == nullptr) {
    close(fd);
    *failure = OpenFailure::no_memory;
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
  release_block(stream);
}
