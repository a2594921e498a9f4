// Standard input on Linux: what it is, and reads that fill the request.
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include "linux_descriptor_io.h"
#include "platform.h"

int stdin_redirected() {
  struct stat info;
  if (fstat(STDIN_FILENO, &info) != 0) return -1;
  return S_ISREG(info.st_mode) || S_ISFIFO(info.st_mode) || S_ISSOCK(info.st_mode) ? 1 : 0;
}

bool stdin_is_stdout() {
  struct stat input, output;
  if (fstat(STDIN_FILENO, &input) != 0 || fstat(STDOUT_FILENO, &output) != 0) return false;
  return S_ISREG(input.st_mode) && input.st_dev == output.st_dev && input.st_ino == output.st_ino;
}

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
    } else if (!ready_to_retry(STDIN_FILENO, POLLIN)) {
      result.failed = true;  // EIO, EBADF, a reset connection: not the end
      break;
    }
  }
  return result;
}
