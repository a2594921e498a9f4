// Whether standard output shows colour: a terminal that knows what it is,
// and a user who has not said NO_COLOR.
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "platform.h"

namespace {

bool set_and_not_empty(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && value[0] != '\0';
}

// "dumb" is what a terminal that draws no sequences calls itself (an
// editor's shell buffer, a serial line).
bool terminal_knows_sequences() {
  if (!set_and_not_empty("TERM")) return false;
  return std::strcmp(std::getenv("TERM"), "dumb") != 0;
}

}  // namespace

bool stdout_shows_colour() {
  return isatty(STDOUT_FILENO) == 1 && terminal_knows_sequences() && !set_and_not_empty("NO_COLOR");
}

// A Linux terminal takes the sequences as they come.
void prepare_stdout_colour() {}
