// Whether standard output shows colour: a console on which virtual-terminal
// processing can be enabled, and a user who has not said NO_COLOR. TERM is
// not looked at: a console says itself what it draws.
#include <windows.h>

#include <cstdlib>

#include "platform.h"
#include "win32_handles.h"

// Older headers of mingw-w64 lack the flag.
#ifndef ENABLE_VIRTUAL_TERMINAL_PROCESSING
#define ENABLE_VIRTUAL_TERMINAL_PROCESSING 0x0004
#endif

namespace {

constexpr int stdout_fd = 1;

// The mode the console had comes back at exit, so the shell after the run
// finds its console as it left it.
DWORD mode_before_colour = 0;

void restore_console_mode() {
  SetConsoleMode(handle_of(stdout_fd), mode_before_colour);
}

// Whether standard output is a console that now draws the sequences.
bool enable_virtual_terminal() {
  HANDLE handle = handle_of(stdout_fd);
  DWORD mode = 0;
  if (!GetConsoleMode(handle, &mode)) return false;
  if ((mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0) return true;
  if (!SetConsoleMode(handle, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING)) return false;
  mode_before_colour = mode;
  std::atexit(restore_console_mode);
  return true;
}

bool no_colour_asked() {
  const char* value = std::getenv("NO_COLOR");
  return value != nullptr && value[0] != '\0';
}

}  // namespace

bool stdout_shows_colour() {
  return !no_colour_asked() && enable_virtual_terminal();
}

// Asked for outright, the sequences are written even to a console that
// refuses the mode.
void prepare_stdout_colour() {
  enable_virtual_terminal();
}
