#include "entry.h"

#include "banner.h"
#include "dump_argument.h"
#include "dump_stdin.h"
#include "exit_codes.h"
#include "message_out.h"
#include "messages.h"
#include "options.h"
#include "platform.h"
#include "settings.h"

namespace {

// Hands every argument that is not an option to the file dump, in order.
// Returns whether there was one; a pattern that matches nothing counts.
bool dump_file_arguments(int count, char** args) {
  bool file_argument_seen = false;
  for (int i = 0; i < count; ++i) {
    if (is_option(args[i])) continue;
    dump_argument(args[i]);
    file_argument_seen = true;
  }
  return file_argument_seen;
}

// Colour is settled once, before the first dump line: auto asks what
// standard output is; always prepares it for the sequences, whatever it is.
void settle_colour() {
  if (opt_colour == ColourWhen::never) return;
  if (opt_colour == ColourWhen::auto_detect) {
    colour_dump = stdout_shows_colour();
    return;
  }
  prepare_stdout_colour();
  colour_dump = true;
}

}  // namespace

int hexorium_main(int count, char** args) {
  // A program started without even its own name has no arguments either.
  if (count < 0) count = 0;
  print_banner();
  // A failed query (-1) counts as not redirected, like the console.
  bool input_redirected = stdin_redirected() == 1;
  if (count == 0 && !input_redirected) {
    print_usage();
    return exit_usage;
  }
  int code = read_options(count, args);
  if (code != 0) return code;
  settle_colour();
  if (input_redirected) dump_stdin();
  bool file_argument_seen = dump_file_arguments(count, args);
  if (!file_argument_seen && !input_redirected) {
    print_message(msg_no_filename);
    return exit_no_filename;
  }
  return exit_normal;
}
