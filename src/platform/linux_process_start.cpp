// The first thing the program does on Linux: make sure descriptors 0, 1 and
// 2 are taken before anything else is opened.
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>

#include "platform.h"

namespace {

bool descriptor_closed(int fd) {
  return fcntl(fd, F_GETFD) == -1 && errno == EBADF;
}

// A program started with a standard descriptor closed would hand that
// number to the next file it opens: the dump would then be written into
// whatever file took descriptor 1. /dev/null takes the free place instead.
// Descriptors 1 and 2 get it read-only, so that a write to them fails and
// the dump ends with exit code 7 rather than vanishing as if all had gone
// out; descriptor 0 then counts as a device, that is, as not redirected.
void fill_with_dev_null(int fd) {
  int opened = open("/dev/null", O_RDONLY);
  if (opened < 0 || opened == fd) return;
  // open() takes the lowest free number, which is `fd` as long as the lower
  // ones are taken; be safe if they are not.
  dup2(opened, fd);
  close(opened);
}

}  // namespace

void start_process() {
  // One poll() asks about all three at once (a closed one answers POLLNVAL):
  // this runs in every process, also in a one-line dump.
  pollfd standard[3] = {{STDIN_FILENO, 0, 0}, {STDOUT_FILENO, 0, 0}, {STDERR_FILENO, 0, 0}};
  bool asked = poll(standard, 3, 0) >= 0;
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    bool closed = asked ? (standard[fd].revents & POLLNVAL) != 0 : descriptor_closed(fd);
    if (closed) fill_with_dev_null(fd);
  }
}
