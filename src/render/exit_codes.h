// How a run ends, as scripts read it. Every part of the program that ends
// the process uses these, so the table lives below all of them.
#pragma once

enum ExitCode : int {
  exit_normal = 0,        // done; also when a file argument matched nothing
  exit_cannot_open = 1,   // a found file or standard input cannot be opened or read, or
                          // standard input is standard output
  exit_no_filename = 2,   // no file argument and standard input not redirected
  exit_no_memory = 3,     // the dump buffers or a file search cannot get their memory
  exit_bad_address = 4,   // a size of 0 or less, or a negative start or end address
  exit_bad_option = 5,    // /A with /J, or an unknown option letter
  exit_usage = 6,         // the usage text was shown
  exit_write_failed = 7,  // standard output could not be written
};
