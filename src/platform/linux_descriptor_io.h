// Internal to the Linux platform layer: reading and writing a descriptor
// that may take a block in parts, be interrupted by a signal, or have been
// handed over in non-blocking mode.
#pragma once

#include <poll.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>

// After a read or a write of `fd` that returned -1: true when the call may
// be made again, false when the system refused it. A signal may have
// interrupted the call; or a parent handed the descriptor over with
// O_NONBLOCK set (a job runner, a script that set it on a shared pipe):
// "not now" is then an error code, and waiting until poll() reports
// `events` is up to us, rather than dropping the rest of a block. The flag
// belongs to the parent's open file too, so it is left as it is.
inline bool ready_to_retry(int fd, short events) {
  if (errno == EINTR) return true;
  if (errno != EAGAIN && errno != EWOULDBLOCK) return false;
  pollfd ready = {fd, events, 0};
  poll(&ready, 1, -1);
  return true;
}

// A partial write is continued and an interrupted one retried, so the whole
// block goes out.
inline bool write_all(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    ssize_t written = write(fd, data, size);
    if (written > 0) {
      data += written;
      size -= static_cast<std::size_t>(written);
    } else if (written == 0 || !ready_to_retry(fd, POLLOUT)) {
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
    } else if (written == 0 || !ready_to_retry(fd, POLLOUT)) {
      return false;
    }
  }
  return true;
}
