// Starting and reaping processes on Linux, for the harness of the built
// program and for the tests that set up a child's descriptors themselves.
#pragma once

#include <spawn.h>
#include <sys/types.h>

#include <string>
#include <vector>

// Starts `words` (a path, or a name looked up on PATH, then the arguments)
// with the descriptors `actions` sets up and SIGPIPE at its default action,
// as a shell leaves it. Returns the process id, or -1 when it cannot start.
pid_t spawn_program(const std::vector<std::string>& words,
                    const posix_spawn_file_actions_t* actions);

struct Ended {
  int exit_code = -1;  // -1 when a signal ended it
  int signal = 0;
};

// Waits for the child `pid` to end.
Ended wait_for(pid_t pid);
