// Internal to the Linux platform layer: a whole block through a descriptor
// that may take it in parts, be interrupted by a signal, or have been handed
// over in non-blocking mode.
#pragma once

#include <poll.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>

// A parent may hand over a descriptor with O_NONBLOCK set (a job runner, a
// script that set it on a shared pipe): "not now" is then an error code,
// and waiting is up to us, instead of dropping the rest of a block. The
// flag belongs to the parent's open file too, so it is left as it is.
inline void wait_until_ready(int fd, short events) {
  pollfd ready = {fd, events, 0};
  poll(&ready, 1, -1);
}

// A partial write is continued and an interrupted one retried, so the whole
// block goes out.
inline bool write_all(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    ssize_t written = write(fd, data, size);
    if (written > 0) {
      data += written;
      size -= static_cast<std::size_t>(written);
    } else if (written < 0 && errno == EINTR) {
      continue;
    } else if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      wait_until_ready(fd, POLLOUT);
    } else {
      return false;
    }
  }
  return true;
}

// Moves `*pieces` past the `written` bytes that went out, past pieces that
// are empty too.
inline void skip_written(iovec** pieces, int* count, std::size_t written) {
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

// write_all for pieces gathered in one system write.
inline bool write_all_gathered(int fd, iovec* pieces, int count) {
  skip_written(&pieces, &count, 0);
  while (count > 0) {
    ssize_t written = writev(fd, pieces, count);
    if (written > 0) {
      skip_written(&pieces, &count, static_cast<std::size_t>(written));
    } else if (written < 0 && errno == EINTR) {
      continue;
    } else if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      wait_until_ready(fd, POLLOUT);
    } else {
      return false;
    }
  }
  return true;
}
