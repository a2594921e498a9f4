// Standard descriptors of the test process borrowed for a call into the
// platform layer: a descriptor put in place of another, and what a call
// writes to standard output when that is a pipe.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <string>
#include <thread>

// Puts `fd` in place of descriptor `target` (closes it for -1) for the life
// of the object.
class Redirect {
 public:
  Redirect(int fd, int target) : target_(target), saved_(dup(target)) {
    std::fflush(nullptr);  // what stdio holds belongs to the old descriptor
    if (fd >= 0) {
      dup2(fd, target);
    } else {
      close(target);
    }
  }
  ~Redirect() {
    std::fflush(nullptr);
    dup2(saved_, target_);
    close(saved_);
  }
  Redirect(const Redirect&) = delete;
  Redirect& operator=(const Redirect&) = delete;

 private:
  int target_;
  int saved_;
};

// What `write` puts on standard output when that is a pipe, read while it
// writes, so that a block larger than the pipe's buffer goes through whole.
template <typename Write>
std::string through_pipe(Write write) {
  int ends[2];
  if (pipe(ends) != 0) return "no pipe";
  std::string received;
  std::thread reader([&] {
    char buffer[4096];
    ssize_t got;
    while ((got = read(ends[0], buffer, sizeof buffer)) > 0)
      received.append(buffer, static_cast<std::size_t>(got));
  });
  {
    Redirect redirect(ends[1], 1);
    close(ends[1]);
    write();
  }
  reader.join();
  close(ends[0]);
  return received;
}
