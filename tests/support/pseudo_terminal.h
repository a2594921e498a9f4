// A pseudo-terminal in raw mode for the Linux tests: what its slave side is
// written, the master side reads exactly, with no LF turned into CR LF.
#pragma once

#include <fcntl.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

struct Terminal {
  int master = -1;
  int slave = -1;  // -1 when no pseudo-terminal could be had
};

inline Terminal open_terminal() {
  Terminal terminal;
  terminal.master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (terminal.master < 0 || grantpt(terminal.master) != 0 || unlockpt(terminal.master) != 0)
    return terminal;
  terminal.slave = open(ptsname(terminal.master), O_RDWR | O_NOCTTY | O_CLOEXEC);
  termios mode;
  tcgetattr(terminal.slave, &mode);
  cfmakeraw(&mode);
  tcsetattr(terminal.slave, TCSANOW, &mode);
  return terminal;
}
